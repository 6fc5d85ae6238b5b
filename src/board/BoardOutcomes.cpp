// The win and fail sequences of a stage.
#include "board/CompoundManager.h"

#include "board/BoardHost.h"
#include "engine/core/World.h"
#include "shared/UiManager.h"

#include <algorithm>

namespace wl {

namespace {
// Plays a stage's ending step by step over many frames, NextLevel for a win and GameOver for a
// failure. Both wait until the running reactions are over, start the ending animation, slide the
// board away, then change the role's look and wait for its animation before showing a menu or
// button. The helpers in between are shared by the two, and those that wait are sequences to be
// awaited in turn. A win also moves the level on to its next stage.
bool AllIdle(const std::array<bool, 3> &over)
{
	return std::all_of(over.begin(), over.end(), [](bool b) { return b; });
}
} // namespace

// The prop of an unwanted slot, with the default clip and clip state a win resets.
eng::ClipPlayer &CompoundManager::UnwantedProp(const ClearCondition &cc, int slot) const
{
	// Built first so that each error names its place, for instance "stage 1 slot 2: _propAnim is
	// not set". Every check relies on the one before it, and NextLevel uses the clip and its state
	// without testing again.
	const std::string where =
		"stage " + std::to_string(Level()._leveNum) + " slot " + std::to_string(slot) + ": _propAnim";
	const eng::Ref<eng::ClipPlayer> &prop = cc.animParameters.at(static_cast<size_t>(slot))._propAnim;
	if(!prop)
		throw eng::MissingReference(where + " is not set");
	if(!prop->clip)
		throw eng::MissingReference(where + " (" + prop->Object().Path() + ") has no clip");
	if(!prop->GetState(prop->clip->name))
		throw eng::MissingReference(
			where + " (" + prop->Object().Path() + ") has no clip state \"" + prop->clip->name + "\"");
	return *prop;
}

// The clip is registered under its own name first, since CrossFade finds it by name.
void CompoundManager::PlayOutcomeClip(const std::shared_ptr<eng::AnimationClip> &clip)
{
	eng::ClipPlayer &anim = *Level()._anim;
	anim.AddClip(clip, clip->name);
	anim.CrossFade(clip->name);
}

eng::Sequence CompoundManager::WaitForOutcomeClip(std::shared_ptr<eng::AnimationClip> clip)
{
	eng::Ref<eng::ClipPlayer> anim = Level()._anim;
	const std::string name = clip->name;
	// A player that has gone counts as finished, so the sequence cannot hang on it.
	eng::WaitUntil clipEnded([anim, name] { return !anim || !anim->IsPlaying(name); });
	co_await clipEnded;
}

eng::Sequence CompoundManager::SlideOut()
{
	bool slid = false;
	// The flag lives in this sequence's frame; the completion only runs while
	// the frame waits for it (a stopped sequence kills the tween first).
	bool *flag = &slid;
	eng::SceneObject &board = *_itemsParent;
	eng::TweenHandle tween =
		GetWorld().GetTweens().Move(board, {_itemsParentPosX, -22.f, 0.f}, 1.0f, [flag] { *flag = true; });
	// A coroutine's locals are destroyed with its frame, even while it is suspended, so this
	// destructor runs on a stop as well as on a normal end.
	struct KillOnExit {
		eng::World *world;
		eng::TweenHandle handle;
		~KillOnExit() { world->GetTweens().Kill(handle); }
	} guard{&GetWorld(), tween};
	co_await eng::WaitUntil{[flag] { return *flag; }};
}

eng::Sequence CompoundManager::WaitRoleState(std::string stateName)
{
	eng::Ref<eng::Animator> role = Level()._roleAnim;
	eng::WaitUntil playedThrough([role, stateName] {
		const eng::AnimatorStateInfo info = role->GetCurrentStateInfo();
		// A time above 1 means one full pass. The name is tested too, or a looping earlier state
		// already past 1 would end the wait at once. The role has to enter the named state,
		// otherwise the wait goes on.
		return info.normalizedTime > 1.f && info.name == stateName;
	});
	co_await playedThrough;
}

void CompoundManager::ApplyOutcomeLook(const AnimParameters &slot)
{
	eng::SkinnedMeshRenderer &renderer = *Level()._meshRenderer;
	if(slot._changeMesh)
		renderer.sharedMesh = slot._changeMesh;
	if(slot._material)
	{
		// The renderer needs at least three materials, as at(2) throws otherwise; material 1 keeps
		// its own properties.
		auto &materials = renderer.Materials();
		materials.at(0)->CopyPropertiesFrom(*slot._material);
		materials.at(2)->CopyPropertiesFrom(*slot._material);
	}
}

void CompoundManager::PlaceShowEffect(const AnimParameters &slot)
{
	if(!slot._showEffect)
		return;
	eng::SceneObject &effect = GetWorld().Instantiate(*slot._showEffect);
	// Parented first, so the offset of 1 is measured from the role.
	effect.SetParent(&Level()._roleAnim->Object());
	effect.SetLocalPosition({0.f, 1.f, 0.f});
}

eng::Sequence CompoundManager::NextLevel()
{
	eng::Ref<CompoundManager> self(this);
	co_await eng::WaitUntil{[self] { return self->_moveItem.empty(); }};
	co_await eng::WaitSeconds{0.1f};
	eng::World *world = &GetWorld();
	co_await eng::WaitUntil{[world] { return AllIdle(BoardHost::Of(*world).StartOver()); }};

	UiManager &hud = *UiManager::THIS(GetWorld());
	hud._winEffect->SetActive(true);
	// A copy, because _leveNum changes further down while s0 is still in use.
	const ClearCondition cc = Stage();
	const AnimParameters &s0 = cc.animParameters.at(0);

	// Both props are looked up before either is touched, so a fault in slot 2 leaves slot 1 as it
	// was.
	eng::ClipPlayer &p1 = UnwantedProp(cc, 1);
	eng::ClipPlayer &p2 = UnwantedProp(cc, 2);
	p1.Stop();
	p2.Stop();
	// Each clip is rewound and then sampled while playing, which poses the prop at its first frame
	// before it is stopped for good.
	p1.GetState(p1.clip->name)->time = 0.f;
	p2.GetState(p2.clip->name)->time = 0.f;
	p1.Play();
	p2.Play();
	p1.Sample();
	p2.Sample();
	p1.Stop();
	p2.Stop();

	hud._fail->Object().SetActive(false);
	hud._otherFail->Object().SetActive(false);
	if(!IsNullName(s0._startParaName))
		Level().AnimClose(s0._middleParaName);
	// Kept in one flag so that the wait after the slide happens only if the clip was started.
	const bool winClip = s0._endLevelAnim && !cc._usePropAnim;
	if(winClip)
		PlayOutcomeClip(s0._endLevelAnim);
	if(!IsNullName(s0._endParaName))
		Level().Animopen(s0._endParaName);

	// Clip and slide run side by side: with a 2.5 s clip, the wait after the 1 s slide takes about
	// another 1.5 s.
	co_await SlideOut();
	if(winClip)
		co_await WaitForOutcomeClip(s0._endLevelAnim);

	PlaceShowEffect(s0);
	ApplyOutcomeLook(s0);
	if(!IsNullName(s0._endParaName))
		Level().AnimClose(s0._endParaName);
	Level().Animopen("Win");

	co_await WaitRoleState("Win");
	Level().AnimClose("Win");
	bool reached = true;
	co_await eng::WaitUntil{[&reached] { return reached; }};

	if(s0._persistentEnd)
		Level().Animopen(s0._endParaName);

	// Stages run from 0 to 2. The last one resets the count and hands over to the controller; the
	// others step on and leave the start to the player's button press.
	if(Level()._leveNum == 2)
	{
		co_await eng::WaitSeconds{4.f};
		UiManager::THIS(GetWorld())->_winMenu->SetActive(true);
		Level()._leveNum = 0;
		BoardHost::Of(*world).NextLevel();
	}
	else
	{
		co_await eng::WaitSeconds{2.f};
		Level()._leveNum += 1;
		eng::Button &next = *UiManager::THIS(GetWorld())->_nextButtion;
		next.Object().SetActive(true);
		// The button is used again after each stage, and listeners left from an earlier one would
		// start the stage more than once.
		next.RemoveAllListeners();
		// Copied because the listener outlives this sequence, and s0 ends with it.
		const std::string endParameter = s0._endParaName;
		next.AddListener([self, endParameter] {
			self->Level().AnimClose(endParameter);
			self->StartSequence(BoardHost::Of(self->GetWorld()).GameStart());
		});
	}
	Level()._winEffect->SetActive(false);
	UiManager::THIS(GetWorld())->_winEffect->SetActive(false);
}

// The slot i supplies the effect, clip and look of the failure, while slot 0 still decides which
// animator parameters are touched first.
eng::Sequence CompoundManager::GameOver(int i)
{
	eng::World *world = &GetWorld();
	co_await eng::WaitUntil{[world] {
		BoardHost &host = BoardHost::Of(*world);
		return AllIdle(host.StartOver()) && host.WinAnimOver();
	}};

	const ClearCondition cc = Stage();
	const AnimParameters &s0 = cc.animParameters.at(0);
	const AnimParameters &si = cc.animParameters.at(static_cast<size_t>(i));
	UiManager &hud = *UiManager::THIS(GetWorld());
	hud._win->Object().SetActive(false);
	// Hides the other failure's display and leaves the one that caused the ending: for slot 1,
	// _fail stays.
	if(i == 1)
		hud._otherFail->Object().SetActive(false);
	else
		hud._fail->Object().SetActive(false);
	if(!IsNullName(s0._startParaName))
		Level().AnimClose(s0._middleParaName);
	if(s0._endParaName != "Wait" && !s0._endAniminLast)
		Level().Animopen(!IsNullName(s0._endParaName) ? si._endParaName : std::string("Fail"));
	PlaceShowEffect(si);
	// A clip marked _endAniminLast is held back here and played after the role's end state
	// instead, so it runs in one place only.
	const bool clipNow = si._endLevelAnim && !si._endAniminLast;
	if(clipNow)
		PlayOutcomeClip(si._endLevelAnim);

	co_await SlideOut();
	if(clipNow)
		co_await WaitForOutcomeClip(si._endLevelAnim);
	ApplyOutcomeLook(si);

	if(!IsNullName(si._endParaName))
	{
		co_await WaitRoleState(si._endParaName);
		bool reached = true;
		co_await eng::WaitUntil{[&reached] { return reached; }};
		if(si._endLevelAnim && si._endAniminLast)
		{
			PlayOutcomeClip(si._endLevelAnim);
			co_await WaitForOutcomeClip(si._endLevelAnim);
		}
	}
	co_await eng::WaitSeconds{2.f};
	UiManager::THIS(GetWorld())->_failMenu->SetActive(true);
	Level()._failEffect->SetActive(false);
}

} // namespace wl
