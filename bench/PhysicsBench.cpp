// Physics benchmark: what the physics system's queries and steps cost in a
// scene of the game's size, and how many heap allocations each makes once
// the scene has settled (there should be none).
//
// The scene: a board of 36 tiles (box colliders on layer "Item"), 10 mesh
// colliders (a 200-triangle grid each), 4 sphere colliders, and 4 balls
// with rigid bodies resting on a floor box: 55 colliders in all.
//
//   BoardRaycast     one ray against "Item" through a tile, as a drag does
//   PaintSweep       a ray against the default layers, then a sphere sweep
//                    from its hit point, as a splat painter does
//   PhysicsFrame     a frame with one physics step of the resting scene
//   MovingFrame      the same, while every tile is moved and rescaled by code
//
// Allocations: FrameBench.cpp's count of operator new, plus Bullet's own
// allocations (which go through btAlignedAlloc, not operator new), counted
// through Bullet's allocator hook. The counter is allocs/frame, so that the
// cases join FrameBench's ratio table; for the two query cases one "frame"
// is one query (a drag frame casts one ray, a paint stroke one sweep).
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

#include <LinearMath/btAlignedAllocator.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>

uint64_t BenchAllocationCount(); // bench/FrameBench.cpp

namespace {

std::atomic<uint64_t> bulletAllocations{0};

void *CountedBulletAlloc(size_t size)
{
	bulletAllocations.fetch_add(1, std::memory_order_relaxed);
	return std::malloc(size);
}

void BulletFree(void *p)
{
	std::free(p);
}

// Installed before main; Bullet's default hook is malloc and free as well,
// so blocks taken before and after it are freed alike.
const bool bulletCounting = [] {
	btAlignedAllocSetCustom(&CountedBulletAlloc, &BulletFree);
	return true;
}();

uint64_t Allocations()
{
	return BenchAllocationCount() + bulletAllocations.load();
}

struct Scene {
	eng::World world;
	eng::PhysicsSystem &physics = world.System<eng::PhysicsSystem>();
	std::vector<eng::SceneObject *> tiles;
	uint32_t itemMask = 0;

	Scene()
	{
		itemMask = physics.LayerMask({"Item"});
		eng::SceneObject &board = world.CreateObject("Board");
		for(int row = 0; row < 6; ++row)
			for(int column = 0; column < 6; ++column)
			{
				eng::SceneObject &tile = world.CreateObject("Item", &board);
				tile.SetLayer(world.LayerIndex("Item"));
				tile.SetPosition({column * 1.1f - 3, row * 1.1f - 3, 10});
				tile.SetLocalScale(glm::vec3(0.8f));
				tile.AddComponent<eng::BoxCollider>();
				tiles.push_back(&tile);
			}
		auto grid = std::make_shared<eng::Mesh>();
		for(int y = 0; y <= 10; ++y)
			for(int x = 0; x <= 10; ++x)
			{
				grid->vertices.push_back({x * 0.1f - 0.5f, y * 0.1f - 0.5f, 0});
				grid->uv2.push_back({x * 0.1f, y * 0.1f});
			}
		for(uint32_t y = 0; y < 10; ++y)
			for(uint32_t x = 0; x < 10; ++x)
			{
				const uint32_t i = y * 11 + x;
				grid->Triangles().insert(grid->Triangles().end(), {i, i + 1, i + 12, i, i + 12, i + 11});
			}
		for(int i = 0; i < 10; ++i)
		{
			eng::SceneObject &target = world.CreateObject("Target");
			target.SetPosition({i * 1.5f - 7, 5, 20});
			target.SetLocalScale(glm::vec3(1.4f));
			target.AddComponent<eng::MeshCollider>()->SetMesh(grid);
		}
		for(int i = 0; i < 4; ++i)
		{
			eng::SceneObject &prop = world.CreateObject("Prop");
			prop.SetPosition({i * 2.f - 3, 8, 15});
			prop.AddComponent<eng::SphereCollider>();
		}
		eng::SceneObject &floor = world.CreateObject("Floor");
		floor.SetPosition({0, -10.5f, 10});
		floor.AddComponent<eng::BoxCollider>()->size = {20, 1, 20};
		for(int i = 0; i < 4; ++i)
		{
			eng::SceneObject &ball = world.CreateObject("Ball");
			ball.SetPosition({i * 2.f - 3, -9.5f, 10});
			ball.AddComponent<eng::SphereCollider>();
			ball.AddComponent<eng::Rigidbody>();
		}
		// Settle: the balls come to rest, every working list reaches its size.
		for(int i = 0; i < 600; ++i)
		{
			world.Step(1 / 60.f);
			Raycast();
			Sweep();
		}
	}

	void Raycast() { benchmark::DoNotOptimize(physics.Raycast({0.3f, 0.3f, 0}, {0, 0, 1}, 100.f, itemMask)); }
	void Sweep()
	{
		auto hit = physics.Raycast({-1.6f, 5.1f, 0}, {0, 0, 1}, 10000.f);
		if(hit)
			physics.SphereCastAll(hit->point, 0.5f, {0, 0, 1}, eng::PhysicsSystem::Infinity,
				eng::PhysicsSystem::DefaultRaycastLayers, hits);
		benchmark::DoNotOptimize(hits.data());
	}
	std::vector<eng::RaycastHit> hits;
};

template <class F>
void Measure(benchmark::State &state, F &&op)
{
	for(auto _ : state)
		op();
	// Allocations of a further run of the same operation, outside the timing.
	const uint64_t before = Allocations();
	const int runs = 600;
	for(int i = 0; i < runs; ++i)
		op();
	state.counters["allocs/frame"] = static_cast<double>(Allocations() - before) / runs;
}

void BoardRaycast(benchmark::State &state)
{
	Scene scene;
	Measure(state, [&] { scene.Raycast(); });
}
BENCHMARK(BoardRaycast)->Unit(benchmark::kMicrosecond);

void PaintSweep(benchmark::State &state)
{
	Scene scene;
	if(!scene.physics.Raycast({-1.6f, 5.1f, 0}, {0, 0, 1}))
		state.SkipWithError("the paint ray misses the targets");
	Measure(state, [&] { scene.Sweep(); });
	state.counters["hits"] = static_cast<double>(scene.hits.size());
}
BENCHMARK(PaintSweep)->Unit(benchmark::kMicrosecond);

void PhysicsFrame(benchmark::State &state)
{
	Scene scene;
	Measure(state, [&] { scene.world.Step(1 / 60.f); });
}
BENCHMARK(PhysicsFrame)->Unit(benchmark::kMicrosecond);

void MovingFrame(benchmark::State &state)
{
	Scene scene;
	int frame = 0;
	Measure(state, [&] {
		++frame;
		for(eng::SceneObject *tile : scene.tiles)
		{
			tile->SetLocalScale(glm::vec3(0.8f + 0.1f * static_cast<float>(frame % 3)));
			tile->SetLocalPosition(tile->LocalPosition() + glm::vec3(0, 0, frame % 2 ? 0.01f : -0.01f));
		}
		scene.world.Step(1 / 60.f);
		scene.Raycast();
	});
}
BENCHMARK(MovingFrame)->Unit(benchmark::kMicrosecond);

} // namespace
