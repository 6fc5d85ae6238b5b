// Loading speed of scene files and the state dump (the binary's main is in FrameBench.cpp).
#include "engine/content/ContentLibrary.h"
#include "engine/content/StateDump.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace {

namespace fs = std::filesystem;

// The unnamed namespace keeps this class apart from the BenchTile of FrameBench.cpp, which is
// linked into the same binary.
class BenchTile : public eng::Component {
	ENG_COMPONENT(BenchTile, eng::Component)
public:
	int row = 0;
	int col = 0;
	std::string label;
	eng::Ref<eng::SceneObject> face;
	eng::Ref<BenchTile> neighbour;
};

void BenchTile::Describe(eng::TypeBuilder<BenchTile> &t)
{
	// These names are the keys WriteScene puts under "fields"; rename both sides together.
	t.Field("row", &BenchTile::row);
	t.Field("col", &BenchTile::col);
	t.Field("label", &BenchTile::label);
	t.Field("face", &BenchTile::face);
	t.Field("neighbour", &BenchTile::neighbour);
}
ENG_DEFINE_COMPONENT(BenchTile)

// A scene of `count` tiles under one root, each with a child and two references.
fs::path WriteScene(int count)
{
	// The random suffix keeps runs from sharing a directory, which each benchmark removes when it
	// ends.
	std::random_device device;
	const fs::path root = fs::temp_directory_path() / ("wishlink-bench-" + std::to_string(device()));
	fs::create_directories(root / "scenes");
	eng::Json tiles = eng::Json::array();
	for(int i = 0; i < count; ++i)
	{
		const std::string name = "Tile" + std::to_string(i);
		// Wraps round: with 36 tiles, Tile35 points to Tile0. The others point to a tile that
		// comes later in the file, so references cannot all be resolved in reading order.
		const std::string next = "Tile" + std::to_string((i + 1) % count);
		tiles.push_back({{"name", name}, {"transform", {{"position", {i % 6, i / 6, 0}}}},
			{"components",
				{{{"type", "BenchTile"},
					{"fields",
						{{"row", i / 6}, {"col", i % 6}, {"label", name},
							{"face", {{"ref", "Board/" + name + "/Face"}}},
							{"neighbour", {{"ref", "Board/" + next}}}}}}}},
			{"children", {{{"name", "Face"}}}}});
	}
	eng::Json scene = {{"objects", {{{"name", "Board"}, {"children", tiles}}}}};
	// The temporary stream is destroyed at the end of this statement, which flushes and closes the
	// file before anything loads it.
	std::ofstream(root / "scenes/board.json") << scene.dump();
	return root;
}

void LoadScene(benchmark::State &state)
{
	// Registered before loading, because the scene file names its components by type.
	eng::TypeRegistry::Register(BenchTile::StaticTypeInfo());
	const fs::path root = WriteScene(static_cast<int>(state.range(0)));
	for(auto _ : state)
	{
		// A new library and world per iteration, so nothing either one holds carries over; their
		// construction and destruction are timed too.
		eng::ContentLibrary library(root);
		eng::World world;
		if(!library.LoadScene(world, "scenes/board.json"))
			state.SkipWithError("the scene did not load");
		benchmark::DoNotOptimize(world.Roots().size());
	}
	// Items are tiles, so the rate reads as tiles per second and the two sizes can be compared.
	state.SetItemsProcessed(state.iterations() * state.range(0));
	fs::remove_all(root);
}
BENCHMARK(LoadScene)->Arg(36)->Arg(1000)->Unit(benchmark::kMillisecond);

void DumpState(benchmark::State &state)
{
	eng::TypeRegistry::Register(BenchTile::StaticTypeInfo());
	const fs::path root = WriteScene(static_cast<int>(state.range(0)));
	eng::ContentLibrary library(root);
	eng::World world;
	library.LoadScene(world, "scenes/board.json");
	// Both the capture and its conversion to text are timed; loading happened once, above.
	for(auto _ : state)
		benchmark::DoNotOptimize(eng::StateDump::Capture(world).dump());
	state.SetItemsProcessed(state.iterations() * state.range(0));
	fs::remove_all(root);
}
BENCHMARK(DumpState)->Arg(36)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
