// The win and fail sequences of a stage, frame by frame from the judging
// frame (frame 0): what the role's parameters, the level's clips, the props,
// the board and the HUD show at each step, and after how many frames. The
// shipped stages are run as they are; test stages (records set on the level
// copy) reach the branches that no shipped stage takes.
#include "level/FlowRig.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

using wltest::FlowRig;
using wltest::TestSettings;

// The first frame (counted from the judging frame) at which each watched thing held.
class Watch {
public:
	void Add(const std::string &name, std::function<bool()> test) { items.push_back({name, std::move(test), -1}); }
	void Sample(int frame)
	{
		for(Item &i : items)
			if(i.first < 0 && i.test())
				i.first = frame;
	}
	int operator[](const std::string &name) const
	{
		for(const Item &i : items)
			if(i.name == name)
				return i.first;
		ADD_FAILURE() << "nothing watched as " << name;
		return -2;
	}

private:
	struct Item {
		std::string name;
		std::function<bool()> test;
		int first;
	};
	std::vector<Item> items;
};

// Moves a prop well away from its first pose, as tiles would have.
void AdvanceProp(eng::ClipPlayer &prop, float fraction)
{
	prop.Stop();
	prop.GetState(prop.clip->name)->time = prop.clip->length * fraction;
	prop.Play();
	prop.Sample();
	prop.Stop();
}

wltest::Pose FirstPose(eng::ClipPlayer &prop)
{
	AdvanceProp(prop, 0.f);
	return wltest::PoseOf(prop.Object());
}

// How many show effects (clones of the template) are below the role's animator object.
int ShowEffectsOn(FlowRig &game, const eng::Ref<eng::SceneObject> &effect)
{
	if(!effect)
		return 0;
	int n = 0;
	for(const eng::SceneObject *child : game.Level()._roleAnim->Object().Children())
		if(child->Name() == effect->Name() && child->LocalPosition() == glm::vec3(0.f, 1.f, 0.f))
			++n;
	return n;
}

void ShowAllCounters(FlowRig &game)
{
	for(eng::RectTransform *r : {game.Hud()._win.Get(), game.Hud()._fail.Get(), game.Hud()._otherFail.Get()})
		r->Object().SetActive(true);
}

// --- the win sequence ---------------------------------------------------------

struct WinCase {
	const char *name;
	int level, stage;
	// Test-stage changes on slot 0 (empty: as shipped).
	std::function<void(wl::ClearCondition &)> edit;
};

void PrintTo(const WinCase &c, std::ostream *out)
{
	*out << c.name;
}

const WinCase WinCases[] = {
	{"level0_stage0_win_clip", 0, 0, {}},
	{"level0_stage1_prop_anim", 0, 1, {}},
	{"level0_stage2_last_stage", 0, 2, {}},
	{"level1_stage1_no_start_parameter", 1, 1, {}},
	{"level1_stage2_last_stage_prop_anim", 1, 2, {}},
	{"win_clip_kept_with_prop_anim", 0, 0, [](wl::ClearCondition &cc) { cc._usePropAnim = true; }},
	{"persistent_end", 0, 0, [](wl::ClearCondition &cc) { cc.animParameters[0]._persistentEnd = true; }},
	{"no_win_clip", 0, 0, [](wl::ClearCondition &cc) { cc.animParameters[0]._endLevelAnim = nullptr; }},
};

class WinSequence : public ::testing::TestWithParam<WinCase> {};

INSTANTIATE_TEST_SUITE_P(Cases, WinSequence, ::testing::ValuesIn(WinCases),
	[](const ::testing::TestParamInfo<WinCase> &info) { return std::string(info.param.name); });

TEST_P(WinSequence, EveryStepInItsFrame)
{
	const WinCase c = GetParam();
	TestSettings settings;
	FlowRig game(settings);
	ASSERT_TRUE(game.Loaded());
	wl::GameManager &gm = game.Game();
	wl::UiManager &hud = game.Hud();
	gm._levelNum = c.level;
	gm.Back();
	game.Step(1);
	if(c.edit)
		c.edit(game.Level()._clearConditions[static_cast<size_t>(c.stage)]);
	game.BeginStage(c.stage);
	const wl::ClearCondition cc = game.Stage();
	const wl::AnimParameters s0 = cc.animParameters[0];
	const bool winClip = s0._endLevelAnim && !cc._usePropAnim;
	const bool lastStage = c.stage == 2;

	// The unwanted props have moved on; the role is in play.
	eng::ClipPlayer &p1 = *cc.animParameters[1]._propAnim;
	eng::ClipPlayer &p2 = *cc.animParameters[2]._propAnim;
	const wltest::Pose first1 = FirstPose(p1), first2 = FirstPose(p2);
	AdvanceProp(p1, 0.7f);
	AdvanceProp(p2, 0.4f);
	ASSERT_GT(wltest::Distance(wltest::PoseOf(p1.Object()), first1), 0.01f);
	ASSERT_GT(wltest::Distance(wltest::PoseOf(p2.Object()), first2), 0.01f);
	ShowAllCounters(game);
	int codeListener = 0;
	hud._nextButtion->AddListener([&codeListener] { ++codeListener; });
	eng::SkinnedMeshRenderer &renderer = *game.Level()._meshRenderer;
	const std::shared_ptr<eng::Mesh> meshBefore = renderer.sharedMesh;
	const eng::Color material1 = renderer.Materials()[1]->MainColor();
	const bool hasMiddle = !wl::IsNullName(s0._middleParaName);
	if(hasMiddle)
	{
		ASSERT_TRUE(game.Param(s0._middleParaName));
	}
	const int stageBefore = game.Level()._leveNum;
	const int levelBefore = gm._levelNum;

	game.Judge(0);
	Watch w;
	const auto endClip = s0._endLevelAnim;
	w.Add("effect", [&] { return hud._winEffect->ActiveSelf(); });
	w.Add("countersHidden",
		[&] { return !hud._fail->Object().ActiveSelf() && !hud._otherFail->Object().ActiveSelf(); });
	w.Add("middleCleared", [&] { return hasMiddle && !game.Param(s0._middleParaName); });
	w.Add("clipPlays", [&] { return game.LevelClipPlays(endClip); });
	const bool hasEnd = !wl::IsNullName(s0._endParaName) && game.HasParam(s0._endParaName);
	w.Add("endSet", [&] { return hasEnd && game.Param(s0._endParaName); });
	w.Add("boardOut", [&] { return game.BoardOut(); });
	w.Add("winSet", [&] { return game.Param("Win"); });
	w.Add("winCleared", [&] { return w["winSet"] >= 0 && !game.Param("Win"); });
	w.Add("next", [&] { return FlowRig::Shown(*hud._nextButtion); });
	w.Add("menu", [&] { return hud._winMenu->ActiveSelf(); });
	w.Add("effectOff", [&] { return w["effect"] >= 0 && !hud._winEffect->ActiveSelf(); });
	std::optional<int> clipEnded, playedThrough;
	bool clipSeen = false;
	int frame = 0;
	for(; frame <= 1500 && w["effectOff"] < 0; ++frame)
	{
		if(frame > 0)
			game.Step(1);
		const int before = w["winSet"];
		w.Sample(frame);
		if(game.LevelClipPlays(endClip))
			clipSeen = true;
		else if(clipSeen && !clipEnded)
			clipEnded = frame;
		if(!playedThrough && game.PlayedThrough("Win"))
			playedThrough = frame;
		if(w["effect"] == frame)
		{
			// The first visible step: the unwanted props are back at their first pose.
			EXPECT_LT(wltest::Distance(wltest::PoseOf(p1.Object()), first1), 1e-4f);
			EXPECT_LT(wltest::Distance(wltest::PoseOf(p2.Object()), first2), 1e-4f);
			EXPECT_FALSE(p1.IsPlaying());
			EXPECT_FALSE(p2.IsPlaying());
			EXPECT_TRUE(hud._win->Object().ActiveSelf()) << "the wanted item's counter stays";
		}
		if(before < 0 && w["winSet"] == frame)
		{
			// The outcome look and the show effect come with "Win"; the end parameter goes.
			EXPECT_EQ(ShowEffectsOn(game, s0._showEffect), s0._showEffect ? 1 : 0);
			EXPECT_EQ(renderer.sharedMesh, s0._changeMesh ? s0._changeMesh : meshBefore);
			if(s0._material)
			{
				EXPECT_EQ(renderer.Materials()[0]->MainColor(), s0._material->MainColor());
				EXPECT_EQ(renderer.Materials()[2]->MainColor(), s0._material->MainColor());
			}
			EXPECT_EQ(renderer.Materials()[1]->MainColor(), material1);
			if(!wl::IsNullName(s0._endParaName))
			{
				EXPECT_FALSE(game.Param(s0._endParaName)) << "cleared before \"Win\" is set";
			}
		}
		if(frame < w["effect"] || w["effect"] < 0)
		{
			ASSERT_EQ(ShowEffectsOn(game, s0._showEffect), 0) << "frame " << frame;
		}
	}
	ASSERT_GE(w["effectOff"], 0) << "the win sequence never ended";

	// 0.1 s after the in-flight list is seen empty (frame 1), then one frame for the reactions' test.
	EXPECT_EQ(w["effect"], 8);
	EXPECT_EQ(w["countersHidden"], 8);
	EXPECT_EQ(w["middleCleared"], wl::IsNullName(s0._startParaName) || !hasMiddle ? -1 : 8);
	EXPECT_EQ(w["clipPlays"], winClip ? 8 : -1) << "the win clip is cross-faded to unless the stage steps it";
	EXPECT_EQ(w["endSet"], hasEnd ? 8 : -1);
	// The slide takes 1 s: 60 frames, the first being the frame it starts in.
	EXPECT_EQ(w["boardOut"], 8 + 59);
	// "Win" follows the slide, or the win clip's end when that comes later.
	int expectedWin = w["boardOut"] + 1;
	if(winClip)
	{
		ASSERT_TRUE(clipEnded.has_value());
		expectedWin = std::max(expectedWin, *clipEnded + 1);
	}
	EXPECT_EQ(w["winSet"], expectedWin);
	// "Win" is cleared in the frame its state is seen played through.
	ASSERT_TRUE(playedThrough.has_value());
	EXPECT_EQ(w["winCleared"], *playedThrough + 1);
	EXPECT_GT(w["winCleared"], w["winSet"]);
	// Then 2 s before the next-stage button, 4 s before the win menu after the last stage.
	const int pause = lastStage ? 240 : 120;
	if(lastStage)
	{
		EXPECT_EQ(w["menu"], w["winCleared"] + 1 + pause);
		EXPECT_EQ(w["next"], -1);
		EXPECT_EQ(game.Level()._leveNum, 0);
		EXPECT_EQ(gm._levelNum, 1 - levelBefore);
	}
	else
	{
		EXPECT_EQ(w["next"], w["winCleared"] + 1 + pause);
		EXPECT_EQ(w["menu"], -1);
		EXPECT_EQ(game.Level()._leveNum, stageBefore + 1);
		EXPECT_EQ(gm._levelNum, levelBefore);
	}
	EXPECT_EQ(w["effectOff"], lastStage ? w["menu"] : w["next"]);
	EXPECT_FALSE(game.Level()._winEffect->ActiveSelf());
	// A persistent end sets the end parameter again, and it stays.
	if(hasEnd)
	{
		EXPECT_EQ(game.Param(s0._endParaName), s0._persistentEnd);
	}
	EXPECT_FALSE(game.Param("Win"));
	EXPECT_FALSE(game.Board()._canTouch);
	if(lastStage)
		return;

	// The next-stage button: code listeners attached before are gone; it clears
	// the end parameter of the stage just won and starts the next stage.
	const wl::AnimParameters next0 = game.Stage().animParameters[0];
	hud._nextButtion->Click();
	EXPECT_EQ(codeListener, 0);
	if(!wl::IsNullName(s0._endParaName))
	{
		EXPECT_FALSE(game.Param(s0._endParaName));
	}
	EXPECT_EQ(gm._winNum, 0) << "the next stage's start sequence runs";
	EXPECT_TRUE(game.Board()._canTouch);
	EXPECT_EQ(hud._demandImage->sprite, next0._itemImage);
	if(!wl::IsNullName(next0._middleParaName) && !next0._startLevelAnim)
	{
		EXPECT_EQ(game.FramesUntil([&] { return game.Param(next0._middleParaName); }, 400), 108)
			<< "the next stage's own opening wait";
	}
}

// The win waits for every slot's prop stepping, and not for the win clip's.
TEST(OutcomeTest, TheWinWaitsForThePropReactionsOnly)
{
	for(int slot = 0; slot < 3; ++slot)
	{
		SCOPED_TRACE("slot " + std::to_string(slot));
		TestSettings settings;
		FlowRig game(settings);
		ASSERT_TRUE(game.Loaded());
		game.BeginStage(0);
		wl::UiManager &hud = game.Hud();
		game.Game()._startOver[static_cast<size_t>(slot)] = false;
		game.Game()._winAnimOver = false;
		game.Judge(0);
		game.Step(60);
		EXPECT_FALSE(hud._winEffect->ActiveSelf()) << "a prop still steps";
		game.Game()._startOver[static_cast<size_t>(slot)] = true;
		game.Step(1);
		EXPECT_TRUE(hud._winEffect->ActiveSelf()) << "the win clip's flag is not waited for";
	}
}

// --- the fail sequence --------------------------------------------------------

struct FailCase {
	const char *name;
	int level, stage, slot;
	std::function<void(wl::ClearCondition &)> edit;
	const char *startParam; // the role parameter set at the start, "" for none
	bool polls;             // the sequence waits for the slot's outcome state
};

void PrintTo(const FailCase &c, std::ostream *out)
{
	*out << c.name;
}

const FailCase FailCases[] = {
	{"slot1_clip_at_once", 0, 0, 1, {}, "Grumpy", true},
	{"slot2_clip_last", 0, 0, 2, {}, "Sad", true},
	{"level1_slot1_clip_last_material", 1, 0, 1, {}, "Wilt", true},
	{"start_end_null_sets_Fail_no_polling", 0, 1, 2, {}, "Fail", false},
	{"start_end_Wait_sets_nothing", 1, 1, 1, {}, "", false},
	{"slot2_of_last_stage", 0, 2, 2, {}, "Sad", true},
	{"start_end_Wait_whatever_the_slot_holds", 1, 1, 1,
		[](wl::ClearCondition &cc) { cc.animParameters[1]._endParaName = "Wilt"; }, "", true},
	{"start_end_null_whatever_the_slot_holds", 0, 0, 1,
		[](wl::ClearCondition &cc) {
			cc.animParameters[0]._endParaName = "null";
			cc.animParameters[1]._endParaName = "Fail";
		},
		"Fail", true},
	{"start_last_sets_nothing", 0, 0, 2,
		[](wl::ClearCondition &cc) {
			cc.animParameters[0]._endAniminLast = true;
			cc.animParameters[2]._endParaName = "null";
		},
		"", false},
	{"slot_null_without_clip", 0, 0, 1,
		[](wl::ClearCondition &cc) {
			cc.animParameters[1]._endParaName = "null";
			cc.animParameters[1]._endLevelAnim = nullptr;
		},
		"null", false},
	{"slot_clip_last_and_look", 0, 0, 1,
		[](wl::ClearCondition &cc) {
			cc.animParameters[1]._endAniminLast = true;
			cc.animParameters[1]._changeMesh = cc.animParameters[0]._changeMesh;
			cc.animParameters[1]._material = cc.animParameters[2]._material;
		},
		"Grumpy", true},
};

class FailSequence : public ::testing::TestWithParam<FailCase> {};

INSTANTIATE_TEST_SUITE_P(Cases, FailSequence, ::testing::ValuesIn(FailCases),
	[](const ::testing::TestParamInfo<FailCase> &info) { return std::string(info.param.name); });

TEST_P(FailSequence, EveryStepInItsFrame)
{
	const FailCase c = GetParam();
	TestSettings settings;
	FlowRig game(settings);
	ASSERT_TRUE(game.Loaded());
	wl::GameManager &gm = game.Game();
	wl::UiManager &hud = game.Hud();
	gm._levelNum = c.level;
	gm.Back();
	game.Step(1);
	if(c.edit)
		c.edit(game.Level()._clearConditions[static_cast<size_t>(c.stage)]);
	if(std::string(c.name) == "slot_clip_last_and_look")
	{
		// A mesh of the role's own skeleton for the test stage's look.
		game.Level()._clearConditions[0].animParameters[1]._changeMesh =
			game.Level()._clearConditions[2].animParameters[0]._changeMesh;
	}
	game.BeginStage(c.stage);
	const wl::ClearCondition cc = game.Stage();
	const wl::AnimParameters s0 = cc.animParameters[0];
	const wl::AnimParameters si = cc.animParameters[static_cast<size_t>(c.slot)];
	const bool clipNow = si._endLevelAnim && !si._endAniminLast;
	const bool clipLast = si._endLevelAnim && si._endAniminLast && c.polls;
	ShowAllCounters(game);
	game.Level()._roleAnim->SetBool("Win", false);
	const std::vector<std::string> setBefore = game.SetParams();
	eng::SkinnedMeshRenderer &renderer = *game.Level()._meshRenderer;
	const std::shared_ptr<eng::Mesh> meshBefore = renderer.sharedMesh;
	const eng::Color material1 = renderer.Materials()[1]->MainColor();
	const bool hasMiddle = !wl::IsNullName(s0._startParaName) && !wl::IsNullName(s0._middleParaName);

	game.Judge(c.slot);
	EXPECT_TRUE(game.Level()._failEffect->ActiveSelf());
	Watch w;
	const auto clip = si._endLevelAnim;
	w.Add("countersHidden", [&] {
		return !hud._win->Object().ActiveSelf() && !(c.slot == 1 ? hud._otherFail : hud._fail)->Object().ActiveSelf();
	});
	w.Add("middleCleared", [&] { return hasMiddle && !game.Param(s0._middleParaName); });
	w.Add("effectPlaced", [&] { return ShowEffectsOn(game, si._showEffect) == 1; });
	w.Add("clipPlays", [&] { return game.LevelClipPlays(clip); });
	w.Add("boardOut", [&] { return game.BoardOut(); });
	w.Add("look", [&] {
		return (si._changeMesh && renderer.sharedMesh == si._changeMesh) ||
			(si._material && renderer.Materials()[0]->MainColor() == si._material->MainColor());
	});
	w.Add("playedThrough", [&] { return !wl::IsNullName(si._endParaName) && game.PlayedThrough(si._endParaName); });
	w.Add("menu", [&] { return hud._failMenu->ActiveSelf(); });
	std::optional<int> clipEnded;
	std::vector<std::string> setAtStart;
	int frame = 0;
	for(; frame <= 1500 && w["menu"] < 0; ++frame)
	{
		if(frame > 0)
			game.Step(1);
		w.Sample(frame);
		if(frame == 1)
			setAtStart = game.SetParams();
		if(w["clipPlays"] >= 0 && !clipEnded && !game.LevelClipPlays(clip))
			clipEnded = frame;
		if(w["menu"] < 0)
		{
			ASSERT_TRUE(game.Level()._failEffect->ActiveSelf()) << "frame " << frame;
		}
	}
	const bool stuck = std::string(c.startParam).empty() && c.polls;
	ASSERT_EQ(w["menu"] >= 0, !stuck) << "frame " << frame;

	// Frame 1: the reactions are idle; the counters of the other slots go,
	// the middle parameter goes, the start parameter comes, the effect is placed.
	EXPECT_EQ(w["countersHidden"], 1);
	EXPECT_TRUE(c.slot == 1 ? hud._fail->Object().ActiveSelf() : hud._otherFail->Object().ActiveSelf())
		<< "the failing slot's counter stays";
	EXPECT_EQ(w["middleCleared"], hasMiddle ? 1 : -1);
	std::vector<std::string> added;
	for(const std::string &p : setAtStart)
		if(std::find(setBefore.begin(), setBefore.end(), p) == setBefore.end())
			added.push_back(p);
	const std::string expectedStart = c.startParam;
	if(expectedStart.empty() || expectedStart == "null")
	{
		EXPECT_TRUE(added.empty()) << ::testing::PrintToString(added);
	}
	else
	{
		EXPECT_EQ(added, std::vector<std::string>{expectedStart});
	}
	EXPECT_EQ(w["effectPlaced"], si._showEffect ? 1 : -1);
	EXPECT_EQ(w["boardOut"], 1 + 59) << "the slide takes 1 s: 60 frames, the first being the frame it starts in";
	if(clipNow)
	{
		EXPECT_EQ(w["clipPlays"], 1) << "the slot's clip plays at once";
		ASSERT_TRUE(clipEnded.has_value());
	}
	const int afterSlide = clipNow ? std::max(w["boardOut"], *clipEnded) : w["boardOut"];
	if(si._changeMesh || si._material)
	{
		EXPECT_EQ(w["look"], afterSlide + 1) << "the look comes after the slide and the slot's clip";
	}
	EXPECT_EQ(renderer.Materials()[1]->MainColor(), material1);
	if(!si._changeMesh)
	{
		EXPECT_EQ(renderer.sharedMesh, meshBefore);
	}
	if(stuck)
	{
		// Without its parameter the role never reaches the slot's state: no menu.
		EXPECT_EQ(w["playedThrough"], -1);
		return;
	}
	if(!c.polls)
	{
		EXPECT_EQ(w["clipPlays"], clipNow ? 1 : -1);
		EXPECT_EQ(w["menu"], afterSlide + 1 + 120) << "2 s after the slide (and the slot's clip)";
	}
	else if(clipLast)
	{
		// The slot's clip starts only once the outcome state has played through.
		// Seen played through in frame P's animation step: the poll passes in P + 1,
		// the wait on the reached flag in P + 2.
		ASSERT_GE(w["playedThrough"], 0);
		EXPECT_EQ(w["clipPlays"], w["playedThrough"] + 2);
		ASSERT_TRUE(clipEnded.has_value());
		EXPECT_EQ(w["menu"], *clipEnded + 1 + 120) << "2 s after the late clip";
	}
	else
	{
		ASSERT_GE(w["playedThrough"], 0);
		// The poll begins with the look (afterSlide + 1) and is first tested a frame later.
		EXPECT_EQ(w["menu"], std::max(w["playedThrough"] + 1, afterSlide + 2) + 1 + 120);
	}
	EXPECT_FALSE(game.Level()._failEffect->ActiveSelf()) << "hidden with the menu";
	if(!wl::IsNullName(si._endParaName) && expectedStart == si._endParaName)
	{
		EXPECT_TRUE(game.Param(si._endParaName)) << "the slot's parameter stays set";
	}
	EXPECT_FALSE(game.Board()._canTouch);
	EXPECT_EQ(game.Level()._leveNum, c.stage) << "a fail leaves the stage";
}

// A fail waits for every reaction, the win clip's stepping included.
TEST(OutcomeTest, TheFailWaitsForEveryReaction)
{
	for(int flag = 0; flag < 4; ++flag)
	{
		SCOPED_TRACE("flag " + std::to_string(flag));
		TestSettings settings;
		FlowRig game(settings);
		ASSERT_TRUE(game.Loaded());
		game.BeginStage(0);
		ShowAllCounters(game);
		if(flag < 3)
			game.Game()._startOver[static_cast<size_t>(flag)] = false;
		else
			game.Game()._winAnimOver = false;
		game.Judge(1);
		game.Step(90);
		EXPECT_TRUE(game.Hud()._win->Object().ActiveSelf()) << "nothing happens while a reaction runs";
		EXPECT_FALSE(game.Param("Grumpy"));
		if(flag < 3)
			game.Game()._startOver[static_cast<size_t>(flag)] = true;
		else
			game.Game()._winAnimOver = true;
		game.Step(1);
		EXPECT_FALSE(game.Hud()._win->Object().ActiveSelf());
		EXPECT_TRUE(game.Param("Grumpy"));
	}
}

// A stuck fail (the role never reaches the slot's state) goes on once the state comes.
TEST(OutcomeTest, AFailWaitingForItsStateGoesOnWhenTheStateComes)
{
	TestSettings settings;
	FlowRig game(settings);
	ASSERT_TRUE(game.Loaded());
	game.Level()._clearConditions[0].animParameters[0]._endAniminLast = true;
	game.BeginStage(0);
	game.Judge(1);
	game.Step(600);
	EXPECT_FALSE(game.Hud()._failMenu->ActiveSelf());
	game.Level()._roleAnim->SetBool("Grumpy", true);
	const int reached = game.FramesUntil([&] { return game.PlayedThrough("Grumpy"); });
	ASSERT_GT(reached, 0);
	// The poll passes in the next frame, the reached flag a frame later, then 2 s.
	EXPECT_EQ(game.FramesUntil([&] { return game.Hud()._failMenu->ActiveSelf(); }), 2 + 120);
}

} // namespace
