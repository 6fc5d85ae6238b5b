/*
 * Drives an Animator through a small state machine and checks its state, its normalized time and
 * the pose it writes. Tests on the fixture change parameters or call Play, step the world in
 * frames of 0.05 s and read back the object's x, whose range tells which clip is posing it and how
 * far along it is. The loader tests need no world: they parse a controller from JSON and check its
 * states and transitions, or the error recorded for it.
 */
#include "engine/anim/Animator.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationTestSupport.h"
#include "engine/anim/AnimatorController.h"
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
using eng::Animator;
using eng::AnimatorController;
using eng::ClipProperty;

// A clip that moves the animated object along x from `from`, one unit a second.
std::shared_ptr<AnimationClip> Ramp(const std::string &name, float length, float from)
{
	// An empty path is the animated object itself. With linear keys at both ends x equals from +
	// t, so a position read back is a clock for the clip.
	auto clip = std::make_shared<AnimationClip>(name, length);
	clip->AddCurve("", ClipProperty::LocalPosition)
		.Key(0, glm::vec3(from, 0, 0))
		.Key(length, glm::vec3(from + length, 0, 0));
	return clip;
}

// The role: Idle (looping, 1 s, x = t), Win (once, 2 s, x = 10 + t), Fail (once, 1 s, x = -5 + t).
// Declared transitions, in order: any state -> Fail when Fail; Idle -> Win when
// Win; Win -> Idle when Win is false, after Win has played through.
std::shared_ptr<AnimatorController> RoleController(float winFade = 0)
{
	auto c = std::make_shared<AnimatorController>();
	c->AddParameter("Win", false);
	c->AddParameter("Fail", false);
	// Used by no transition; its default of true shows that defaults come from the controller and
	// are not simply false.
	c->AddParameter("Wait", true);
	const int idle = c->AddState("Idle", Ramp("role_idle", 1, 0), true);
	const int win = c->AddState("Win", Ramp("role_win", 2, 10), false);
	const int fail = c->AddState("Fail", Ramp("role_fail", 1, -5), false);
	c->defaultState = idle;
	// No transition leaves Fail, so once entered it stays until Play or a new controller.
	c->AddTransition(AnimatorController::AnyState, fail, {{"Fail", true}});
	c->AddTransition(idle, win, {{"Win", true}}, std::nullopt, winFade);
	// The exit time is in normalized units: 1 means one full play, 2 s for this clip, after which
	// Win being false is enough. The transition above has no exit time and is taken on the next
	// frame.
	c->AddTransition(win, idle, {{"Win", false}}, 1.f);
	return c;
}

class AnimatorTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		role = &world.CreateObject("Role");
		animator = role->AddComponent<Animator>();
		animator->controller = RoleController();
	}
	// A frame is 0.05 s, so it adds 0.05 to the normalized time of Idle and Fail, which last 1 s,
	// and 0.025 to that of Win, which lasts 2 s.
	void Run(int frames)
	{
		for(int i = 0; i < frames; ++i)
			world.Step(0.05f);
	}
	std::string State() const { return animator->GetCurrentStateInfo().name; }
	float Normalized() const { return animator->GetCurrentStateInfo().normalizedTime; }
	float X() const { return role->LocalPosition().x; }

	eng::World world;
	eng::SceneObject *role = nullptr;
	Animator *animator = nullptr;
};

TEST_F(AnimatorTest, StartsInTheDefaultStateWithDefaultParameters)
{
	// Asked before the first frame: the machine must already stand in its default state without a
	// step.
	EXPECT_EQ(State(), "Idle");
	EXPECT_TRUE(animator->GetBool("Wait"));
	EXPECT_FALSE(animator->GetBool("Win"));
	Run(4);
	EXPECT_EQ(State(), "Idle");
	EXPECT_NEAR(Normalized(), 0.2f, 1e-5f);
	EXPECT_NEAR(X(), 0.2f, 1e-5f);
}

TEST_F(AnimatorTest, BooleanParameterTakesItsTransition)
{
	Run(2);
	animator->SetBool("Win", true);
	EXPECT_TRUE(animator->GetBool("Win"));
	EXPECT_EQ(State(), "Idle"); // transitions are taken in the animation phase
	Run(1);
	EXPECT_EQ(State(), "Win");
	// The frame that takes the transition leaves the new state at 0; its time starts to count on
	// the next one, where 0.05 s of 2 gives 0.025.
	EXPECT_EQ(Normalized(), 0.f);
	EXPECT_FLOAT_EQ(X(), 10.f);
	Run(1);
	EXPECT_NEAR(Normalized(), 0.025f, 1e-5f);
	EXPECT_NEAR(X(), 10.05f, 1e-5f);
}

struct PlayThroughCase {
	const char *state;
	int frames; // of 0.05 s
	float normalized;
	float x;
	bool loop;
};

// Test names show the case, not its bytes.
void PrintTo(const PlayThroughCase &c, std::ostream *os)
{
	*os << c.state << " for " << c.frames << " frames";
}

class AnimatorPlayThrough : public AnimatorTest, public ::testing::WithParamInterface<PlayThroughCase> {};

TEST_P(AnimatorPlayThrough, NormalizedTimeKeepsGrowingPastOne)
{
	const PlayThroughCase &c = GetParam();
	animator->SetBool("Win", std::string(c.state) == "Win"); // Win stays while it is set, Idle while it is not
	// Play enters the state at once, so the frames that follow count in full: 30 of them are 1.5
	// s.
	animator->Play(c.state);
	Run(c.frames);
	const eng::AnimatorStateInfo info = animator->GetCurrentStateInfo(0);
	EXPECT_TRUE(info.IsName(c.state));
	EXPECT_NEAR(info.normalizedTime, c.normalized, 1e-4f);
	EXPECT_EQ(info.loop, c.loop);
	EXPECT_NEAR(X(), c.x, 1e-3f);
}

// Normalized time is time over length: Win for 50 frames is 2.5 / 2 = 1.25, while x stops at 10 +
// 2. Fail holds -5 + 1 in the same way. Idle reaches 2.5 and poses at the remainder, 0.5.
INSTANTIATE_TEST_SUITE_P(Table, AnimatorPlayThrough,
	::testing::Values(PlayThroughCase{"Win", 30, 0.75f, 11.5f, false}, // 1.5 s of 2
		PlayThroughCase{"Win", 50, 1.25f, 12, false},                  // played through: the end pose holds
		PlayThroughCase{"Fail", 30, 1.5f, -4, false},
		PlayThroughCase{"Idle", 50, 2.5f, 0.5f, true})); // a loop wraps its pose, not its normalized time

TEST_F(AnimatorTest, OwnTransitionsComeBeforeAnyStateOnes)
{
	// The any-state transition to Fail is declared first, yet Idle's own one wins.
	animator->SetBool("Win", true);
	animator->SetBool("Fail", true);
	std::vector<std::string> states;
	for(int i = 0; i < 3; ++i)
	{
		Run(1);
		states.push_back(State());
	}
	// One transition a frame. Frame 1 takes Idle's own to Win; on frame 2 Win's own is blocked
	// because Win is still true, so the any-state one leads to Fail, which then stays.
	EXPECT_EQ(states, (std::vector<std::string>{"Win", "Fail", "Fail"}));
}

TEST_F(AnimatorTest, AnyStateTransitionDoesNotReenterItsTarget)
{
	animator->SetBool("Fail", true);
	Run(1);
	ASSERT_EQ(State(), "Fail");
	// Fail is still set, so the any-state condition holds on each of these frames; entering again
	// would put the time back to 0 instead of letting it reach 1.5.
	Run(30);
	EXPECT_EQ(State(), "Fail");
	EXPECT_NEAR(Normalized(), 1.5f, 1e-4f);
	EXPECT_NEAR(X(), -4.f, 1e-4f);
}

TEST_F(AnimatorTest, ExitTimeWaitsForTheStateToPlayThrough)
{
	animator->SetBool("Win", true);
	Run(1);
	ASSERT_EQ(State(), "Win");
	animator->SetBool("Win", false);
	Run(39); // 1.95 s of 2
	EXPECT_EQ(State(), "Win");
	// The 40th frame brings the time to about 2 s; the second one covers rounding in the summed
	// steps, which could leave it just short.
	Run(2);
	EXPECT_EQ(State(), "Idle");
}

TEST_F(AnimatorTest, UnknownParameterChangesNothingAndLogsNothing)
{
	eng::LogCapture capture;
	Run(2);
	animator->SetBool("Nope", true);
	EXPECT_FALSE(animator->GetBool("Nope"));
	EXPECT_FALSE(animator->GetBool("Win"));
	EXPECT_FALSE(animator->GetBool("Fail"));
	EXPECT_TRUE(animator->GetBool("Wait"));
	Run(4);
	EXPECT_EQ(State(), "Idle");
	EXPECT_NEAR(Normalized(), 0.3f, 1e-5f);
	EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(AnimatorTest, DisabledAnimatorIsFrozenAndResumesWhenEnabled)
{
	Run(4);
	animator->SetEnabled(false);
	animator->SetBool("Win", true); // kept, but not acted on
	Run(10);
	EXPECT_EQ(State(), "Idle");
	EXPECT_NEAR(Normalized(), 0.2f, 1e-5f);
	EXPECT_NEAR(X(), 0.2f, 1e-5f);
	role->SetLocalPosition(glm::vec3(7, 0, 0)); // nothing writes the pose while frozen
	Run(2);
	EXPECT_EQ(X(), 7.f);
	animator->SetEnabled(true);
	Run(1);
	EXPECT_EQ(State(), "Win");
}

TEST_F(AnimatorTest, TransitionDurationCrossFadesThePoses)
{
	animator->controller = RoleController(0.2f);
	Run(4); // Idle at 0.2 s
	animator->SetBool("Win", true);
	Run(1); // Idle advances to 0.25 s, then Win starts with no weight yet
	EXPECT_EQ(State(), "Win");
	EXPECT_TRUE(animator->IsInTransition());
	EXPECT_NEAR(X(), 0.25f, 1e-4f);
	Run(2); // Idle at 0.35 s weighs 0.5, Win at 0.1 s weighs 0.5
	// Two frames into a 0.2 s fade each pose has half the weight, and both clips keep running:
	// 0.175 + 5.05 = 5.225. The state reported is the target from the first frame of the fade.
	EXPECT_NEAR(X(), 0.5f * 0.35f + 0.5f * 10.1f, 1e-3f);
	Run(2);
	EXPECT_FALSE(animator->IsInTransition());
	EXPECT_NEAR(X(), 10.2f, 1e-3f);
}

TEST_F(AnimatorTest, PlayJumpsToAStateAndUnknownStatesAreReported)
{
	eng::LogCapture capture;
	Run(3);
	// Takes effect within the call, with no frame in between; an unknown name leaves the state
	// alone and logs.
	animator->Play("Fail");
	EXPECT_EQ(State(), "Fail");
	EXPECT_EQ(Normalized(), 0.f);
	animator->Play("Nope");
	EXPECT_EQ(State(), "Fail");
	EXPECT_EQ(capture.Count("Play of an unknown state \"Nope\""), 1);
	animator->GetCurrentStateInfo(1);
	EXPECT_EQ(capture.Count("only layer 0 exists"), 1);
}

TEST_F(AnimatorTest, ChangingTheControllerStartsAgain)
{
	animator->SetBool("Fail", true);
	Run(3);
	ASSERT_EQ(State(), "Fail");
	animator->controller = RoleController();
	// Read before a frame has run: the new controller, though built alike, already brings its own
	// defaults, so the earlier true is gone. With Fail false again, the next frame stays in Idle.
	EXPECT_FALSE(animator->GetBool("Fail"));
	Run(1);
	EXPECT_EQ(State(), "Idle");
}

TEST_F(AnimatorTest, ContentOperationsSetParameters)
{
	const eng::TypeInfo &type = Animator::StaticTypeInfo();
	ASSERT_NE(type.FindOperation("SetTrue"), nullptr);
	ASSERT_NE(type.FindOperation("SetFalse"), nullptr);
	// Called by name with a text argument: SetTrue and SetFalse get a parameter's name, Play a
	// state's.
	EXPECT_TRUE(type.FindOperation("SetTrue")->call(*animator, "Win"));
	EXPECT_TRUE(animator->GetBool("Win"));
	EXPECT_TRUE(type.FindOperation("SetFalse")->call(*animator, "Wait"));
	EXPECT_FALSE(animator->GetBool("Wait"));
	EXPECT_TRUE(type.FindOperation("Play")->call(*animator, "Fail"));
	EXPECT_EQ(State(), "Fail");
}

TEST_F(AnimatorTest, ClipEventOfAStateCanDriveTheMachine)
{
	// The idle clip raises "Win" on its own object half way through.
	auto c = RoleController();
	auto idle = std::make_shared<AnimationClip>(*c->states[0].clip);
	// 0.52 lies between frame 10 at 0.50 s and frame 11 at 0.55 s, clear of both, so rounding
	// cannot move the event to another frame.
	idle->AddEvent(0.52f, "SetTrue", "Win");
	c->states[0].clip = idle;
	animator->controller = c;
	Run(10);
	EXPECT_EQ(State(), "Idle");
	Run(1); // crosses 0.52 s: the event sets Win after this frame's transitions
	EXPECT_TRUE(animator->GetBool("Win"));
	EXPECT_EQ(State(), "Idle");
	Run(1);
	EXPECT_EQ(State(), "Win");
}

TEST(AnimatorStates, StateWithoutAClipLastsASecond)
{
	eng::World world;
	eng::SceneObject &o = world.CreateObject("Role");
	auto *a = o.AddComponent<Animator>();
	auto c = std::make_shared<AnimatorController>();
	// Without a clip the state counts as 1 s long, so 10 frames at speed 2 give 0.5 * 2 / 1 = 1.
	// There is no curve to apply, so the position is untouched.
	c->AddState("Empty", nullptr, false, 2.f);
	a->controller = c;
	for(int i = 0; i < 10; ++i)
		world.Step(0.05f);
	EXPECT_FLOAT_EQ(a->GetCurrentStateInfo().length, 1.f);
	EXPECT_NEAR(a->GetCurrentStateInfo().normalizedTime, 1.f, 1e-5f); // speed 2
	EXPECT_EQ(o.LocalPosition(), glm::vec3(0));
}

TEST(AnimatorStates, WithoutAControllerNothingHappens)
{
	eng::LogCapture capture;
	eng::World world;
	eng::SceneObject &o = world.CreateObject("Role");
	auto *a = o.AddComponent<Animator>();
	a->SetBool("Win", true);
	world.Step(0.1f);
	EXPECT_FALSE(a->GetBool("Win"));
	EXPECT_EQ(a->GetCurrentStateInfo().name, "");
	EXPECT_TRUE(capture.Lines().empty());
}

// --- the controller loader ---

TEST(AnimatorLoader, ReadsAWellFormedController)
{
	animtest::RecordingContext ctx;
	ctx.assets["clips/role_idle.json"] = Ramp("role_idle", 1, 0);
	ctx.assets["clips/role_win.json"] = Ramp("role_win", 2, 10);
	// Win is listed first and Idle is the default, so defaultState must come out as 1: a loader
	// that ignored the name and kept 0 would be caught. The transitions name states too and are
	// stored as indices, Idle to Win as 1 to 0.
	auto c = AnimatorController::FromJson(eng::Json::parse(R"({
		"parameters": {"Win": false, "Wait": true},
		"defaultState": "Idle",
		"states": [
			{"name": "Win", "clip": "clips/role_win.json", "speed": 1.5},
			{"name": "Idle", "clip": "clips/role_idle.json", "loop": true}
		],
		"transitions": [
			{"from": "Idle", "to": "Win", "conditions": {"Win": true}, "duration": 0.25},
			{"anyState": true, "to": "Idle", "conditions": {"Win": false, "Wait": true}, "exitTime": 1.0}
		]
	})"),
		ctx);
	ASSERT_TRUE(c) << ctx.All();
	EXPECT_TRUE(ctx.errors.empty()) << ctx.All();
	ASSERT_EQ(c->states.size(), 2u);
	EXPECT_EQ(c->defaultState, 1);
	EXPECT_EQ(c->states[0].clip, ctx.assets["clips/role_win.json"]);
	EXPECT_FALSE(c->states[0].loop);
	EXPECT_FLOAT_EQ(c->states[0].speed, 1.5f);
	EXPECT_TRUE(c->states[1].loop);
	ASSERT_EQ(c->parameters.size(), 2u);
	EXPECT_TRUE(c->parameters[c->FindParameter("Wait")].defaultValue);
	ASSERT_EQ(c->transitions.size(), 2u);
	EXPECT_EQ(c->transitions[0].from, 1);
	EXPECT_EQ(c->transitions[0].to, 0);
	EXPECT_FLOAT_EQ(c->transitions[0].duration, 0.25f);
	EXPECT_FALSE(c->transitions[0].exitTime);
	EXPECT_EQ(c->transitions[1].from, AnimatorController::AnyState);
	EXPECT_EQ(c->transitions[1].conditions.size(), 2u);
	ASSERT_TRUE(c->transitions[1].exitTime);
	EXPECT_FLOAT_EQ(*c->transitions[1].exitTime, 1.f);
}

struct ControllerCase {
	const char *json;
	const char *pointer;
	const char *expected;
};

void PrintTo(const ControllerCase &c, std::ostream *os)
{
	*os << "error at \"" << c.pointer << "\"";
}

class AnimatorLoaderErrors : public ::testing::TestWithParam<ControllerCase> {};

TEST_P(AnimatorLoaderErrors, NameTheJsonPointerAndRefuseTheController)
{
	const ControllerCase &c = GetParam();
	animtest::RecordingContext ctx;
	auto controller = AnimatorController::FromJson(eng::Json::parse(c.json), ctx);
	EXPECT_FALSE(controller);
	EXPECT_TRUE(ctx.Has(c.pointer, c.expected)) << "errors: " << ctx.All();
}

// Members without their braces: a row adds the braces and can put more members before or after.
// Win is the one declared parameter, A and B the known states.
#define AB R"("parameters": {"Win": false}, "states": [{"name": "A"}, {"name": "B"}])"
// A missing key is reported at the object that lacks it, a bad one at its own place. The context
// of these rows holds no assets, so the clip error is raised by RecordingContext itself. A
// transition needs something to wait for, so empty conditions without an exitTime are refused just
// like absent ones, and one that has anyState may not have a from as well.
INSTANTIATE_TEST_SUITE_P(Table, AnimatorLoaderErrors,
	::testing::Values(ControllerCase{"[]", "", "an animator object"}, ControllerCase{"{}", "", "\"states\""},
		ControllerCase{R"({"states": []})", "/states", "at least one state"},
		ControllerCase{R"({"states": [{"name": "A"}], "layers": 2})", "/layers", "unknown key"},
		ControllerCase{R"({"states": [{"loop": true}]})", "/states/0", "\"name\""},
		ControllerCase{R"({"states": [{"name": "A"}, {"name": "A"}]})", "/states/1/name", "/states/0 already defines"},
		ControllerCase{R"({"states": [{"name": "A", "clip": "clips/none.json"}]})", "/states/0/clip", "a known asset"},
		ControllerCase{R"({"states": [{"name": "A", "loop": "yes"}]})", "/states/0/loop", "a boolean"},
		ControllerCase{R"({"states": [{"name": "A", "speed": "fast"}]})", "/states/0/speed", "a number"},
		ControllerCase{R"({"parameters": {"Win": 1}, "states": [{"name": "A"}]})", "/parameters/Win", "true or false"},
		ControllerCase{R"({"parameters": ["Win"], "states": [{"name": "A"}]})", "/parameters", "an object"},
		ControllerCase{R"({"defaultState": "C", )" AB "}", "/defaultState", "the name of a state (A, B)"},
		ControllerCase{"{" AB R"(, "transitions": {}})", "/transitions", "an array"},
		ControllerCase{"{" AB R"(, "transitions": [{"to": "A", "conditions": {"Win": true}}]})", "/transitions/0",
			"\"from\""},
		ControllerCase{"{" AB
					   R"(, "transitions": [{"anyState": true, "from": "A", "to": "B", "conditions": {"Win": true}}]})",
			"/transitions/0/from", "no \"from\""},
		ControllerCase{"{" AB R"(, "transitions": [{"from": "A", "to": "C", "conditions": {"Win": true}}]})",
			"/transitions/0/to", "the name of a state (A, B), found \"C\""},
		ControllerCase{"{" AB R"(, "transitions": [{"from": "A", "to": "B", "conditions": {"Lose": true}}]})",
			"/transitions/0/conditions/Lose", "a declared parameter (Win)"},
		ControllerCase{"{" AB R"(, "transitions": [{"from": "A", "to": "B", "conditions": {"Win": "yes"}}]})",
			"/transitions/0/conditions/Win", "true or false"},
		ControllerCase{"{" AB R"(, "transitions": [{"from": "A", "to": "B"}]})", "/transitions/0",
			"\"conditions\" or an \"exitTime\""},
		ControllerCase{"{" AB R"(, "transitions": [{"from": "A", "to": "B", "conditions": {}}]})", "/transitions/0",
			"\"conditions\" or an \"exitTime\""},
		ControllerCase{"{" AB R"(, "transitions": [{"from": "A", "to": "B", "exitTime": 1, "duration": -1}]})",
			"/transitions/0/duration", "0 seconds or more"},
		ControllerCase{"{" AB R"(, "transitions": [{"from": "A", "to": "B", "exitTime": 1, "fade": 1}]})",
			"/transitions/0/fade", "unknown key"}));
#undef AB

} // namespace
