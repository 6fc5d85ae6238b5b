/*
 * Binds the level component to content by name and carries out its small operations. Describe
 * registers the fields and operations under strings, and the operations then act on the role's
 * animator, the level's clip player or the win effect. AnimContinue also needs a LevelHost
 * published in the world, from which it takes the level index.
 */
#include "shared/LevelItem.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "shared/LevelHost.h"

namespace wl {

void LevelItem::Describe(eng::TypeBuilder<LevelItem> &t)
{
	t.Field("_anim", &LevelItem::_anim);
	t.Field("_demandPos", &LevelItem::_demandPos);
	t.Field("_role", &LevelItem::_role);
	t.Field("_roleAnim", &LevelItem::_roleAnim);
	t.Field("_clearConditions", &LevelItem::_clearConditions);
	t.Field("_moveParaName", &LevelItem::_moveParaName);
	t.Field("_leveNum", &LevelItem::_leveNum);
	t.Field("_meshRenderer", &LevelItem::_meshRenderer);
	t.Field("_collider", &LevelItem::_collider);
	t.Field("_winEffect", &LevelItem::_winEffect);
	t.Field("_failEffect", &LevelItem::_failEffect);
	t.Field("_dialogImg", &LevelItem::_dialogImg);
	t.Operation("Animopen", &LevelItem::Animopen);
	t.Operation("AnimClose", &LevelItem::AnimClose);
	t.Operation("AnimPlay", &LevelItem::AnimPlay);
	t.Operation("AnimContinue", &LevelItem::AnimContinue);
	t.Operation("ShowWinEffect", &LevelItem::ShowWinEffect);
	t.Operation("AnimtorCLose", &LevelItem::AnimtorCLose);
	t.Operation("OptionShow", &LevelItem::OptionShow);
}
ENG_DEFINE_COMPONENT(LevelItem)

// Operations take their arguments by value: content events call them by name.
void LevelItem::Animopen(std::string name) // NOLINT(performance-unnecessary-value-param)
{
	_roleAnim->SetBool(name, true);
}

void LevelItem::AnimClose(std::string name) // NOLINT(performance-unnecessary-value-param)
{
	_roleAnim->SetBool(name, false);
}

void LevelItem::AnimPlay()
{
	_anim->Play();
}

void LevelItem::AnimContinue()
{
	// The "1" is appended as text, not added: level index 3 gives "Level-31" and 12 gives
	// "Level-121".
	const std::string state = "Level-" + std::to_string(LevelHost::Of(GetWorld()).LevelNum()) + "1";
	eng::AnimationState *s = _anim->GetState(state);
	if(!s)
		throw eng::MissingReference("the level clip player has no state " + state);
	// Only the speed changes; Play is not called here.
	s->speed = 1.f;
}

void LevelItem::ShowWinEffect()
{
	_winEffect->SetActive(true);
}

void LevelItem::AnimtorCLose()
{
	_roleAnim->SetEnabled(false);
}

void LevelItem::OptionShow() {}

ClearCondition &LevelItem::Stage()
{
	// The checked access throws std::out_of_range past the last stage, and for a negative _leveNum
	// too, which the cast turns into a huge index. The reference points into the vector, so it
	// must not be kept across a resize.
	return _clearConditions.at(static_cast<size_t>(_leveNum));
}

void LevelItem::OnEdit()
{
	for(ClearCondition &stage : _clearConditions)
		for(size_t slot = 0; slot < stage.animParameters.size() && slot < 2; ++slot)
		{
			AnimParameters &p = stage.animParameters[slot];
			// Names already filled in are left alone, so running this again changes nothing.
			for(std::string *name : {&p._startParaName, &p._endParaName, &p._middleParaName})
				if(name->empty())
					*name = "null";
		}
}

} // namespace wl
