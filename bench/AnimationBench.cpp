// Frame cost of the animation phase: a board's worth of tile clip players
// (scale and rotation curves, each tile in its own loop) plus a role animator.
#include "engine/AnimationClip.h"
#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "engine/ClipPlayer.h"
#include "engine/SceneObject.h"
#include "engine/World.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

std::shared_ptr<eng::AnimationClip> TileClip()
{
	auto clip = std::make_shared<eng::AnimationClip>("Select", 1, eng::ClipWrap::Loop);
	clip->AddCurve("Icon", eng::ClipProperty::LocalScale)
		.Key(0, glm::vec3(1))
		.Key(0.5f, glm::vec3(1.2f))
		.Key(1, glm::vec3(1));
	clip->AddCurve("Icon", eng::ClipProperty::LocalRotation, eng::ClipInterpolation::Smooth)
		.Key(0, glm::vec3(0, 0, -10))
		.Key(0.5f, glm::vec3(0, 0, 10))
		.Key(1, glm::vec3(0, 0, -10));
	return clip;
}

void BM_AnimationFrame(benchmark::State &state)
{
	eng::World world;
	auto clip = TileClip();
	for(int i = 0; i < state.range(0); ++i)
	{
		eng::SceneObject &tile = world.CreateObject("Item - " + std::to_string(i));
		world.CreateObject("Icon", &tile);
		auto *player = tile.AddComponent<eng::ClipPlayer>();
		player->clip = clip;
		player->Play();
		player->GetState("Select")->time = 0.01f * static_cast<float>(i);
	}
	auto controller = std::make_shared<eng::AnimatorController>();
	controller->AddParameter("Win");
	const int idle = controller->AddState("Idle", clip, true);
	const int win = controller->AddState("Win", clip, false);
	controller->AddTransition(idle, win, {{"Win", true}}, std::nullopt, 0.2f);
	controller->AddTransition(win, idle, {{"Win", false}}, 1.f, 0.2f);
	eng::SceneObject &role = world.CreateObject("Role");
	world.CreateObject("Icon", &role);
	role.AddComponent<eng::Animator>()->controller = controller;
	for(auto _ : state)
		world.Step(1 / 60.f);
	state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AnimationFrame)->Arg(36)->Arg(360);

} // namespace

BENCHMARK_MAIN();
