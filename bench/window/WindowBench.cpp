// Window benchmarks: what the SDL2 + OpenGL backend costs, each beside the
// floor (Floor.h: a bare SDL2 + OpenGL window that only clears and
// presents), printed at the end as ratios. See bench/README.md.
//
//   StartupFloor / StartupGame  a fresh process from its start to its first
//                               presented frame: the floor program, and the
//                               game's window start (types, window, GL device,
//                               content, the game scene, one frame)
//   FloorFrame                  clear and present at 1080 × 1920
//   DragFrame                   the game at 1080 × 1920 while a finger drags
//                               a chain back and forth (lines, outlines, the
//                               rubber band between tiles)
//   RefillFrame                 the game at 1080 × 1920 while collected tiles
//                               fly and the columns fall
//   ScriptedGame                the real game for 600 frames from its first:
//                               the start button, chains, refills, an
//                               outcome; every frame timed (median, 99th
//                               percentile, worst) and its allocations counted
// Frames end with glFinish, so the software renderer's work is inside them.
// Heap allocations are counted per frame by the replaced operator new.
#include "Floor.h"

#include "app/Registration.h"
#include "board/CompoundManager.h"
#include "engine/core/Settings.h"
#include "engine/ui/RectTransform.h"
#include "level/GameManager.h"
#include "platform/sdl/GlRenderDevice.h"
#include "platform/sdl/SdlRunner.h"
#include "platform/sdl/SdlWindow.h"
#include "shared/UiManager.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <new>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

// --- allocation counting ------------------------------------------------------
// Every form of operator new counts once; the matching deletes need no count.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<uint64_t> allocationCount{0};

void *Allocate(std::size_t size)
{
	allocationCount.fetch_add(1, std::memory_order_relaxed);
	return std::malloc(size ? size : 1);
}
void *AllocateAligned(std::size_t size, std::align_val_t align)
{
	allocationCount.fetch_add(1, std::memory_order_relaxed);
	const std::size_t a = static_cast<std::size_t>(align);
	return std::aligned_alloc(a, (size + a - 1) / a * a);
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

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

fs::path ContentFolder()
{
	if(const char *env = std::getenv("WL_CONTENT_DIR"); env && *env)
		return env;
	return fs::path(WL_SOURCE_DIR) / "content";
}

fs::path Self()
{
	return fs::read_symlink("/proc/self/exe");
}

// Seconds from starting a program until it writes "presented" on its standard output;
// the "phase NAME SECONDS" lines it wrote before go into `phases`, its "cpu SECONDS" line (the CPU time of all
// its threads until then) into `cpu`.
double TimeToPresented(const std::vector<std::string> &arguments, std::map<std::string, double> *phases = nullptr,
	double *cpu = nullptr)
{
	int out[2];
	if(pipe(out) != 0)
		return -1;
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
	posix_spawn_file_actions_addclose(&actions, out[0]);
	std::vector<char *> argv;
	for(const std::string &a : arguments)
		argv.push_back(const_cast<char *>(a.c_str()));
	argv.push_back(nullptr);
	const Clock::time_point start = Clock::now();
	pid_t child = 0;
	const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
	posix_spawn_file_actions_destroy(&actions);
	close(out[1]);
	double seconds = -1;
	std::string text;
	char buffer[256];
	ssize_t n = 0;
	while(spawned == 0 && (n = read(out[0], buffer, sizeof buffer)) > 0)
	{
		text.append(buffer, static_cast<size_t>(n));
		if(text.find("presented\n") != std::string::npos)
		{
			seconds = std::chrono::duration<double>(Clock::now() - start).count();
			break;
		}
	}
	for(size_t at = 0; phases && (at = text.find("phase ", at)) != std::string::npos;)
	{
		const size_t name = at + 6, space = text.find(' ', name), end = text.find('\n', name);
		if(space == std::string::npos || end == std::string::npos || space > end)
			break;
		(*phases)[text.substr(name, space - name)] += std::atof(text.substr(space + 1, end - space - 1).c_str());
		at = end;
	}
	if(const size_t at = text.find("cpu "); cpu && at != std::string::npos)
		*cpu += std::atof(text.c_str() + at + 4);
	close(out[0]);
	int status = 0;
	if(spawned == 0)
		waitpid(child, &status, 0);
	return seconds;
}

// The game's window start in a child process (see StartupGame).
// It writes the seconds of each phase ("phase NAME SECONDS") before "presented".
int StartupChild()
{
	Clock::time_point mark = Clock::now();
	std::string phases;
	const auto phase = [&](const char *name) {
		const Clock::time_point now = Clock::now();
		phases += std::string("phase ") + name + " " +
			std::to_string(std::chrono::duration<double>(now - mark).count()) + "\n";
		mark = now;
	};
	RegisterAllTypes();
	phase("types");
	const fs::path folder = fs::temp_directory_path() / ("wishlink-bench-start-" + std::to_string(getpid()));
	sdl::SdlRunOptions options;
	options.content = ContentFolder();
	options.settingsFolder = folder;
	options.paced = false;
	options.vsync = false;
	options.sound = false;
	{
		sdl::SdlRunner runner(options);
		phase("window");
		if(!runner.IsOpen() || !runner.LoadScene("scenes/game.json"))
			return 1;
		phase("scene");
		runner.Frame(false);
		glFinish();
		phase("frame");
		runner.Window().Present();
		glFinish();
		phase("present");
		std::printf("%scpu %.6f\npresented\n", phases.c_str(), floorbench::ProcessSeconds());
		std::fflush(stdout);
	}
	fs::remove_all(folder);
	return 0;
}

void StartupFloor(benchmark::State &state)
{
	double cpu = 0;
	for(auto _ : state)
	{
		const double s = TimeToPresented({WL_FLOOR_PROGRAM}, nullptr, &cpu);
		if(s < 0)
		{
			state.SkipWithError("the floor program did not present a frame");
			return;
		}
		state.SetIterationTime(s);
	}
	state.counters["cpu_ms"] = cpu * 1000.0 / static_cast<double>(state.iterations());
}
BENCHMARK(StartupFloor)->UseManualTime()->Unit(benchmark::kMillisecond);

// Counters: milliseconds of each phase in the child, from its main (the process's own start before main is not
// in them): types registered, window and GL device opened, content read and the scene loaded, the first frame
// stepped and drawn, presented; cpu_ms, the CPU time of all the child's threads until it presented (so are
// the floor's).
void StartupGame(benchmark::State &state)
{
	std::map<std::string, double> phases;
	double cpu = 0;
	for(auto _ : state)
	{
		const double s = TimeToPresented({Self().string(), "--startup-child"}, &phases, &cpu);
		if(s < 0)
		{
			state.SkipWithError("the game did not present a frame");
			return;
		}
		state.SetIterationTime(s);
	}
	int n = 0;
	for(const char *name : {"types", "window", "scene", "frame", "present"})
		state.counters[std::to_string(++n) + "." + name + "_ms"] =
			phases[name] * 1000.0 / static_cast<double>(state.iterations());
	state.counters["cpu_ms"] = cpu * 1000.0 / static_cast<double>(state.iterations());
}
BENCHMARK(StartupGame)->UseManualTime()->Unit(benchmark::kMillisecond);

void FloorFrame(benchmark::State &state)
{
	floorbench::FloorWindow floor;
	if(!floor.Open(1080, 1920, true))
	{
		state.SkipWithError("no window");
		return;
	}
	for(int i = 0; i < 30; ++i)
		floor.Frame();
	const uint64_t before = allocationCount.load();
	for(auto _ : state)
		floor.Frame();
	state.counters["allocs/frame"] =
		static_cast<double>(allocationCount.load() - before) / static_cast<double>(state.iterations());
	floor.Close();
}
BENCHMARK(FloorFrame)->UseRealTime()->Unit(benchmark::kMillisecond);

// The game at 1080 × 1920, played before (no tutorial), with its first stage started.
// Every pointer event goes through Down / Move / Up, which note it with the frame it applies before, so a run can
// be written as an input script (docs/scripts.md) and replayed by the app.
class Game {
public:
	static constexpr uint64_t Seed = 1;

	explicit Game(bool start = true, uint64_t seed = Seed)
		: folder(fs::temp_directory_path() / ("wishlink-bench-" + std::to_string(getpid())))
	{
		RegisterAllTypes();
		fs::create_directories(folder);
		eng::Settings::OpenFile(folder / "settings.json").SetInt("FirstPlay", 1);
		sdl::SdlRunOptions options;
		options.content = ContentFolder();
		options.window = {1080, 1920};
		options.settingsFolder = folder;
		options.paced = false;
		options.vsync = false;
		options.sound = false;
		options.hidden = true;
		options.seed = seed;
		runner = std::make_unique<sdl::SdlRunner>(options);
		if(!runner->IsOpen() || !runner->LoadScene("scenes/game.json"))
			return;
		loaded = true;
		if(!start)
			return;
		Frames(2);
		const glm::vec2 at = StartButton();
		Down(at);
		Frames(2);
		Up(at);
		for(int i = 0; i < 600 && !Ready(); ++i)
			Frame();
		Frames(150); // the opening plays out
		ready = Ready();
	}
	bool IsLoaded() const { return loaded; }
	glm::vec2 StartButton()
	{
		const eng::RectTransform &start =
			*wl::UiManager::THIS(runner->GetWorld())->_gameStartButtons->Object().GetComponent<eng::RectTransform>();
		std::array<glm::vec3, 4> corners;
		start.GetWorldCorners(corners);
		return glm::vec2(Camera().WorldToScreenPoint((corners[0] + corners[2]) * 0.5f));
	}

	void Down(glm::vec2 p) { Queue("down", p); }
	void Move(glm::vec2 p) { Queue("move", p); }
	void Up(glm::vec2 p) { Queue("up", p); }
	// The pointer events so far as an input script.
	std::string Script() const { return script + "\n]\n"; }
	~Game()
	{
		runner.reset();
		fs::remove_all(folder);
	}
	bool IsReady() const { return ready; }

	void Frame()
	{
		runner->Frame();
		glFinish();
	}
	void Frames(int n)
	{
		for(int i = 0; i < n; ++i)
			Frame();
	}
	eng::Input &Input() { return runner->GetWorld().GetInput(); }
	wl::GameManager &Manager() { return *wl::GameManager::THIS(runner->GetWorld()); }
	eng::Camera &Camera() { return *Manager()._uiCamera; }
	wl::CompoundManager &Board() { return *Manager()._compoundManager; }
	glm::vec2 ScreenOf(const wl::Item &tile)
	{
		return glm::vec2(Camera().WorldToScreenPoint(tile.Object().Position()));
	}
	bool Ready()
	{
		wl::CompoundManager &b = Board();
		return b._items.size() == 36 && b._canTouch && b._fallItem.empty() && !b._selectItem;
	}

	// The longest chain (up to maxLength) of neighbouring pickable tiles of one colour kind.
	std::vector<wl::Item *> FindChain(size_t maxLength)
	{
		std::vector<wl::Item *> best, path;
		std::function<void(wl::Item &)> walk = [&](wl::Item &t) {
			path.push_back(&t);
			if(path.size() > best.size())
				best = path;
			for(int dr = -1; dr <= 1 && best.size() < maxLength; ++dr)
				for(int dc = -1; dc <= 1 && best.size() < maxLength; ++dc)
				{
					wl::Item *n = Board().GetItem(t._pos + glm::vec2(dr, dc));
					if(n && n->_itemType == path.front()->_itemType && n->_itemCollier && n->_itemCollier->Enabled() &&
						std::find(path.begin(), path.end(), n) == path.end() && path.size() < maxLength)
						walk(*n);
				}
			path.pop_back();
		};
		for(const eng::Ref<wl::Item> &r : Board()._items)
			if(r && r->_itemType != wl::Type::Bomb && best.size() < maxLength)
				walk(*r);
		return best;
	}

private:
	void Queue(const char *action, glm::vec2 p)
	{
		if(action[0] == 'd')
			Input().QueuePointerDown(p);
		else if(action[0] == 'm')
			Input().QueuePointerMove(p);
		else
			Input().QueuePointerUp(p);
		char line[128];
		std::snprintf(line, sizeof line, "%s\n  {\"frame\": %llu, \"%s\": [%.9g, %.9g]}", script.empty() ? "[" : ",",
			static_cast<unsigned long long>(runner->GetWorld().FrameCount() + 1), action, static_cast<double>(p.x),
			static_cast<double>(p.y));
		script += line;
	}

	fs::path folder;
	std::unique_ptr<sdl::SdlRunner> runner;
	bool loaded = false;
	bool ready = false;
	std::string script;
};

void DragFrame(benchmark::State &state)
{
	Game game;
	if(!game.IsReady())
	{
		state.SkipWithError("the game did not start");
		return;
	}
	const std::vector<wl::Item *> chain = game.FindChain(5);
	if(chain.size() < 3)
	{
		state.SkipWithError("no chain of three on the board");
		return;
	}
	// The finger's round: along the chain and back, onto each tile and between them, where it meets no tile.
	std::vector<glm::vec2> round;
	for(size_t i = 0; i < chain.size(); ++i)
	{
		if(i > 0)
			round.push_back((game.ScreenOf(*chain[i - 1]) + game.ScreenOf(*chain[i])) * 0.5f);
		round.push_back(game.ScreenOf(*chain[i]));
	}
	for(size_t i = round.size() - 1; i-- > 1;)
		round.push_back(round[i]);
	game.Down(round[0]);
	size_t next = 0;
	const auto step = [&] {
		game.Move(round[next]);
		next = (next + 1) % round.size();
		game.Frame();
	};
	for(int i = 0; i < 240; ++i) // every list at its working size
		step();
	const uint64_t before = allocationCount.load();
	for(auto _ : state)
		step();
	state.counters["allocs/frame"] =
		static_cast<double>(allocationCount.load() - before) / static_cast<double>(state.iterations());
	state.counters["chain"] = static_cast<double>(game.Board()._selectItems.size());
}
BENCHMARK(DragFrame)->UseRealTime()->Unit(benchmark::kMillisecond);

void RefillFrame(benchmark::State &state)
{
	Game game;
	if(!game.IsReady())
	{
		state.SkipWithError("the game did not start");
		return;
	}
	wl::GameManager &manager = game.Manager();
	uint64_t refills = 0, allocations = 0;
	// Settle, keep the stage from ending, and collect the next chain.
	const auto collect = [&] {
		for(int i = 0; i < 600 && !game.Ready(); ++i)
			game.Frame();
		manager._winNum = manager._failNum = manager._otherFailNum = 0;
		const std::vector<wl::Item *> chain = game.FindChain(4);
		if(chain.size() < 2)
			return false;
		game.Down(game.ScreenOf(*chain[0]));
		game.Frames(2);
		for(size_t i = 1; i < chain.size(); ++i)
		{
			game.Move(game.ScreenOf(*chain[i]));
			game.Frames(2);
		}
		game.Up(game.ScreenOf(*chain.back()));
		return true;
	};
	// One refill played through first, so that every list has its working size and the driver has built what
	// a refill draws with (the first refill's own cost is in ScriptedGame).
	if(collect())
		for(int i = 0; i < 600 && !game.Ready(); ++i)
			game.Frame();
	for(auto _ : state)
	{
		if(game.Board()._fallItem.empty())
		{
			state.PauseTiming();
			refills += collect();
			state.ResumeTiming();
		}
		const uint64_t before = allocationCount.load();
		game.Frame();
		allocations += allocationCount.load() - before;
	}
	state.counters["refills"] = static_cast<double>(refills);
	state.counters["allocs/frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
	state.counters["allocs/refill"] = refills ? static_cast<double>(allocations) / static_cast<double>(refills) : 0.0;
}
// A fixed number of frames (three refills of about 30 frames each), so that the share of frames that start a
// refill, which allocate the most, is the same however fast the machine runs.
BENCHMARK(RefillFrame)->Iterations(93)->UseRealTime()->Unit(benchmark::kMillisecond);

// The real game for its first 600 frames, as a player would play it: the start button pressed, then, whenever the
// board is ready, the longest chain of up to five tiles dragged (a tile every three frames) and let go; the stage
// ends in an outcome. Every frame is timed on its own; the manual time of the run is the median frame.
// CPU seconds this thread has used (with LP_NUM_THREADS=0 the software renderer draws on it too).
double ThreadSeconds()
{
	timespec t{};
	clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
	return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct ScriptedRun {
	std::vector<double> frames; // seconds, in frame order
	std::vector<double> cpu;    // this thread's CPU seconds, in frame order
	std::vector<uint64_t> allocations;
	int chains = 0;
	bool outcome = false;
	std::string script;
};

// With a seed and a number of frames other than the benchmark's, chains go on after the outcome (the next stages),
// for scripts that replay a long game (wl_window_bench --write-script FILE SEED FRAMES).
ScriptedRun PlayScriptedGame(uint64_t seed = Game::Seed, int frames = 600, bool pastOutcome = false)
{
	ScriptedRun run;
	Game game(false, seed);
	if(!game.IsLoaded())
		return run;
	wl::GameManager &manager = game.Manager();
	std::vector<wl::Item *> chain;
	size_t next = 0;
	int wait = 0;
	bool started = false;
	for(int frame = 1; frame <= frames; ++frame)
	{
		if(frame == 3)
			game.Down(game.StartButton());
		else if(frame == 5)
			game.Up(game.StartButton());
		else if(!started && frame > 5 && game.Ready())
		{
			started = true;
			wait = 150; // the opening plays out
		}
		else if(started && wait > 0)
			--wait;
		else if(started && chain.empty() && game.Ready() && (pastOutcome || !run.outcome))
		{
			chain = game.FindChain(5);
			if(chain.size() >= 2)
			{
				game.Down(game.ScreenOf(*chain[0]));
				next = 1;
				wait = 2;
			}
			else
				chain.clear();
		}
		else if(!chain.empty() && next < chain.size())
		{
			game.Move(game.ScreenOf(*chain[next++]));
			wait = 2;
		}
		else if(!chain.empty())
		{
			game.Up(game.ScreenOf(*chain.back()));
			chain.clear();
			++run.chains;
		}
		const uint64_t before = allocationCount.load();
		const Clock::time_point start = Clock::now();
		const double cpuStart = ThreadSeconds();
		game.Frame();
		run.cpu.push_back(ThreadSeconds() - cpuStart);
		run.frames.push_back(std::chrono::duration<double>(Clock::now() - start).count());
		run.allocations.push_back(allocationCount.load() - before);
		run.outcome = run.outcome || manager._winNum >= 10 || manager._failNum >= 10 || manager._otherFailNum >= 10;
	}
	run.script = game.Script();
	return run;
}

void ScriptedGame(benchmark::State &state)
{
	ScriptedRun run;
	for(auto _ : state)
	{
		run = PlayScriptedGame();
		if(run.frames.empty())
		{
			state.SkipWithError("the game did not load");
			return;
		}
		std::vector<double> sorted = run.frames;
		std::sort(sorted.begin(), sorted.end());
		state.SetIterationTime(sorted[sorted.size() / 2]);
		state.counters["median_ms"] = sorted[sorted.size() / 2] * 1000.0;
		state.counters["p99_ms"] = sorted[sorted.size() * 99 / 100] * 1000.0;
		state.counters["worst_ms"] = sorted.back() * 1000.0;
		state.counters["worst_at"] =
			static_cast<double>(std::max_element(run.frames.begin(), run.frames.end()) - run.frames.begin() + 1);
		std::vector<double> cpu = run.cpu;
		std::sort(cpu.begin(), cpu.end());
		state.counters["cpu_median_ms"] = cpu[cpu.size() / 2] * 1000.0;
		state.counters["cpu_p99_ms"] = cpu[cpu.size() * 99 / 100] * 1000.0;
		state.counters["cpu_worst_ms"] = cpu.back() * 1000.0;
		state.counters["cpu_worst_at"] =
			static_cast<double>(std::max_element(run.cpu.begin(), run.cpu.end()) - run.cpu.begin() + 1);
		int over = 0;
		for(double f : run.frames)
			over += f > 1.5 * sorted[sorted.size() / 2];
		state.counters["over1.5x"] = over;
	}
	uint64_t all = 0, play = 0, most = 0, mostAt = 0;
	for(size_t i = 0; i < run.allocations.size(); ++i)
	{
		all += run.allocations[i];
		if(i >= 10) // after the first frames, which finish building the scene
		{
			play += run.allocations[i];
			if(run.allocations[i] > most)
			{
				most = run.allocations[i];
				mostAt = i + 1;
			}
		}
	}
	state.counters["allocs_most_at"] = static_cast<double>(mostAt);
	state.counters["allocs/frame"] = static_cast<double>(play) / static_cast<double>(run.allocations.size() - 10);
	state.counters["allocs_first10"] = static_cast<double>(all - play);
	state.counters["allocs_most"] = static_cast<double>(most);
	state.counters["chains"] = run.chains;
	state.counters["outcome"] = run.outcome;
}
BENCHMARK(ScriptedGame)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// --- ratios -----------------------------------------------------------------------

// The console table, then each case as a multiple of its floor.
class RatioReporter : public benchmark::ConsoleReporter {
public:
	void ReportRuns(const std::vector<Run> &runs) override
	{
		ConsoleReporter::ReportRuns(runs);
		for(const Run &run : runs)
		{
			if(run.error_occurred || (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median"))
				continue;
			auto allocations = run.counters.find("allocs/frame");
			auto cpu = run.counters.find("cpu_median_ms");
			if(cpu == run.counters.end())
				cpu = run.counters.find("cpu_ms");
			figures[run.run_name.function_name] = {run.GetAdjustedRealTime(),
				allocations == run.counters.end() ? -1.0 : allocations->second.value,
				cpu == run.counters.end() ? run.GetAdjustedCPUTime() : cpu->second.value};
		}
	}
	void Finalize() override
	{
		std::printf("\nBeside the floor (a bare SDL2 + OpenGL window that clears and presents):\n");
		Ratio("start-up to the first presented frame", "StartupGame", "StartupFloor");
		Ratio("frame at 1080 x 1920 while dragging", "DragFrame", "FloorFrame");
		Ratio("frame at 1080 x 1920 during a refill", "RefillFrame", "FloorFrame");
		Ratio("median frame of the scripted game", "ScriptedGame", "FloorFrame");
		// With LP_NUM_THREADS=0 the software renderer draws on the benchmark's thread, so its CPU time is the
		// whole frame's work, and far steadier than wall time on a busy machine.
		std::printf("\nCPU time of the benchmark's thread beside the floor's (meaningful with LP_NUM_THREADS=0):\n");
		CpuRatio("start-up (all the process's threads)", "StartupGame", "StartupFloor");
		CpuRatio("frame at 1080 x 1920 while dragging", "DragFrame", "FloorFrame");
		CpuRatio("frame at 1080 x 1920 during a refill", "RefillFrame", "FloorFrame");
		CpuRatio("median frame of the scripted game", "ScriptedGame", "FloorFrame");
	}

private:
	void Ratio(const char *what, const std::string &name, const std::string &floor)
	{
		auto a = figures.find(name), b = figures.find(floor);
		if(a == figures.end() || b == figures.end() || b->second.time <= 0)
		{
			std::printf("  %-40s (not measured)\n", what);
			return;
		}
		std::printf("  %-40s %7.2f x the floor   (%s", what, a->second.time / b->second.time, name.c_str());
		if(a->second.allocations >= 0)
			std::printf(", %.3f allocs/frame", a->second.allocations);
		std::printf(")\n");
	}
	void CpuRatio(const char *what, const std::string &name, const std::string &floor)
	{
		auto a = figures.find(name), b = figures.find(floor);
		if(a == figures.end() || b == figures.end() || b->second.cpu <= 0)
		{
			std::printf("  %-40s (not measured)\n", what);
			return;
		}
		std::printf("  %-40s %7.2f x the floor   (%s)\n", what, a->second.cpu / b->second.cpu, name.c_str());
	}
	struct Figures {
		double time;
		double allocations;
		double cpu; // CPU time per frame in the run's unit (the scripted game: its median frame, in ms)
	};
	std::map<std::string, Figures> figures;
};

} // namespace

int main(int argc, char **argv)
{
	// Without a display the benchmarks draw offscreen (the floor program inherits this).
	const char *display = std::getenv("DISPLAY");
	if(!(display && *display))
		setenv("SDL_VIDEODRIVER", "offscreen", 0);
	if(argc > 1 && std::strcmp(argv[1], "--startup-child") == 0)
		return StartupChild();
	if(argc > 2 && std::strcmp(argv[1], "--write-script") == 0)
	{
		// The scripted game's input, to replay it in the app (wishlink --seed 1 --script FILE); with a seed and a
		// number of frames, a longer game that goes on past its outcomes.
		const ScriptedRun run = argc > 4
			? PlayScriptedGame(std::strtoull(argv[3], nullptr, 10), std::atoi(argv[4]), true)
			: PlayScriptedGame();
		std::ofstream(argv[2]) << run.script;
		std::printf("%d chains, outcome %s\n", run.chains, run.outcome ? "yes" : "no");
		return run.frames.empty() ? 1 : 0;
	}
	benchmark::Initialize(&argc, argv);
	if(benchmark::ReportUnrecognizedArguments(argc, argv))
		return 1;
	RatioReporter reporter;
	benchmark::RunSpecifiedBenchmarks(&reporter);
	benchmark::Shutdown();
	return 0;
}
