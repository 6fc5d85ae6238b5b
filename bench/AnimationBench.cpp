// Animation benchmark: the frame cost of the animation phase in a board-like
// scene, and its heap allocations per frame (counted by FrameBench.cpp's
// replaced operator new). See bench/README.md.
#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/core/ColorTarget.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

// Builds one world of looping clip players and a state-driven animator, steps it at a fixed 1/60
// s, and reports the time and the heap allocations per step. BuildScene wires everything up; from
// then on the director's OnFrame feeds the animator's parameter, while clip curves and events act
// on the scene's objects and components. AnimationFrame runs three stretches on that same world,
// in order: warm-up, timed loop, counted loop. The allocation counter is read around the last
// stretch only, so scene set-up stays out of the figure.
uint64_t BenchAllocationCount(); // bench/FrameBench.cpp

namespace {

constexpr float frameTime = 1.f / 60.f;
// 1200 / 60 = 20 s of game time: five rounds of the 4 s level clip and about ten changes of "Win".
constexpr int warmUpFrames = 1200;
constexpr int countedFrames = 600;
// Tile names split the index with i / 6 and i % 6, so 36 gives a 6 by 6 board; change them
// together.
constexpr int tiles = 36;

// Takes the level clip's colour and the tiles' clip events.
class BenchTarget : public eng::Component, public eng::ColorTarget {
	ENG_COMPONENT(BenchTarget, eng::Component)
public:
	eng::Color color;
	int beats = 0;
	eng::Color AnimatedColor() const override { return color; }
	void SetAnimatedColor(const eng::Color &c) override { color = c; }
	void Beat() { ++beats; }
};
void BenchTarget::Describe(eng::TypeBuilder<BenchTarget> &t)
{
	// Must be the same string that TileClip passes to AddEvent.
	t.Operation("Beat", &BenchTarget::Beat);
}
ENG_DEFINE_COMPONENT(BenchTarget)

// Flips the role's "Win" parameter every two seconds, so transitions and cross-fades keep happening.
class BenchDirector : public eng::Component {
	ENG_COMPONENT(BenchDirector, eng::Component)
public:
	// Not owned. BuildScene sets it before the first Step, and OnFrame uses it without a null
	// check.
	eng::Animator *role = nullptr;
	void OnFrame() override;
};
void BenchDirector::Describe(eng::TypeBuilder<BenchDirector> &) {}
ENG_DEFINE_COMPONENT(BenchDirector)

void BenchDirector::OnFrame()
{
	// The cast drops the fraction before the parity test: at 3 s, 3 / 2 gives 1, so true; at 5 s,
	// 5 / 2 gives 2, so false.
	role->SetBool("Win", static_cast<int>(GetWorld().Time() / 2) % 2 == 1);
}

// A tile's selection clip: the icon pulses and rocks; a beat event every round.
std::shared_ptr<eng::AnimationClip> TileClip()
{
	auto clip = std::make_shared<eng::AnimationClip>("Select", 1, eng::ClipWrap::Loop);
	// In both curves the last key repeats the first, so the loop does not jump when the clip
	// starts over.
	clip->AddCurve("Icon", eng::ClipProperty::LocalScale)
		.Key(0, glm::vec3(1))
		.Key(0.5f, glm::vec3(1.2f))
		.Key(1, glm::vec3(1));
	clip->AddCurve("Icon", eng::ClipProperty::LocalRotation, eng::ClipInterpolation::Smooth)
		.Key(0, glm::vec3(0, 0, -10))
		.Key(0.5f, glm::vec3(0, 0, 10))
		.Key(1, glm::vec3(0, 0, -10));
	clip->AddEvent(0.5f, "Beat");
	return clip;
}

// Board, level scene clip and role animator, as a level shows them.
void BuildScene(eng::World &world)
{
	// One clip is shared by all the tiles; what differs per tile is the time held in its player's
	// state.
	auto tileClip = TileClip();
	eng::SceneObject &board = world.CreateObject("Board");
	for(int i = 0; i < tiles; ++i)
	{
		eng::SceneObject &tile =
			world.CreateObject("Item - " + std::to_string(i / 6) + "X" + std::to_string(i % 6), &board);
		world.CreateObject("Icon", &tile);
		tile.AddComponent<BenchTarget>();
		auto *player = tile.AddComponent<eng::ClipPlayer>();
		player->clip = tileClip; // set after the player was enabled: play it here
		player->Play();
		// The last tile starts at 0.027 * 35 = 0.945 s, still inside the 1 s clip, so the beats
		// spread over many frames instead of landing on one. The lookup uses the clip's name and
		// its result is used unchecked, so "Select" must match TileClip.
		player->GetState("Select")->time = 0.027f * static_cast<float>(i); // out of step with each other
	}

	auto sceneClip = std::make_shared<eng::AnimationClip>("Level-01", 4, eng::ClipWrap::Loop);
	sceneClip->AddCurve("Sky", eng::ClipProperty::Color)
		.Key(0, eng::Color(0.4f, 0.6f, 1.f))
		.Key(2, eng::Color(1.f, 0.6f, 0.4f))
		.Key(4, eng::Color(0.4f, 0.6f, 1.f));
	// With keys at 0 and 3 s in a 4 s loop, the lamp is switched both off and on again in each
	// round, which puts activation changes into the measured frames.
	sceneClip->AddCurve("Props/Lamp", eng::ClipProperty::Active).Key(0, true).Key(3, false);
	eng::SceneObject &level = world.CreateObject("Level");
	world.CreateObject("Sky", &level).AddComponent<BenchTarget>();
	world.CreateObject("Lamp", &world.CreateObject("Props", &level));
	auto *levelPlayer = level.AddComponent<eng::ClipPlayer>();
	levelPlayer->clip = sceneClip;
	levelPlayer->Play();

	auto controller = std::make_shared<eng::AnimatorController>();
	controller->AddParameter("Win");
	auto idle = std::make_shared<eng::AnimationClip>("role_idle", 1.5f, eng::ClipWrap::Loop);
	idle->AddCurve("Body", eng::ClipProperty::LocalPosition)
		.Key(0, glm::vec3(0))
		.Key(0.75f, glm::vec3(0, 0.1f, 0))
		.Key(1.5f, glm::vec3(0));
	auto win = std::make_shared<eng::AnimationClip>("role_win", 1);
	win->AddCurve("Body", eng::ClipProperty::LocalRotation).Key(0, glm::vec3(0)).Key(1, glm::vec3(0, 360, 0));
	const int idleState = controller->AddState("Idle", idle, true);
	const int winState = controller->AddState("Win", win, false);
	// The two conditions are opposites, so each flip by the director satisfies one transition and
	// rules out the other.
	controller->AddTransition(idleState, winState, {{"Win", true}}, std::nullopt, 0.25f);
	controller->AddTransition(winState, idleState, {{"Win", false}}, 1.f, 0.25f);
	eng::SceneObject &role = world.CreateObject("Role", &level);
	world.CreateObject("Body", &role);
	auto *animator = role.AddComponent<eng::Animator>();
	animator->controller = controller;
	level.AddComponent<BenchDirector>()->role = animator;
}

void AnimationFrame(benchmark::State &state)
{
	eng::World world;
	BuildScene(world);
	for(int i = 0; i < warmUpFrames; ++i)
		world.Step(frameTime);
	for(auto _ : state)
		world.Step(frameTime);

	const uint64_t before = BenchAllocationCount();
	for(int i = 0; i < countedFrames; ++i)
		world.Step(frameTime);
	// The difference is taken before any counter is stored, since adding an entry to
	// state.counters can itself allocate.
	const double allocations = static_cast<double>(BenchAllocationCount() - before);
	state.counters["allocs/frame"] = allocations / countedFrames;
	// BuildScene adds 37 ClipPlayer components, one per tile and one for the level, all with
	// looping clips. A lower figure would mean that some had stopped and the timing covered less
	// work.
	state.counters["playing"] = 0;
	for(eng::ClipPlayer *player : world.FindComponents<eng::ClipPlayer>())
		state.counters["playing"] += player->IsPlaying() ? 1 : 0;
}
BENCHMARK(AnimationFrame)->Unit(benchmark::kMicrosecond);

} // namespace
