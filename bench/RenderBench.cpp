// Costs of the CPU render work: stepping particle emitters and baking a
// skinned mesh.
#include "engine/core/World.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/render/SkinnedMeshRenderer.h"

#include <benchmark/benchmark.h>
#include <glm/gtc/matrix_transform.hpp>

namespace {

// A board's worth of collection effects, all playing with full pools.
void BM_ParticleFrame(benchmark::State &state)
{
	eng::World world;
	const int emitters = static_cast<int>(state.range(0));
	for(int i = 0; i < emitters; ++i)
	{
		auto *e = world.CreateObject("Effect").AddComponent<eng::ParticleEmitter>();
		e->maxParticles = 100;
		// 1000 per second over the 0.1 s step below makes 100 particles, exactly maxParticles.
		e->emissionRate = 1000;
		// 1000 s is 60,000 timed steps, so the pools stay full instead of draining through expiry.
		e->startLifetime = 1000;
		e->gravity = {0, -9.8f, 0};
		e->Stop();
		e->Play();
	}
	world.Step(0.1f); // fills every pool
	for(auto _ : state)
		world.Step(1 / 60.f);
	// Items are particles: 50 emitters count as 5000 per iteration.
	state.SetItemsProcessed(state.iterations() * emitters * 100);
}
BENCHMARK(BM_ParticleFrame)->Arg(1)->Arg(50);

void BM_BakeMesh(benchmark::State &state)
{
	eng::World world;
	eng::SceneObject &role = world.CreateObject("Role");
	eng::SceneObject &b0 = world.CreateObject("B0", &role);
	eng::SceneObject &b1 = world.CreateObject("B1", &role);
	b1.SetLocalPosition({0, 0.5f, 0});
	auto mesh = eng::Mesh::MakeSphere(static_cast<int>(state.range(0)), static_cast<int>(state.range(0)) / 2);
	// The second matrix is the inverse of B1's rest offset, so at rest each bone leaves the
	// vertices where they are.
	mesh->bindPoses = {glm::mat4(1.f), glm::inverse(glm::translate(glm::mat4(1.f), {0, 0.5f, 0}))};
	for(const glm::vec3 &v : mesh->vertices)
	{
		eng::BoneWeight w;
		w.bone = {0, 1, 0, 0};
		// The two weights sum to 1 at any height: y = 0.25 gives 0.25 to B0 and 0.75 to B1.
		w.weight = {0.5f - v.y, 0.5f + v.y, 0, 0};
		mesh->weights.push_back(w);
	}
	auto *r = role.AddComponent<eng::SkinnedMeshRenderer>();
	r->sharedMesh = mesh;
	r->bones = {&b0, &b1};
	// Turned only after the bind poses were fixed, so the bake has a real bend to compute.
	b1.SetLocalRotation(glm::angleAxis(0.3f, glm::vec3(0, 0, 1)));
	// Kept outside the loop so that its buffers can be reused between bakes.
	eng::Mesh out;
	for(auto _ : state)
	{
		r->BakeMesh(out);
		benchmark::DoNotOptimize(out.vertices.data());
	}
	state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(mesh->vertices.size()));
}
BENCHMARK(BM_BakeMesh)->Arg(24)->Arg(96);

} // namespace
