// Paint benchmarks: what compositing splats costs on the OpenGL device
// (Mesa's software renderer without a GPU), each beside its floor, printed
// at the end as ratios. See bench/README.md.
//
//   BlitFloor256      one blit of the splat atlas over a 256² paint texture
//                     through the plain copy pass: the floor
//   Batch10On256      one batch of 10 splats stamped and composited on a 256² target
//   AllSplatsOn1024   100 splats composited with PaintAllSplats on a 1024²
//                     target (ten batches); counter splats/s
//   PickNothingNew    a channel pick with no paint since the last pick (no read-back)
//   PickAfterPaint    a channel pick after new paint (the 256² read-back)
//   PaintEveryFrame   a frame of a world in which a splat is stamped every
//                     frame; counter allocs/frame (must be 0)
// Work ends with glFinish, so the software renderer's work is inside the time,
// and times (and the splats/s rate) are wall-clock times.
#include "app/Registration.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/RegisterRender.h"
#include "engine/core/World.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "paint/PaintTarget.h"
#include "paint/SplatAtlas.h"
#include "platform/sdl/GlRenderDevice.h"
#include "platform/sdl/SdlWindow.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<uint64_t> allocationCount{0};
void *Allocate(std::size_t size)
{
	allocationCount.fetch_add(1, std::memory_order_relaxed);
	return std::malloc(size ? size : 1);
}
} // namespace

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
void *operator new(std::size_t size, std::align_val_t align)
{
	allocationCount.fetch_add(1, std::memory_order_relaxed);
	const std::size_t a = static_cast<std::size_t>(align);
	if(void *p = std::aligned_alloc(a, (size + a - 1) / a * a))
		return p;
	throw std::bad_alloc();
}
void operator delete(void *p, std::align_val_t) noexcept
{
	std::free(p);
}
void operator delete(void *p, std::size_t, std::align_val_t) noexcept
{
	std::free(p);
}
void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
	return Allocate(size);
}
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept
{
	return Allocate(size);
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

namespace {

// One offscreen GL window, device, content and world for all cases.
struct Rig {
	Rig()
	{
		RegisterAllTypes();
		sdl::WindowOptions options;
		options.size = {64, 64};
		options.vsync = false;
		options.hidden = true;
		window = std::make_unique<sdl::SdlWindow>(options);
		device = std::make_unique<sdl::GlRenderDevice>(window->Dialect());
		content = std::make_unique<eng::ContentLibrary>(WL_SOURCE_DIR "/content");
		atlas = wl::MakeSplatAtlas();
	}
	// A fresh world with one 2 × 2 quad target of the given side, set up.
	wl::PaintTarget &Target(int side)
	{
		world = std::make_unique<eng::World>();
		world->SetContent(content.get());
		world->SetRenderDevice(device.get());
		eng::SceneObject &o = world->CreateObject("Quad");
		o.SetLocalScale(glm::vec3(2.f, 2.f, 1.f));
		auto mesh = eng::Mesh::MakeQuad();
		o.AddComponent<eng::MeshFilter>()->mesh = mesh;
		auto material = std::make_shared<eng::Material>();
		material->shader = eng::FindShader(*content, "Wishlink/PaintLit");
		o.AddComponent<eng::MeshRenderer>()->sharedMaterials = {material};
		o.AddComponent<eng::MeshCollider>()->SetMesh(mesh);
		auto *t = o.AddComponent<wl::PaintTarget>();
		t->paintTextureSize = static_cast<wl::TextureSize>(side);
		t->SetupOnStart = true;
		world->Step(1.f / 60.f);
		glFinish();
		return *t;
	}
	wl::Brush Brush() const
	{
		wl::Brush b;
		b.splatTexture = atlas;
		b.splatsX = b.splatsY = wl::SplatAtlasCells;
		b.splatScale = 0.4f;
		return b;
	}
	std::unique_ptr<sdl::SdlWindow> window;
	std::unique_ptr<sdl::GlRenderDevice> device;
	std::unique_ptr<eng::ContentLibrary> content;
	std::unique_ptr<eng::World> world;
	std::shared_ptr<eng::Texture> atlas;
};

std::unique_ptr<Rig> rig;

// Made on first use, destroyed at the end of main while the GL driver still runs.
Rig &TheRig()
{
	if(!rig)
		rig = std::make_unique<Rig>();
	return *rig;
}

void Stamp(wl::PaintTarget &t, wl::Brush &brush, int n, eng::Random &random)
{
	for(int i = 0; i < n; ++i)
		wl::PaintTarget::PaintObject(&t, glm::vec3(random.Range(-0.9f, 0.9f), random.Range(-0.9f, 0.9f), 0.f),
			glm::vec3(0, 0, -1), brush);
}

void BlitFloor256(benchmark::State &state)
{
	Rig &r = TheRig();
	wl::PaintTarget &t = r.Target(256);
	for(auto _ : state)
	{
		r.device->Blit(r.atlas.get(), *t.splatTexAlt, t.paintBlitMaterial.get(), 1);
		glFinish();
	}
}
BENCHMARK(BlitFloor256)->Unit(benchmark::kMicrosecond)->UseRealTime();

void Batch10On256(benchmark::State &state)
{
	Rig &r = TheRig();
	wl::PaintTarget &t = r.Target(256);
	wl::Brush brush = r.Brush();
	for(auto _ : state)
	{
		Stamp(t, brush, 10, r.world->GetRandom());
		t.PaintSplats();
		glFinish();
	}
}
BENCHMARK(Batch10On256)->Unit(benchmark::kMicrosecond)->UseRealTime();

void AllSplatsOn1024(benchmark::State &state)
{
	Rig &r = TheRig();
	wl::PaintTarget &t = r.Target(1024);
	t.PaintAllSplats = true;
	wl::Brush brush = r.Brush();
	for(auto _ : state)
	{
		Stamp(t, brush, 100, r.world->GetRandom());
		while(!t.m_Splats.empty())
			t.PaintSplats();
		glFinish();
	}
	state.counters["splats/s"] =
		benchmark::Counter(100.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(AllSplatsOn1024)->Unit(benchmark::kMillisecond)->UseRealTime();

const eng::Ray PickRay{glm::vec3(0.1f, 0.2f, -5.f), glm::vec3(0, 0, 1)};

void PickNothingNew(benchmark::State &state)
{
	Rig &r = TheRig();
	wl::PaintTarget &t = r.Target(256);
	wl::Brush brush = r.Brush();
	Stamp(t, brush, 10, r.world->GetRandom());
	t.PaintSplats();
	wl::PaintTarget::RayChannel(*r.world, PickRay);
	int channel = 0;
	for(auto _ : state)
		benchmark::DoNotOptimize(channel += wl::PaintTarget::RayChannel(*r.world, PickRay));
}
BENCHMARK(PickNothingNew)->Unit(benchmark::kMicrosecond)->UseRealTime();

void PickAfterPaint(benchmark::State &state)
{
	Rig &r = TheRig();
	wl::PaintTarget &t = r.Target(256);
	int channel = 0;
	for(auto _ : state)
	{
		t.bPickDirty = true; // as a batch leaves it
		benchmark::DoNotOptimize(channel += wl::PaintTarget::RayChannel(*r.world, PickRay));
	}
}
BENCHMARK(PickAfterPaint)->Unit(benchmark::kMicrosecond)->UseRealTime();

void PaintEveryFrame(benchmark::State &state)
{
	Rig &r = TheRig();
	wl::PaintTarget &t = r.Target(256);
	wl::Brush brush = r.Brush();
	for(int i = 0; i < 120; ++i) // the lists reach their working size
	{
		Stamp(t, brush, 1, r.world->GetRandom());
		r.world->Step(1.f / 60.f);
	}
	glFinish();
	const uint64_t before = allocationCount.load();
	for(auto _ : state)
	{
		Stamp(t, brush, 1, r.world->GetRandom());
		r.world->Step(1.f / 60.f);
		glFinish();
	}
	state.counters["allocs/frame"] =
		static_cast<double>(allocationCount.load() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(PaintEveryFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

class RatioReporter : public benchmark::ConsoleReporter {
public:
	void ReportRuns(const std::vector<Run> &runs) override
	{
		ConsoleReporter::ReportRuns(runs);
		for(const Run &run : runs)
			if(!run.error_occurred && (run.run_type != Run::RT_Aggregate || run.aggregate_name == "median"))
				times[run.run_name.function_name] = run.GetAdjustedRealTime();
	}
	void Finalize() override
	{
		std::printf("\nBeside the floors:\n");
		Ratio("a batch of 10 splats on 256² vs a plain 256² blit", "Batch10On256", "BlitFloor256");
		Ratio("a pick after new paint vs a pick with none", "PickAfterPaint", "PickNothingNew");
	}

private:
	void Ratio(const char *what, const std::string &name, const std::string &floor)
	{
		auto a = times.find(name), b = times.find(floor);
		if(a == times.end() || b == times.end() || b->second <= 0)
			std::printf("  %-52s (not measured)\n", what);
		else
			std::printf("  %-52s %8.2f x\n", what, a->second / b->second);
	}
	std::map<std::string, double> times;
};

} // namespace

int main(int argc, char **argv)
{
	setenv("SDL_VIDEODRIVER", "offscreen", 0);
	benchmark::Initialize(&argc, argv);
	if(benchmark::ReportUnrecognizedArguments(argc, argv))
		return 1;
	RatioReporter reporter;
	benchmark::RunSpecifiedBenchmarks(&reporter);
	benchmark::Shutdown();
	rig.reset();
	return 0;
}
