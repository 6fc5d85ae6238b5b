// Tallies and the scene's reactions frame by frame: each arrived tile steps
// its slot's prop, and the level's win clip, by one tenth of its clip; the
// tenth tile of a slot judges the stage.
#include "level/FlowRig.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using wltest::FlowRig;
using wltest::TestSettings;

wl::Item *TileOfSlot(FlowRig &game, int slot)
{
	for(const eng::Ref<wl::Item> &t : game.Board()._items)
		if(t && wl::SlotOf(t->_itemType) == slot)
			return t.Get();
	return nullptr;
}

int FramesOf(float seconds)
{
	return static_cast<int>(std::lround(seconds * 60.f));
}

struct StepCase {
	const char *name;
	int level, stage, slot;
	int startTime; // tenths already shown
	int tally;     // the slot's tally when the stepping reads it
	int raiseTo;   // the tally after the first step began (-1: unchanged)
};

void PrintTo(const StepCase &c, std::ostream *out)
{
	*out << c.name;
}

const StepCase PropCases[] = {
	{"first_three_tenths_of_slot1", 0, 0, 1, 0, 3, -1},
	{"one_more_tenth_of_slot2", 0, 0, 2, 2, 3, -1},
	{"caught_up_plays_nothing", 0, 0, 1, 4, 4, -1},
	{"tally_read_once", 1, 0, 0, 1, 3, 5},
	{"slot0_prop_of_level0", 0, 0, 0, 0, 2, -1},
};

class PropStepping : public ::testing::TestWithParam<StepCase> {};

INSTANTIATE_TEST_SUITE_P(Cases, PropStepping, ::testing::ValuesIn(PropCases),
	[](const ::testing::TestParamInfo<StepCase> &info) { return std::string(info.param.name); });

// Tenth i plays from step × i for one step and stops; the steps run from
// _startTime up to the tally read when the stepping began; the prop is left
// in the pose of the last tenth shown.
TEST_P(PropStepping, PlaysEachTenthForOneStepAndStopsAtTheTally)
{
	const StepCase c = GetParam();
	TestSettings settings;
	FlowRig game(settings);
	ASSERT_TRUE(game.Loaded());
	game.Game()._levelNum = c.level;
	game.Game().Back();
	game.BeginStage(c.stage);
	wl::GameManager &gm = game.Game();
	wl::Item *tile = TileOfSlot(game, c.slot);
	ASSERT_NE(tile, nullptr);
	eng::ClipPlayer &prop = *game.Slot(c.slot)._propAnim;
	ASSERT_TRUE(prop.clip);
	const float step = prop.clip->length / 10.f;
	const int stepFrames = FramesOf(step);
	ASSERT_NEAR(stepFrames / 60.f, step, 1e-4f) << "the test counts whole frames per tenth";
	const int steps = std::max(0, c.tally - c.startTime);
	gm._startTime[static_cast<size_t>(c.slot)] = c.startTime;
	gm.Tally(c.slot) = c.tally;
	const wltest::Pose first = wltest::PoseOf(prop.Object());

	game.Board().StartSequence(gm.PropAnimShow(tile));
	EXPECT_FALSE(prop.IsPlaying()) << "the stepping waits for the in-flight list first";
	const int end = 1 + steps * stepFrames;
	for(int f = 1; f <= end; ++f)
	{
		game.Step(1);
		if(f == 1 && c.raiseTo >= 0)
			gm.Tally(c.slot) = c.raiseTo;
		if(f < end)
		{
			ASSERT_TRUE(prop.IsPlaying()) << "frame " << f;
			ASSERT_FALSE(gm._startOver[static_cast<size_t>(c.slot)]) << "frame " << f;
			const int j = (f - 1) / stepFrames;
			if((f - 1) % stepFrames == 0)
			{
				// Set in the frame's sequence step, then advanced by that frame's animation step.
				EXPECT_NEAR(game.PropTime(c.slot), step * static_cast<float>(c.startTime + j) + 1.f / 60.f, 1e-4f)
					<< "tenth " << c.startTime + j + 1 << " starts at frame " << f;
			}
		}
	}
	EXPECT_FALSE(prop.IsPlaying()) << "stopped after the last tenth, frame " << end;
	EXPECT_TRUE(gm._startOver[static_cast<size_t>(c.slot)]);
	EXPECT_EQ(gm._startTime[static_cast<size_t>(c.slot)], c.raiseTo >= 0 ? c.raiseTo : c.tally)
		<< "the tally read again at the end";

	// The pose stays where the last tenth left it: the clip at tally × step.
	const wltest::Pose shown = wltest::PoseOf(prop.Object());
	game.Step(30);
	EXPECT_LT(wltest::Distance(wltest::PoseOf(prop.Object()), shown), 1e-5f) << "a stopped prop holds its pose";
	if(steps > 0)
	{
		EXPECT_GT(wltest::Distance(shown, first), 0.01f) << "the prop moved on";
	}
	const float at = step * static_cast<float>(std::max(c.tally, c.startTime));
	prop.GetState(prop.clip->name)->time = at;
	prop.Play(prop.clip->name);
	prop.Sample();
	prop.Stop();
	if(steps > 0)
	{
		EXPECT_LT(wltest::Distance(wltest::PoseOf(prop.Object()), shown), 1e-3f)
			<< "the prop shows the pose at " << at << " s";
	}
}

// Nothing steps while a tile is in flight; the stepping starts in the frame after the list empties.
TEST(ReactionTest, PropSteppingWaitsForTheInFlightList)
{
	TestSettings settings;
	FlowRig game(settings);
	ASSERT_TRUE(game.Loaded());
	game.BeginStage(0);
	wl::GameManager &gm = game.Game();
	wl::Item *tile = TileOfSlot(game, 1);
	ASSERT_NE(tile, nullptr);
	gm._failNum = 1;
	game.Board()._moveItem.push_back(tile);
	game.Board().StartSequence(gm.PropAnimShow(tile));
	game.Step(30);
	EXPECT_FALSE(game.PropPlays(1));
	EXPECT_TRUE(gm._startOver[1]);
	game.Board()._moveItem.clear();
	game.Step(1);
	EXPECT_TRUE(game.PropPlays(1));
	EXPECT_FALSE(gm._startOver[1]);
}

struct WinStepCase {
	const char *name;
	int startTime;
	int winNum;
	int raiseTo; // the wanted tally after the first step began (-1: unchanged)
};

void PrintTo(const WinStepCase &c, std::ostream *out)
{
	*out << c.name;
}

class WinClipStepping : public ::testing::TestWithParam<WinStepCase> {};

INSTANTIATE_TEST_SUITE_P(Cases, WinClipStepping,
	::testing::Values(WinStepCase{"first_two_tenths", 0, 2, -1}, WinStepCase{"tally_read_at_every_test", 0, 1, 3},
		WinStepCase{"from_the_fourth_tenth", 3, 5, -1}),
	[](const ::testing::TestParamInfo<WinStepCase> &info) { return std::string(info.param.name); });

// In a stage with _usePropAnim the level's win clip is stepped by tenths on
// the level clip player up to the wanted tally, read at every test.
TEST_P(WinClipStepping, PlaysEachTenthOnTheLevelClipPlayer)
{
	const WinStepCase c = GetParam();
	TestSettings settings;
	FlowRig game(settings);
	ASSERT_TRUE(game.Loaded());
	game.BeginStage(1); // level 0, stage 1: the win clip steps with the wanted tiles
	ASSERT_TRUE(game.Stage()._usePropAnim);
	wl::GameManager &gm = game.Game();
	const auto clip = game.Slot(0)._endLevelAnim;
	ASSERT_TRUE(clip);
	eng::ClipPlayer &anim = *game.Level()._anim;
	if(c.startTime > 0)
		anim.AddClip(clip, clip->name); // an earlier stepping added it
	const float step = clip->length / 10.f;
	const int stepFrames = FramesOf(step);
	ASSERT_NEAR(stepFrames / 60.f, step, 1e-4f);
	gm._startTime[0] = c.startTime;
	gm._winNum = c.winNum;
	const int last = c.raiseTo >= 0 ? c.raiseTo : c.winNum;
	const int steps = last - c.startTime;

	game.Board().StartSequence(gm.WinAnimShow());
	const int end = 1 + steps * stepFrames;
	for(int f = 1; f <= end; ++f)
	{
		game.Step(1);
		if(f == 1 && c.raiseTo >= 0)
			gm._winNum = c.raiseTo;
		if(f < end)
		{
			ASSERT_TRUE(game.LevelClipPlays(clip)) << "frame " << f;
			ASSERT_FALSE(gm._winAnimOver) << "frame " << f;
			if((f - 1) % stepFrames == 0)
			{
				const int j = (f - 1) / stepFrames;
				EXPECT_NEAR(anim.GetState(clip->name)->time, step * static_cast<float>(c.startTime + j) + 1.f / 60.f,
					1e-4f)
					<< "frame " << f;
			}
		}
	}
	EXPECT_FALSE(game.LevelClipPlays(clip)) << "stopped at frame " << end;
	EXPECT_FALSE(anim.IsPlaying());
	EXPECT_TRUE(gm._winAnimOver);
	EXPECT_EQ(gm._startTime[0], last);
}

// Win clip steppings run one after another, and only when nothing flies.
TEST(ReactionTest, WinClipSteppingWaitsForTheLastSteppingAndTheInFlightList)
{
	TestSettings settings;
	FlowRig game(settings);
	ASSERT_TRUE(game.Loaded());
	game.BeginStage(1);
	wl::GameManager &gm = game.Game();
	const auto clip = game.Slot(0)._endLevelAnim;
	gm._winNum = 1;
	gm._winAnimOver = false;
	game.Board().StartSequence(gm.WinAnimShow());
	game.Step(30);
	EXPECT_FALSE(game.LevelClipPlays(clip)) << "another stepping runs";
	game.Board()._moveItem.push_back(TileOfSlot(game, 1));
	gm._winAnimOver = true;
	game.Step(30);
	EXPECT_FALSE(game.LevelClipPlays(clip)) << "a tile is in flight";
	game.Board()._moveItem.clear();
	game.Step(1);
	EXPECT_TRUE(game.LevelClipPlays(clip));
	EXPECT_FALSE(gm._winAnimOver);
}

// --- judging -------------------------------------------------------------------

struct JudgeCase {
	const char *name;
	int slot;
};

void PrintTo(const JudgeCase &c, std::ostream *out)
{
	*out << c.name;
}

class Judgement : public ::testing::TestWithParam<JudgeCase> {};

INSTANTIATE_TEST_SUITE_P(Cases, Judgement,
	::testing::Values(JudgeCase{"win", 0}, JudgeCase{"fail_slot1", 1}, JudgeCase{"fail_slot2", 2}),
	[](const ::testing::TestParamInfo<JudgeCase> &info) { return std::string(info.param.name); });

// The tenth tile of a slot: touch off and the bubble hidden at once; a fail
// shows the fail effect and bakes the role's present pose into its collider
// in that frame; the sequence of the slot's outcome starts.
TEST_P(Judgement, TheTenthTileDecidesTheStage)
{
	const JudgeCase c = GetParam();
	TestSettings settings;
	FlowRig game(settings);
	ASSERT_TRUE(game.Loaded());
	game.BeginStage(0);
	wl::GameManager &gm = game.Game();
	wl::UiManager &hud = game.Hud();
	for(eng::RectTransform *r : {hud._win.Get(), hud._fail.Get(), hud._otherFail.Get()})
		r->Object().SetActive(true);
	hud._dedemandMenu->Object().SetActive(true);

	// Nine starts nothing.
	gm.Tally(c.slot) = 9;
	gm.WinOrFailNumShow();
	EXPECT_TRUE(game.Board()._canTouch);
	EXPECT_EQ(gm.Tally(c.slot), 9);
	const eng::Text *text = c.slot == 0 ? hud._winText.Get()
		: c.slot == 1                   ? hud._failText.Get()
										: hud._otherFailText.Get();
	EXPECT_EQ(text->text, "9/10");
	game.Step(20); // the role moves on from the pose of the last bake
	const std::shared_ptr<eng::Mesh> meshBefore = game.Level()._collider->sharedMesh;
	const size_t sequences = game.World().SequenceCount();

	game.Judge(c.slot);
	EXPECT_EQ(text->text, "10/10");
	EXPECT_FALSE(game.Board()._canTouch);
	EXPECT_FALSE(hud._dedemandMenu->Object().ActiveSelf());
	EXPECT_EQ(game.Level()._failEffect->ActiveSelf(), c.slot != 0);
	EXPECT_EQ(game.World().SequenceCount(), sequences + 1);
	const std::shared_ptr<eng::Mesh> meshAfter = game.Level()._collider->sharedMesh;
	if(c.slot == 0)
	{
		EXPECT_EQ(meshAfter, meshBefore) << "a win bakes nothing";
	}
	else
	{
		ASSERT_NE(meshAfter, meshBefore) << "a fail bakes the role's pose into its collider";
		eng::Mesh now;
		game.Level()._meshRenderer->BakeMesh(now);
		ASSERT_EQ(now.vertices.size(), meshAfter->vertices.size());
		float worst = 0.f, apart = 0.f;
		for(size_t i = 0; i < now.vertices.size(); ++i)
		{
			worst = std::max(worst, glm::distance(now.vertices[i], meshAfter->vertices[i]));
			apart = std::max(apart, glm::distance(meshBefore->vertices[i], meshAfter->vertices[i]));
		}
		EXPECT_LT(worst, 1e-5f) << "the pose of the judging frame";
		EXPECT_GT(apart, 1e-4f) << "not the pose of the last bake";
	}

	// Later tiles still count but judge nothing again.
	gm.Tally(c.slot) = 11;
	gm.WinOrFailNumShow();
	EXPECT_EQ(text->text, "11/10");
	EXPECT_EQ(game.World().SequenceCount(), sequences + 1);

	// The outcome that starts is this slot's: the fail sequence hides the
	// other counters in its first frame; the win waits 0.1 s first.
	game.Step(1);
	if(c.slot == 0)
	{
		EXPECT_TRUE(FlowRig::Shown(*hud._fail));
		ASSERT_GT(game.FramesUntil([&] { return !FlowRig::Shown(*hud._fail); }, 60), 0);
		EXPECT_TRUE(FlowRig::Shown(*hud._win));
		EXPECT_FALSE(FlowRig::Shown(*hud._otherFail));
	}
	else
	{
		EXPECT_FALSE(FlowRig::Shown(*hud._win));
		EXPECT_EQ(FlowRig::Shown(*hud._fail), c.slot == 1);
		EXPECT_EQ(FlowRig::Shown(*hud._otherFail), c.slot == 2);
	}
}

// With touch already off (the stage judged), ten of another slot judge nothing.
TEST(ReactionTest, NothingIsJudgedWhileTheBoardTakesNoTouch)
{
	TestSettings settings;
	FlowRig game(settings);
	ASSERT_TRUE(game.Loaded());
	game.BeginStage(0);
	game.Board()._canTouch = false;
	const size_t sequences = game.World().SequenceCount();
	game.Game()._failNum = 10;
	game.Game().WinOrFailNumShow();
	EXPECT_EQ(game.Hud()._failText->text, "10/10");
	EXPECT_FALSE(game.Level()._failEffect->ActiveSelf());
	EXPECT_EQ(game.World().SequenceCount(), sequences);
}

// --- content without a clip state ----------------------------------------------------

// A prop without its clip, a slot without its prop, or a level clip player
// without the win clip's state is a content error in the log that names the
// field and the object; the game goes on and the slot counts as idle again.
TEST(ReactionTest, AMissingClipStateIsAContentErrorNotACrash)
{
	TestSettings settings;
	FlowRig game(settings);
	ASSERT_TRUE(game.Loaded());
	game.BeginStage(0);
	wl::GameManager &gm = game.Game();
	eng::ClipPlayer &prop = *game.Slot(1)._propAnim;
	const std::string propPath = prop.Object().Path();
	prop.clip = nullptr;
	gm._failNum = 2;
	{
		eng::LogCapture log;
		game.Board().StartSequence(gm.PropAnimShow(TileOfSlot(game, 1)));
		game.Step(2);
		EXPECT_TRUE(log.Contains("stage 0 slot 1: _propAnim (" + propPath + ") has no clip"))
			<< ::testing::PrintToString(log.Lines());
		EXPECT_TRUE(gm._startOver[1]);
	}
	game.Slot(2)._propAnim = nullptr;
	gm._otherFailNum = 1;
	{
		eng::LogCapture log;
		game.Board().StartSequence(gm.PropAnimShow(TileOfSlot(game, 2)));
		game.Step(2);
		EXPECT_TRUE(log.Contains("stage 0 slot 2: _propAnim is not set")) << ::testing::PrintToString(log.Lines());
		EXPECT_TRUE(gm._startOver[2]);
	}
	// The win resets the unwanted props: the same errors, and no crash.
	{
		eng::LogCapture log;
		game.Judge(0);
		game.Step(20);
		EXPECT_TRUE(log.Contains("slot 1: _propAnim (" + propPath + ") has no clip"))
			<< ::testing::PrintToString(log.Lines());
	}

	game.Game().GameReStart();
	game.Step(1);
	game.BeginStage(1);
	const auto clip = game.Slot(0)._endLevelAnim;
	ASSERT_TRUE(clip);
	eng::LogCapture quiet; // the engine reports the unknown state too
	ASSERT_EQ(game.Level()._anim->GetState(clip->name), nullptr) << "the win clip was never added";
	gm._startTime[0] = 1; // as if an earlier stepping had added it
	gm._winNum = 2;
	{
		eng::LogCapture log;
		game.Board().StartSequence(gm.WinAnimShow());
		game.Step(2);
		EXPECT_TRUE(log.Contains("_anim (" + game.Level()._anim->Object().Path() + ") has no clip state \"" +
			clip->name + "\" for the win clip of stage 1"))
			<< ::testing::PrintToString(log.Lines());
		EXPECT_TRUE(gm._winAnimOver);
	}
}

} // namespace
