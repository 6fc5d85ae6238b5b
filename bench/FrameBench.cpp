// Frame benchmark: the cost of one World::Step for a board-like scene (and
// the same with the game's screen layer over it), side by side with an empty
// world's frame, and the heap allocations per
// frame (counted by the replaced global operator new below). A frame in
// steady state should allocate nothing. See bench/README.md.
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Sequence.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RaycastFilter.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <vector>

// --- allocation counting ------------------------------------------------------
// Every form of operator new counts once; the matching deletes need no count.
// The replacements pair malloc with free, which g++ cannot see once they are
// inlined into each other, so it warns of a mismatch that is not there.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<uint64_t> allocationCount{0};
std::atomic<uint64_t> allocatedBytes{0};

void *Allocate(std::size_t size)
{
	allocationCount.fetch_add(1, std::memory_order_relaxed);
	allocatedBytes.fetch_add(size, std::memory_order_relaxed);
	return std::malloc(size ? size : 1);
}

void *AllocateAligned(std::size_t size, std::align_val_t align)
{
	allocationCount.fetch_add(1, std::memory_order_relaxed);
	allocatedBytes.fetch_add(size, std::memory_order_relaxed);
	const std::size_t a = static_cast<std::size_t>(align);
	return std::aligned_alloc(a, (size + a - 1) / a * a);
}
} // namespace

// The heap allocations counted so far, for the benchmarks of other files.
uint64_t BenchAllocationCount()
{
	return allocationCount.load();
}

void *operator new(std::size_t size)
{
	if(void *p = Allocate(size))
		return p;
	throw std::bad_alloc();
}
void *operator new[](std::size_t size)
{
	if(void *p = Allocate(size))
		return p;
	throw std::bad_alloc();
}
void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
	return Allocate(size);
}
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept
{
	return Allocate(size);
}
void *operator new(std::size_t size, std::align_val_t align)
{
	if(void *p = AllocateAligned(size, align))
		return p;
	throw std::bad_alloc();
}
void *operator new[](std::size_t size, std::align_val_t align)
{
	if(void *p = AllocateAligned(size, align))
		return p;
	throw std::bad_alloc();
}
void *operator new(std::size_t size, std::align_val_t align, const std::nothrow_t &) noexcept
{
	return AllocateAligned(size, align);
}
void *operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t &) noexcept
{
	return AllocateAligned(size, align);
}
void operator delete(void *p) noexcept
{
	std::free(p);
}
void operator delete[](void *p) noexcept
{
	std::free(p);
}
void operator delete(void *p, std::size_t) noexcept
{
	std::free(p);
}
void operator delete[](void *p, std::size_t) noexcept
{
	std::free(p);
}
void operator delete(void *p, const std::nothrow_t &) noexcept
{
	std::free(p);
}
void operator delete[](void *p, const std::nothrow_t &) noexcept
{
	std::free(p);
}
void operator delete(void *p, std::align_val_t) noexcept
{
	std::free(p);
}
void operator delete[](void *p, std::align_val_t) noexcept
{
	std::free(p);
}
void operator delete(void *p, std::size_t, std::align_val_t) noexcept
{
	std::free(p);
}
void operator delete[](void *p, std::size_t, std::align_val_t) noexcept
{
	std::free(p);
}
void operator delete(void *p, std::align_val_t, const std::nothrow_t &) noexcept
{
	std::free(p);
}
void operator delete[](void *p, std::align_val_t, const std::nothrow_t &) noexcept
{
	std::free(p);
}

namespace {

constexpr float frameTime = 1.f / 60.f;
// Frames run before measuring, so every list and pool has reached its size (20 s of game time).
constexpr int warmUpFrames = 1200;
// Frames whose allocations are counted (10 s of game time: every tween and sequence goes round many times).
constexpr int countedFrames = 600;

// --- the scene ------------------------------------------------------------------

// A tile-like component: a little arithmetic and a transform change every
// frame, an endless pulse tween that restarts itself from its completion, and
// an endless timed sequence that waits on seconds, a condition and a frame.
class BenchTile : public eng::Component {
	ENG_COMPONENT(BenchTile, eng::Component)
public:
	float period = 0.5f;
	int beats = 0;
	int flashes = 0;
	float wobble = 0;

	void OnFirstFrame() override;
	void OnFrame() override;

private:
	void Pulse();
	eng::Sequence Blink();
	bool grown = false;
};

void BenchTile::Describe(eng::TypeBuilder<BenchTile> &t)
{
	t.Field("period", &BenchTile::period);
}
ENG_DEFINE_COMPONENT(BenchTile)

void BenchTile::OnFirstFrame()
{
	Pulse();
	StartSequence(Blink());
}

void BenchTile::OnFrame()
{
	++beats;
	const glm::vec3 p = Object().Position();
	wobble = std::sin(static_cast<float>(GetWorld().Time()) * 3.f + p.x) * 0.05f;
	Object().SetLocalRotation(glm::angleAxis(wobble, glm::vec3(0, 0, 1)));
}

void BenchTile::Pulse()
{
	grown = !grown;
	GetWorld().GetTweens().Scale(Object(), glm::vec3(grown ? 1.08f : 1.f), period, [this] { Pulse(); });
}

eng::Sequence BenchTile::Blink()
{
	for(;;)
	{
		co_await eng::WaitSeconds{period * 0.5f};
		co_await eng::WaitUntil{[this] { return beats % 3 == 0; }};
		++flashes;
		co_await eng::NextFrame{};
	}
}

// The board: reads the pointer every frame and looks for the tile under it.
class BenchBoard : public eng::Component {
	ENG_COMPONENT(BenchBoard, eng::Component)
public:
	int hits = 0;
	void OnFrame() override;
};

void BenchBoard::Describe(eng::TypeBuilder<BenchBoard> &) {}
ENG_DEFINE_COMPONENT(BenchBoard)

void BenchBoard::OnFrame()
{
	const glm::vec2 pointer = GetWorld().GetInput().PointerPosition();
	for(eng::SceneObject *tile : Object().Children())
	{
		const glm::vec3 p = tile->Position();
		if(glm::abs(p.x * 100.f - pointer.x) < 50.f && glm::abs(p.y * 100.f - pointer.y) < 50.f)
			++hits;
	}
}

// A pooled effect, made once and kept hidden until it is needed.
class BenchEffect : public eng::Component {
	ENG_COMPONENT(BenchEffect, eng::Component)
public:
	int shown = 0;
	void OnFirstFrame() override { ++shown; }
};

void BenchEffect::Describe(eng::TypeBuilder<BenchEffect> &) {}
ENG_DEFINE_COMPONENT(BenchEffect)

constexpr int boardSize = 6;
constexpr int effectPool = 12;

void BuildBoard(eng::World &world)
{
	eng::SceneObject &board = world.CreateObject("Board");
	board.AddComponent<BenchBoard>();
	for(int row = 0; row < boardSize; ++row)
		for(int column = 0; column < boardSize; ++column)
		{
			const std::string name = "Item - " + std::to_string(row) + "X" + std::to_string(column);
			eng::SceneObject &tile = world.CreateObject(name, &board);
			tile.SetLocalPosition({column - 2.5f, 2.5f - row, 0.f});
			// Different periods spread the tween completions over many frames.
			tile.AddComponent<BenchTile>()->period = 0.3f + 0.02f * static_cast<float>(row * boardSize + column);
		}
	eng::SceneObject &effects = world.CreateObject("Effects");
	for(int i = 0; i < effectPool; ++i)
	{
		eng::SceneObject &effect = world.CreateObject("Effect", &effects);
		effect.AddComponent<BenchEffect>();
		effect.SetActive(false);
	}
}

// --- the HUD ----------------------------------------------------------------------

// A plain UI quad.
class BenchPanel : public eng::Graphic {
	ENG_COMPONENT(BenchPanel, eng::Graphic)
};

void BenchPanel::Describe(eng::TypeBuilder<BenchPanel> &) {}
ENG_DEFINE_COMPONENT(BenchPanel)

// A hard-guide-like touch filter: the overlay catches every touch outside its target.
class BenchSpotlight : public eng::Component, public eng::RaycastFilter {
	ENG_COMPONENT(BenchSpotlight, eng::Component)
public:
	eng::Ref<eng::RectTransform> target;
	bool IsRaycastLocationValid(glm::vec2 screenPoint, eng::Camera *eventCamera) override;
};

void BenchSpotlight::Describe(eng::TypeBuilder<BenchSpotlight> &) {}
ENG_DEFINE_COMPONENT(BenchSpotlight)

bool BenchSpotlight::IsRaycastLocationValid(glm::vec2 screenPoint, eng::Camera *eventCamera)
{
	return !eng::RectTransform::RectangleContainsScreenPoint(*target, screenPoint, eventCamera);
}

// Asks, as the board does every frame, whether the pointer is over the UI.
class BenchTouchGate : public eng::Component {
	ENG_COMPONENT(BenchTouchGate, eng::Component)
public:
	int blocked = 0;
	void OnFrame() override;
};

void BenchTouchGate::Describe(eng::TypeBuilder<BenchTouchGate> &) {}
ENG_DEFINE_COMPONENT(BenchTouchGate)

void BenchTouchGate::OnFrame()
{
	if(GetWorld().GetInput().PointerHeld() && eng::UISystem::IsPointerOverUI(GetWorld()))
		++blocked;
}

eng::RectTransform &AddPanel(eng::World &world, const std::string &name, eng::SceneObject &parent, glm::vec2 anchor,
	glm::vec2 at, glm::vec2 size)
{
	eng::SceneObject &o = world.CreateObject(name, &parent);
	auto *rect = o.AddComponent<eng::RectTransform>();
	rect->anchorMin = rect->anchorMax = anchor;
	rect->sizeDelta = size;
	rect->SetAnchoredPosition(at);
	o.AddComponent<BenchPanel>();
	return *rect;
}

// The game's screen layer on a UI camera: three counters with icon and text,
// the demand bubble, a start button, a hidden win menu, and the tutorial's
// full-screen overlay with its touch filter over the top.
void BuildHud(eng::World &world)
{
	world.SetScreenSize({1080, 2340});
	eng::SceneObject &view = world.CreateObject("UiCamera");
	view.SetPosition({0, 0, -10});
	auto *camera = view.AddComponent<eng::Camera>();
	camera->orthographic = true;
	camera->orthographicSize = 9.6f;
	eng::SceneObject &root = world.CreateObject("Canvas");
	auto *canvas = root.AddComponent<eng::Canvas>();
	canvas->camera = camera;
	canvas->planeDistance = 10.f;
	for(int slot = 0; slot < 3; ++slot)
	{
		eng::RectTransform &counter =
			AddPanel(world, "Counter", root, {0.5f, 1.f}, {static_cast<float>(slot - 1) * 300.f, -120.f}, {260, 120});
		AddPanel(world, "Icon", counter.Object(), {0.f, 0.5f}, {60, 0}, {90, 90});
		AddPanel(world, "Text", counter.Object(), {1.f, 0.5f}, {-70, 0}, {120, 80});
	}
	eng::RectTransform &bubble = AddPanel(world, "DemandBubble", root, {0.5f, 0.5f}, {0, 600}, {400, 250});
	AddPanel(world, "DemandImage", bubble.Object(), {0.5f, 0.5f}, {0, 10}, {150, 150});
	AddPanel(world, "StartButton", root, {0.5f, 0.f}, {0, 200}, {500, 160});
	eng::RectTransform &menu = AddPanel(world, "WinMenu", root, {0.5f, 0.5f}, {0, 0}, {900, 1200});
	AddPanel(world, "NextButton", menu.Object(), {0.5f, 0.f}, {0, 150}, {400, 140});
	menu.Object().SetActive(false);
	eng::RectTransform &marker = AddPanel(world, "ItemMove", root, {0.5f, 0.5f}, {-200, -300}, {150, 150});
	marker.Object().SetActive(false);

	eng::SceneObject &guide = world.CreateObject("Guide", &root);
	auto *guideRect = guide.AddComponent<eng::RectTransform>();
	guideRect->anchorMin = {0, 0};
	guideRect->anchorMax = {1, 1};
	guideRect->sizeDelta = {0, 0};
	guide.AddComponent<BenchSpotlight>()->target = &marker;
	eng::RectTransform &overlay = AddPanel(world, "Overlay", guide, {0, 0}, {0, 0}, {0, 0});
	overlay.anchorMax = {1, 1};
	world.CreateObject("TouchGate").AddComponent<BenchTouchGate>();
	// A finger held on the board, inside the spotlight: the UI lets it through.
	world.GetInput().QueuePointerDown({340, 870});
}

// Times frames of a world in steady state, then counts the heap allocations
// of a further run of frames (outside the timed loop, so nothing of the
// benchmark library is counted).
void MeasureFrames(benchmark::State &state, eng::World &world)
{
	for(int i = 0; i < warmUpFrames; ++i)
		world.Step(frameTime);
	for(auto _ : state)
		world.Step(frameTime);

	const uint64_t allocationsBefore = allocationCount.load();
	const uint64_t bytesBefore = allocatedBytes.load();
	for(int i = 0; i < countedFrames; ++i)
		world.Step(frameTime);
	// Both read before the counters are stored: storing one allocates.
	const double allocations = static_cast<double>(allocationCount.load() - allocationsBefore);
	const double bytes = static_cast<double>(allocatedBytes.load() - bytesBefore);
	state.counters["allocs/frame"] = allocations / countedFrames;
	state.counters["bytes/frame"] = bytes / countedFrames;
}

void EmptyWorldFrame(benchmark::State &state)
{
	eng::World world;
	MeasureFrames(state, world);
}
BENCHMARK(EmptyWorldFrame)->Unit(benchmark::kMicrosecond);

void BoardFrame(benchmark::State &state)
{
	eng::World world;
	BuildBoard(world);
	MeasureFrames(state, world);
	state.counters["tweens"] = static_cast<double>(world.GetTweens().Count());
	state.counters["sequences"] = static_cast<double>(world.SequenceCount());
}
BENCHMARK(BoardFrame)->Unit(benchmark::kMicrosecond);

void HudFrame(benchmark::State &state)
{
	eng::World world;
	BuildBoard(world);
	BuildHud(world);
	MeasureFrames(state, world);
	std::vector<eng::UIEntry> drawn;
	world.System<eng::UISystem>().DrawList(drawn);
	state.counters["graphics"] = static_cast<double>(drawn.size());
}
BENCHMARK(HudFrame)->Unit(benchmark::kMicrosecond);

// --- ratios -----------------------------------------------------------------------

// The console table, then each case's time per frame as a multiple of the
// empty world's frame, so figures from different machines can be compared.
class RatioReporter : public benchmark::ConsoleReporter {
public:
	void ReportRuns(const std::vector<Run> &runs) override;
	void Finalize() override;

private:
	struct Figures {
		double cpuTime;
		double allocations;
	};
	std::map<std::string, Figures> figures;
	std::vector<std::string> order;
};

void RatioReporter::ReportRuns(const std::vector<Run> &runs)
{
	ConsoleReporter::ReportRuns(runs);
	for(const Run &run : runs)
	{
		if(run.error_occurred)
			continue;
		// With repetitions, the median stands for the case.
		if(run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
			continue;
		const std::string name = run.run_name.function_name;
		if(!figures.count(name))
			order.push_back(name);
		auto allocations = run.counters.find("allocs/frame");
		figures[name] = {run.GetAdjustedCPUTime(), allocations == run.counters.end() ? 0.0 : allocations->second.value};
	}
}

void RatioReporter::Finalize()
{
	auto baseline = figures.find("EmptyWorldFrame");
	if(baseline == figures.end() || baseline->second.cpuTime <= 0)
		return;
	std::printf("\nTime per frame as a multiple of the empty world's frame:\n");
	for(const std::string &name : order)
	{
		const Figures &f = figures[name];
		std::printf("  %-18s %8.1f x   %8.3f allocs/frame\n", name.c_str(), f.cpuTime / baseline->second.cpuTime,
			f.allocations);
	}
}

} // namespace

int main(int argc, char **argv)
{
	benchmark::Initialize(&argc, argv);
	if(benchmark::ReportUnrecognizedArguments(argc, argv))
		return 1;
	RatioReporter reporter;
	benchmark::RunSpecifiedBenchmarks(&reporter);
	benchmark::Shutdown();
	return 0;
}
