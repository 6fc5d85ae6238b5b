/*
 * Drives a clip player through a real world, frame by frame, and reads the result from the pose of
 * a child object. Most clips here move "Lid" along x at 5 units a second, so x divided by 5 gives
 * the play time, and constant clips make blends and replacements easy to tell apart. A test sets
 * up clips and states, starts them with Play or CrossFade, steps the world with Run, then checks
 * pose, state and log. Later tests add probes that record the events a clip fires, and call the
 * player's operations by name as content does.
 */
#include "engine/anim/ClipPlayer.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/AnimationTestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using eng::AnimationClip;
using eng::AnimationState;
using eng::ClipPlayer;
using eng::ClipProperty;
using eng::ClipWrap;

// A clip that slides "Lid" along x at 5 units a second: x = 5 t.
std::shared_ptr<AnimationClip> Slide(const std::string &name, float length, ClipWrap wrap = ClipWrap::Once)
{
	auto clip = std::make_shared<AnimationClip>(name, length, wrap);
	// The last key lies at the clip's length, so the slope is 5 whatever the length, and the end
	// pose is 5 × length.
	clip->AddCurve("Lid", ClipProperty::LocalPosition).Key(0, glm::vec3(0)).Key(length, glm::vec3(5 * length, 0, 0));
	return clip;
}

// A clip that holds "Lid" at x = value.
std::shared_ptr<AnimationClip> Hold(const std::string &name, float value, float length = 1,
	ClipWrap wrap = ClipWrap::Loop)
{
	auto clip = std::make_shared<AnimationClip>(name, length, wrap);
	// A single key gives the same value at every time, so x shows which clip is in charge without
	// regard to its play time.
	clip->AddCurve("Lid", ClipProperty::LocalPosition).Key(0, glm::vec3(value, 0, 0));
	return clip;
}

// The player sits on the root and its curves name the child by path. The world owns both objects
// and the component; the fixture keeps plain pointers that stay valid as long as the objects are
// not destroyed.
class ClipPlayerTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		root = &world.CreateObject("Prop");
		lid = &world.CreateObject("Lid", root);
		player = root->AddComponent<ClipPlayer>();
		// Cleared so that a test decides when playing starts. No clip has been assigned at this
		// point, so nothing can have started while the component was being added.
		player->playAutomatically = false;
	}
	void Run(int frames, float dt = 0.05f)
	{
		for(int i = 0; i < frames; ++i)
			world.Step(dt);
	}
	float X() const { return lid->LocalPosition().x; }

	eng::World world;
	eng::SceneObject *root = nullptr;
	eng::SceneObject *lid = nullptr;
	ClipPlayer *player = nullptr;
};

struct SpeedCase {
	float timeScale;
	float speed;
	// Found as 0.5 s × time scale × speed × 5 units a second; a scale of 0.5 with speed 3 gives
	// 0.5 × 0.5 × 3 × 5 = 3.75.
	float expectedX; // after 10 frames of 0.05 s
};

// Test names show the case, not its bytes.
void PrintTo(const SpeedCase &c, std::ostream *os)
{
	*os << "time scale " << c.timeScale << ", speed " << c.speed;
}

// The fixture already derives from Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class ClipPlayerSpeed : public ClipPlayerTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(ClipPlayerSpeed, AdvancesByScaledGameTimeTimesStateSpeed)
{
	const SpeedCase &c = GetParam();
	player->AddClip(Slide("Open", 10), "Open");
	// The speed belongs to the state, not to the clip, and Play leaves it as set here.
	player->GetState("Open")->speed = c.speed;
	world.SetTimeScale(c.timeScale);
	player->Play("Open");
	Run(10);
	EXPECT_NEAR(X(), c.expectedX, 1e-4f);
	EXPECT_NEAR(player->GetState("Open")->time, c.expectedX / 5, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Table, ClipPlayerSpeed,
	::testing::Values(SpeedCase{1, 1, 2.5f}, SpeedCase{0.5f, 1, 1.25f}, SpeedCase{1, 2, 5}, SpeedCase{0.5f, 3, 3.75f},
		SpeedCase{1, 0, 0}, SpeedCase{0, 1, 0}));

TEST_F(ClipPlayerTest, StopKeepsTheLastPoseAndWritesNothingAfter)
{
	player->clip = Slide("Open", 4, ClipWrap::Loop);
	player->Play();
	Run(10);
	ASSERT_NEAR(X(), 2.5f, 1e-4f);
	player->Stop();
	EXPECT_FALSE(player->IsPlaying());
	Run(5);
	EXPECT_NEAR(X(), 2.5f, 1e-4f);
	// The object is free again: code may move it.
	lid->SetLocalPosition(glm::vec3(-3, 0, 0));
	Run(2);
	// Compared exactly, since a stopped player must not write the lid at all, not even a value
	// close to this one.
	EXPECT_EQ(X(), -3.f);
	// Stopping rewinds: the next play starts over.
	EXPECT_EQ(player->GetState("Open")->time, 0.f);
	player->Play();
	Run(1);
	// One frame of 0.05 s from time 0 gives 0.25; going on from the old time would have given
	// 2.75.
	EXPECT_NEAR(X(), 0.25f, 1e-4f);
}

TEST_F(ClipPlayerTest, OnceClipEndsOnItsEndPoseAndStopsPlaying)
{
	player->clip = Slide("Show", 1);
	player->Play();
	Run(19); // 0.95 s
	EXPECT_TRUE(player->IsPlaying("Show"));
	EXPECT_NEAR(X(), 4.75f, 1e-4f);
	// Time would reach 1.05 s. The pose is clamped to the end key, so x is 5 and not 5.25, and the
	// extra frame keeps the check clear of rounding at exactly 1 s.
	Run(2); // past the end
	EXPECT_FALSE(player->IsPlaying("Show"));
	EXPECT_FALSE(player->IsPlaying());
	EXPECT_FLOAT_EQ(X(), 5.f);
	Run(5);
	EXPECT_FLOAT_EQ(X(), 5.f);
	// A finished clip plays again from its start.
	player->Play();
	Run(1);
	EXPECT_NEAR(X(), 0.25f, 1e-4f);
}

TEST_F(ClipPlayerTest, ReversePlayEndsAtTheStart)
{
	player->clip = Slide("Open", 1);
	AnimationState *state = player->GetState("Open");
	// A state at time 0 with a negative speed would be at its end already, so the time is set
	// first. Play keeps the time it finds, which lets the clip run from 1 s down to 0.
	state->time = 1;
	state->speed = -1;
	player->Play();
	Run(10);
	EXPECT_NEAR(X(), 2.5f, 1e-4f);
	// Ten frames led to 0.5 s; eleven more pass 0, where the clip ends on its first key.
	Run(11);
	EXPECT_FALSE(player->IsPlaying());
	EXPECT_FLOAT_EQ(X(), 0.f);
}

TEST_F(ClipPlayerTest, LoopWrapsAndClampForeverHoldsTheEndWhilePlaying)
{
	player->AddClip(Slide("Loop", 1, ClipWrap::Loop), "Loop");
	player->AddClip(Slide("Clamp", 1, ClipWrap::ClampForever), "Clamp");
	player->Play("Loop");
	Run(25); // 1.25 s
	EXPECT_TRUE(player->IsPlaying("Loop"));
	// 1.25 s wraps to 0.25 s, and 0.25 × 5 = 1.25.
	EXPECT_NEAR(X(), 1.25f, 1e-3f);
	player->Play("Clamp");
	EXPECT_FALSE(player->IsPlaying("Loop")); // playing one state stops the others
	Run(30);
	// After 1.5 s the clip is past its end, yet the state still counts as playing. This is what
	// sets ClampForever apart from Once, which holds the same pose but stops.
	EXPECT_TRUE(player->IsPlaying("Clamp"));
	EXPECT_FLOAT_EQ(X(), 5.f);
}

// Steps a clip the way the game steps its reactions: for each step, set the
// state's time to step × i, play, wait one step, stop, and note the pose.
class Stepper : public eng::Component {
	ENG_COMPONENT(Stepper, eng::Component)
public:
	ClipPlayer *player = nullptr;
	std::string state;
	int steps = 10;
	std::vector<float> poses;
	std::vector<bool> playingAfterStop;

	// Starting on the first frame, not when the component is added, gives the test time to fill in
	// player and state.
	void OnFirstFrame() override { StartSequence(Run()); }
	eng::Sequence Run()
	{
		const float step = player->GetState(state)->Length() / 10;
		for(int i = 0; i < steps; ++i)
		{
			// Stop rewinds the state to 0, so each round has to set its time again. Without this
			// each step would replay the first tenth.
			player->GetState(state)->time = step * i;
			player->Play(state);
			co_await eng::WaitSeconds{step};
			player->Stop();
			playingAfterStop.push_back(player->IsPlaying());
			// Read after Stop, which leaves the pose alone. The player must have written this
			// frame's pose before the wait resumes, or the reading would be one frame short: 5 /
			// 60, about 0.083, far over the test's tolerance.
			poses.push_back(Object().FindChild("Lid")->LocalPosition().x);
		}
	}
};
void Stepper::Describe(eng::TypeBuilder<Stepper> &) {}
ENG_DEFINE_COMPONENT(Stepper)

TEST_F(ClipPlayerTest, SteppingAClipAdvancesItTenthByTenth)
{
	// A 2 s clip in steps of 0.2 s at 60 frames a second, each step from where the last one stopped.
	player->clip = Slide("React", 2);
	auto *stepper = root->AddComponent<Stepper>();
	stepper->player = player;
	stepper->state = "React";
	// Ten steps of 12 frames need about 120 frames; the limit of 200 ends the test if the sequence
	// never finishes.
	for(int frame = 0; frame < 200 && stepper->poses.size() < 10; ++frame)
		world.Step(1 / 60.f);
	ASSERT_EQ(stepper->poses.size(), 10u);
	// Step i starts at 0.2 × i and runs 0.2 s, so it ends at x = 5 × 0.2 × (i + 1) = i + 1.
	for(size_t i = 0; i < 10; ++i)
		EXPECT_NEAR(stepper->poses[i], static_cast<float>(i + 1), 1e-3f) << "step " << i;
	EXPECT_EQ(stepper->playingAfterStop, std::vector<bool>(10, false));
	// Between and after the steps the prop stays where the last step left it.
	Run(20, 1 / 60.f);
	EXPECT_NEAR(X(), 10.f, 1e-3f);
}

TEST_F(ClipPlayerTest, CrossFadeBlendsIntoTheNewClipThenStopsTheOld)
{
	player->AddClip(Slide("Walk", 10, ClipWrap::Loop), "Walk");
	player->AddClip(Hold("Rest", 100), "Rest");
	player->Play("Walk");
	Run(10); // Walk at 0.5 s
	player->CrossFade("Rest", 0.3f);
	Run(3); // halfway through the fade: Walk at 0.65 s weighs 0.5, Rest 0.5
	EXPECT_TRUE(player->IsPlaying("Walk"));
	EXPECT_TRUE(player->IsPlaying("Rest"));
	// Walk keeps advancing while it fades out, so its share comes from 0.65 s and not from the 0.5
	// s at which the fade began: (3.25 + 100) / 2 = 51.625.
	EXPECT_NEAR(X(), (5 * 0.65f + 100) / 2, 1e-3f);
	EXPECT_NEAR(player->GetState("Walk")->weight, 0.5f, 1e-4f);
	// These frames complete the 0.3 s fade. The old state is stopped at that point, so it no
	// longer adds to the pose and x is exactly 100.
	Run(3);
	EXPECT_FALSE(player->IsPlaying("Walk"));
	EXPECT_TRUE(player->IsPlaying("Rest"));
	EXPECT_FLOAT_EQ(X(), 100.f);
	EXPECT_FLOAT_EQ(player->GetState("Rest")->weight, 1.f);
}

TEST_F(ClipPlayerTest, CrossFadeToAOnceClipCanBeWaitedFor)
{
	// Add a clip under its own name, cross-fade to it, wait until it no longer plays.
	player->AddClip(Hold("Idle", -1), "Idle");
	player->Play("Idle");
	Run(2);
	auto opening = Slide("Level-01", 1);
	player->AddClip(opening, opening->name);
	player->CrossFade(opening->name);
	int frames = 0;
	while(player->IsPlaying(opening->name) && frames < 100)
	{
		world.Step(0.05f);
		++frames;
	}
	// The clip's time runs from the first frame of the fade, so a 1 s clip takes 20 frames of 0.05
	// s in all. Waiting for the fade to end first would make this number larger.
	EXPECT_EQ(frames, 20);
	EXPECT_FALSE(player->IsPlaying("Idle"));
	EXPECT_FLOAT_EQ(X(), 5.f);
}

TEST_F(ClipPlayerTest, RotationsBlendAcrossTheHalfTurn)
{
	// Yaw 170 and yaw 190 (-170) meet at 180; a naive quaternion sum would give 0.
	auto a = std::make_shared<AnimationClip>("A", 1, ClipWrap::Loop);
	a->AddCurve("Lid", ClipProperty::LocalRotation).Key(0, glm::vec3(0, 170, 0));
	auto b = std::make_shared<AnimationClip>("B", 1, ClipWrap::Loop);
	b->AddCurve("Lid", ClipProperty::LocalRotation).Key(0, glm::vec3(0, -170, 0));
	player->AddClip(a, "A");
	player->AddClip(b, "B");
	player->Play("A");
	// B is switched on by hand because Play would stop A. Both states then have weight 1 and share
	// the pose equally.
	player->GetState("B")->enabled = true;
	player->GetState("B")->weight = 1;
	player->Sample();
	const glm::vec3 forward = lid->LocalRotation() * glm::vec3(0, 0, 1);
	// Half angles of 85 and -85 degrees give quaternions whose y parts cancel, leaving yaw 0 and z
	// = 1. Flipping the sign of one before adding gives yaw 180 and z = -1.
	EXPECT_NEAR(forward.z, -1.f, 1e-4f);
}

TEST_F(ClipPlayerTest, SampleAppliesThePoseAtOnce)
{
	// The win sequence's reset: stop, set time 0, play, sample, stop — all inside one frame.
	player->clip = Slide("Prop", 2);
	player->Play();
	Run(20);
	ASSERT_NEAR(X(), 5.f, 1e-3f);
	player->Stop();
	player->GetState("Prop")->time = 0;
	player->Play();
	// Set after Play and read by Sample without a world step: 0.4 × 5 = 2.
	player->GetState("Prop")->time = 0.4f;
	player->Sample();
	EXPECT_NEAR(X(), 2.f, 1e-5f);
	player->Stop();
	EXPECT_NEAR(X(), 2.f, 1e-5f);
	EXPECT_EQ(player->GetState("Prop")->time, 0.f);
}

TEST_F(ClipPlayerTest, ActiveAndColorCurvesReachTheirTargets)
{
	auto *probe = lid->AddComponent<animtest::ColorProbe>();
	auto clip = std::make_shared<AnimationClip>("Blink", 1);
	// Active switches at its keys instead of blending: it holds true up to 0.5 s and false from
	// there on, while the colour below moves evenly between its keys.
	clip->AddCurve("Lid", ClipProperty::Active).Key(0, true).Key(0.5f, false);
	clip->AddCurve("Lid", ClipProperty::Color).Key(0, eng::Color(0, 0, 0, 1)).Key(1, eng::Color(1, 1, 1, 1));
	player->clip = clip;
	player->Play();
	Run(4); // 0.2 s
	EXPECT_TRUE(lid->ActiveSelf());
	EXPECT_NEAR(probe->color.r, 0.2f, 1e-4f);
	Run(6); // 0.5 s
	EXPECT_FALSE(lid->ActiveSelf());
	Run(12);
	EXPECT_FALSE(lid->ActiveSelf());
	// The lid has been inactive since 0.5 s, so this also shows that curves still reach components
	// on an inactive object.
	EXPECT_FLOAT_EQ(probe->color.g, 1.f);
}

// Woken by the clip's active curve, replaces the clip it was woken by and samples at once.
class Waker : public eng::Component {
	ENG_COMPONENT(Waker, eng::Component)
public:
	ClipPlayer *player = nullptr;
	int wakes = 0;
	void OnEnable() override
	{
		// The component is first enabled when it is added, before the test has set the player.
		// That call must not count as a wake.
		if(!player)
			return;
		++wakes;
		// The same name replaces the clip whose pose is being applied right now, and Sample then
		// enters the player again from inside that pass. The player must therefore keep the old
		// clip alive until the pass is over. The new clip has no Active curve, so it cannot wake
		// this component again.
		player->AddClip(Hold("Blink", 9), "Blink");
		player->Sample();
	}
};
void Waker::Describe(eng::TypeBuilder<Waker> &) {}
ENG_DEFINE_COMPONENT(Waker)

TEST_F(ClipPlayerTest, ComponentWokenByThePoseMayChangeThePlayerMeanwhile)
{
	auto *waker = lid->AddComponent<Waker>();
	// Set inactive before the player is handed over, so the Active curve causes a real change from
	// off to on and OnEnable runs.
	lid->SetActive(false);
	waker->player = player;
	{
		auto clip = std::make_shared<AnimationClip>("Blink", 1, ClipWrap::Loop);
		clip->AddCurve("Lid", ClipProperty::Active).Key(0, true);
		clip->AddCurve("Lid", ClipProperty::LocalScale).Key(0, glm::vec3(4));
		player->AddClip(clip, "Blink");
	} // the player holds the only reference: replacing it frees it
	player->Play("Blink");
	Run(2);
	EXPECT_EQ(waker->wakes, 1);
	EXPECT_TRUE(lid->ActiveSelf()); // the first clip's pose was written before the swap
	EXPECT_FLOAT_EQ(X(), 9.f);
	EXPECT_TRUE(player->IsPlaying("Blink"));
}

TEST_F(ClipPlayerTest, MissingPathAndMissingColorTargetAreLoggedOnce)
{
	eng::LogCapture capture;
	auto clip = std::make_shared<AnimationClip>("Broken", 1, ClipWrap::Loop);
	clip->AddCurve("Nobody/Here", ClipProperty::LocalScale).Key(0, glm::vec3(2));
	clip->AddCurve("Lid", ClipProperty::Color).Key(0, eng::Color(1, 0, 0, 1));
	clip->AddCurve("Lid", ClipProperty::LocalScale).Key(0, glm::vec3(3));
	player->clip = clip;
	player->Play();
	// The faulty curves are met in each of these 30 frames, so a count of 1 shows that a problem
	// is reported once and not per frame.
	Run(30);
	EXPECT_EQ(capture.Count("no object at path \"Nobody/Here\""), 1);
	EXPECT_EQ(capture.Count("has no component that takes an animated colour"), 1);
	EXPECT_FLOAT_EQ(lid->LocalScale().x, 3.f); // the good curve still plays
}

TEST_F(ClipPlayerTest, UnknownStateIsReportedAndChangesNothing)
{
	eng::LogCapture capture;
	player->clip = Slide("Open", 4, ClipWrap::Loop);
	player->Play();
	Run(2);
	player->Play("Nope");
	player->CrossFade("Nope");
	EXPECT_EQ(player->GetState("Nope"), nullptr);
	// One report each from Play, CrossFade and GetState. The first two must look up the name
	// before they stop anything, or "Open" would no longer be playing.
	EXPECT_EQ(capture.Count("unknown state \"Nope\""), 3);
	EXPECT_TRUE(player->IsPlaying("Open"));
	EXPECT_FALSE(player->IsPlaying("Nope"));
	Run(2);
	EXPECT_NEAR(X(), 1.f, 1e-4f);
}

TEST_F(ClipPlayerTest, AddingTheSameClipKeepsItPlayingAnotherReplacesAndRewinds)
{
	auto open = Slide("Open", 4, ClipWrap::Loop);
	player->AddClip(open, "Open");
	player->Play("Open");
	Run(4);
	player->AddClip(open, "Open");
	// Four frames of 0.05 s; adding the identical clip again leaves the time alone.
	EXPECT_NEAR(player->GetState("Open")->time, 0.2f, 1e-5f);
	player->AddClip(Hold("Other", 7), "Open");
	EXPECT_EQ(player->GetState("Open")->time, 0.f);
	// Nothing calls Play after the swap, so reaching 7 means the replaced state is still playing.
	Run(1);
	EXPECT_FLOAT_EQ(X(), 7.f);
}

// Playing on enable needs both the flag and a default clip; the flag without a clip leaves the
// player idle.
struct AutoCase {
	bool playAutomatically;
	bool hasClip;
	bool expectPlaying;
};

void PrintTo(const AutoCase &c, std::ostream *os)
{
	*os << (c.playAutomatically ? "automatic" : "manual") << (c.hasClip ? " with a clip" : " without a clip");
}

class ClipPlayerAuto : public ::testing::TestWithParam<AutoCase> {};

TEST_P(ClipPlayerAuto, PlaysTheDefaultClipOnEnableWhenAsked)
{
	const AutoCase &c = GetParam();
	eng::World world;
	eng::SceneObject &o = world.CreateObject("Tile");
	world.CreateObject("Lid", &o);
	// Kept inactive while the fields are set, so the enable that matters comes with
	// SetActive(true) below and sees the final values.
	o.SetActive(false);
	auto *p = o.AddComponent<ClipPlayer>();
	p->playAutomatically = c.playAutomatically;
	if(c.hasClip)
		p->clip = Slide("Select", 1, ClipWrap::Loop);
	o.SetActive(true);
	EXPECT_EQ(p->IsPlaying(), c.expectPlaying);
}

INSTANTIATE_TEST_SUITE_P(Table, ClipPlayerAuto,
	::testing::Values(AutoCase{true, true, true}, AutoCase{false, true, false}, AutoCase{true, false, false}));

TEST_F(ClipPlayerTest, DisabledPlayerAndInactiveObjectDoNotAdvance)
{
	player->clip = Slide("Open", 10, ClipWrap::Loop);
	player->Play();
	Run(4);
	player->SetEnabled(false);
	Run(4);
	// Still 4 × 0.05 = 0.2 s. Disabling pauses the state without stopping or rewinding it, so the
	// last four frames carry on to 0.4 s.
	EXPECT_NEAR(player->GetState("Open")->time, 0.2f, 1e-5f);
	player->SetEnabled(true);
	root->SetActive(false);
	Run(4);
	EXPECT_NEAR(player->GetState("Open")->time, 0.2f, 1e-5f);
	root->SetActive(true);
	Run(4);
	EXPECT_NEAR(player->GetState("Open")->time, 0.4f, 1e-5f);
	EXPECT_NEAR(X(), 2.f, 1e-4f);
}

TEST_F(ClipPlayerTest, PlayersStepInTheOrderTheyWereEnabled)
{
	// Both drive the lid; the one stepped last decides the pose.
	auto *lidPlayer = lid->AddComponent<ClipPlayer>();
	lidPlayer->playAutomatically = false;
	auto own = std::make_shared<AnimationClip>("Own", 1, ClipWrap::Loop);
	// An empty path names the player's own object, so this curve and the parent's "Lid" curve
	// write the same position.
	own->AddCurve("", ClipProperty::LocalPosition).Key(0, glm::vec3(2, 0, 0));
	lidPlayer->clip = own;
	lidPlayer->Play();
	player->clip = Hold("Parent", 1);
	player->Play();
	Run(1);
	EXPECT_FLOAT_EQ(X(), 2.f);
	// Disabling takes the player out of the step order and enabling puts it back at the end. Its
	// state keeps playing throughout, so no new Play is needed.
	player->SetEnabled(false);
	player->SetEnabled(true); // now enabled after the lid's player
	Run(1);
	EXPECT_FLOAT_EQ(X(), 1.f);
	ASSERT_NE(world.FindSystem<eng::AnimationSystem>(), nullptr);
	EXPECT_EQ(world.FindSystem<eng::AnimationSystem>()->Count(), 2u);
	world.Destroy(*lid);
	// The lid's player leaves the system as soon as its object is destroyed, with no world step in
	// between.
	EXPECT_EQ(world.FindSystem<eng::AnimationSystem>()->Count(), 1u);
}

TEST(ClipPlayerClones, CloneOfATemplatePlaysItsOwnObjectsAndTheTemplateNever)
{
	eng::World world;
	eng::SceneObject &tile = world.CreateObject("Tile");
	eng::SceneObject &tileLid = world.CreateObject("Lid", &tile);
	auto *p = tile.AddComponent<ClipPlayer>();
	p->clip = Slide("Select", 2, ClipWrap::Loop);
	world.MakeTemplate(tile);
	eng::SceneObject &clone = world.Instantiate(tile);
	auto *cp = clone.GetComponent<ClipPlayer>();
	ASSERT_NE(cp, nullptr);
	// The clone shares the clip with its template, while play state and target objects are its
	// own.
	EXPECT_EQ(cp->clip, p->clip);
	EXPECT_TRUE(cp->playAutomatically);
	EXPECT_TRUE(cp->IsPlaying("Select"));
	EXPECT_FALSE(p->IsPlaying());
	for(int i = 0; i < 10; ++i)
		world.Step(0.05f);
	// Ten frames give 0.5 s and x = 2.5 on the clone's lid; the path is resolved below the clone,
	// so the template's lid stays at 0.
	EXPECT_NEAR(clone.FindChild("Lid")->LocalPosition().x, 2.5f, 1e-4f);
	EXPECT_EQ(tileLid.LocalPosition().x, 0.f);
}

// --- events ---

class ClipEvents : public ClipPlayerTest {
protected:
	void SetUp() override
	{
		// Runs first because it creates the root and the lid that the probes are added to.
		ClipPlayerTest::SetUp();
		probe = root->AddComponent<animtest::EventProbe>();
		childProbe = lid->AddComponent<animtest::EventProbe>();
	}
	animtest::EventProbe *probe = nullptr;
	animtest::EventProbe *childProbe = nullptr;
};

struct EventCase {
	ClipWrap wrap;
	int frames; // of 0.05 s
	std::vector<std::string> expected;
};

void PrintTo(const EventCase &c, std::ostream *os)
{
	// Indexed by the numeric value of the wrap mode, so the order here must match that of the
	// enum.
	static const char *names[] = {"once", "loop", "clampForever"};
	*os << names[static_cast<int>(c.wrap)] << " for " << c.frames << " frames";
}

class ClipEventTiming : public ClipEvents, public ::testing::WithParamInterface<EventCase> {};

TEST_P(ClipEventTiming, EventsFireAsTimeCrossesThem)
{
	const EventCase &c = GetParam();
	auto clip = Slide("Blink", 1, c.wrap);
	// Added out of time order on purpose; the expected lists are in time order.
	clip->AddEvent(1, "Note", "end");
	clip->AddEvent(0, "Note", "start");
	clip->AddEvent(0.52f, "Bump"); // off the frame grid: 0.05 s frames reach it in the 11th
	player->clip = clip;
	player->Play();
	// Time goes from 0.50 to 0.55 s in the 11th frame, which is when "Bump" fires. In a loop it
	// comes round again at 1.52 s, inside the 31st frame.
	Run(c.frames);
	EXPECT_EQ(probe->calls, c.expected);
	EXPECT_TRUE(childProbe->calls.empty()); // only the animated object itself is called
}

INSTANTIATE_TEST_SUITE_P(Table, ClipEventTiming,
	::testing::Values(EventCase{ClipWrap::Once, 1, {"Note:start"}}, EventCase{ClipWrap::Once, 10, {"Note:start"}},
		EventCase{ClipWrap::Once, 11, {"Note:start", "Bump"}},
		EventCase{ClipWrap::Once, 40, {"Note:start", "Bump", "Note:end"}},
		EventCase{ClipWrap::ClampForever, 40, {"Note:start", "Bump", "Note:end"}},
		// A loop passes its end and its next start at the same moment: both fire.
		EventCase{ClipWrap::Loop, 30, {"Note:start", "Bump", "Note:end", "Note:start"}},
		EventCase{ClipWrap::Loop, 31, {"Note:start", "Bump", "Note:end", "Note:start", "Bump"}}));

TEST_F(ClipEvents, UnknownOperationIsLoggedOnce)
{
	eng::LogCapture capture;
	auto clip = Slide("Loop", 0.5f, ClipWrap::Loop);
	clip->AddEvent(0.25f, "NoSuchThing");
	clip->AddEvent(0.3f, "Bump");
	player->clip = clip;
	player->Play();
	Run(40); // four rounds
	EXPECT_EQ(capture.Count("offers the operation NoSuchThing"), 1);
	// "Bump" fires once in each 0.5 s round, so the unknown event before it does not hold back the
	// later ones.
	EXPECT_EQ(probe->calls.size(), 4u);
}

TEST_F(ClipEvents, ExceptionInAnEventIsLoggedAndTheFrameGoesOn)
{
	eng::LogCapture capture;
	auto clip = Slide("Show", 1);
	clip->AddEvent(0.1f, "Fail");
	// Shares its time with the failing event, to show that one exception does not drop the rest of
	// the queue.
	clip->AddEvent(0.1f, "Note", "after");
	player->clip = clip;
	player->Play();
	Run(20);
	EXPECT_EQ(capture.Count("Failure in a clip event of EventProbe on '/Prop'"), 1);
	EXPECT_EQ(probe->calls, std::vector<std::string>{"Note:after"});
	EXPECT_NEAR(X(), 5.f, 1e-4f); // the clip played on to its end
}

TEST_F(ClipEvents, WrongArgumentIsReported)
{
	eng::LogCapture capture;
	auto clip = Slide("Show", 1);
	clip->AddEvent(0, "Note", 12);
	player->clip = clip;
	player->Play();
	Run(2);
	EXPECT_TRUE(probe->calls.empty());
	EXPECT_EQ(capture.Count("the argument of Note is not a string"), 1);
}

TEST_F(ClipEvents, ClipEventCanPauseItsOwnState)
{
	// A scene clip that holds itself half way, until code resumes it.
	auto clip = Slide("Level-01", 1);
	clip->AddEvent(0.52f, "PauseState", "Level-01");
	player->clip = clip;
	player->Play();
	Run(20);
	AnimationState *state = player->GetState("Level-01");
	EXPECT_TRUE(player->IsPlaying("Level-01"));
	// Pausing sets the speed to 0 and leaves the state enabled, so it still counts as playing and
	// holds its pose.
	EXPECT_EQ(state->speed, 0.f);
	EXPECT_NEAR(state->time, 0.55f, 1e-4f); // paused by the frame that crossed 0.52 s
	const float held = X();
	Run(10);
	EXPECT_EQ(X(), held);
	const eng::OperationInfo *resume = ClipPlayer::StaticTypeInfo().FindOperation("ResumeState");
	ASSERT_NE(resume, nullptr);
	EXPECT_TRUE(resume->call(*player, "Level-01"));
	// From 0.55 s another full second runs past the end, so the clip finishes as usual.
	Run(20);
	EXPECT_FALSE(player->IsPlaying());
	EXPECT_FLOAT_EQ(X(), 5.f);
}

TEST(ClipPlayerOperations, ContentCanPlayStopAndCrossFade)
{
	eng::World world;
	eng::SceneObject &o = world.CreateObject("Prop");
	world.CreateObject("Lid", &o);
	auto *p = o.AddComponent<ClipPlayer>();
	p->playAutomatically = false;
	p->clip = Slide("Open", 1, ClipWrap::Loop);
	// Clips listed here can be played under their own names, without a call to AddClip.
	p->clips = {Hold("Shut", 0)};
	const eng::TypeInfo &type = ClipPlayer::StaticTypeInfo();
	for(const char *name : {"Play", "Stop", "PlayState", "CrossFadeState", "PauseState", "ResumeState"})
		ASSERT_NE(type.FindOperation(name), nullptr) << name;
	EXPECT_EQ(type.FindOperation("PauseState")->argumentType, "string");
	EXPECT_TRUE(type.FindOperation("Play")->call(*p, nullptr));
	EXPECT_TRUE(p->IsPlaying("Open"));
	EXPECT_TRUE(type.FindOperation("CrossFadeState")->call(*p, "Shut"));
	EXPECT_TRUE(p->IsPlaying("Shut"));
	EXPECT_TRUE(type.FindOperation("Stop")->call(*p, nullptr));
	EXPECT_FALSE(p->IsPlaying());
	// The result tells whether the call was accepted. A number is refused before it reaches the
	// player, so nothing starts.
	EXPECT_FALSE(type.FindOperation("PlayState")->call(*p, 3)); // not a string
	EXPECT_FALSE(p->IsPlaying());
}

} // namespace
