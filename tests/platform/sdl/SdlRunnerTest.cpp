// The game in a window (offscreen): a board-like scene drawn as a player
// sees it, screenshots, and replays that end exactly as headless runs do.
#include "GlTestSupport.h"

#include "engine/content/StateDump.h"
#include "engine/render/LineRenderer.h"
#include "engine/sound/AudioClip.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "platform/headless/HeadlessRunner.h"
#include "platform/sdl/PngFile.h"
#include "platform/sdl/SdlDebugOverlay.h"
#include "platform/sdl/SdlRunner.h"
#include "platform/sdl/SdlSoundDevice.h"

#include <algorithm>
#include <dlfcn.h>
#include <fstream>
#include <functional>
#include <map>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using gltest::Near;
using gltest::Rgba;

class SdlRunnerTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		gltest::RegisterTypes();
		setenv("SDL_VIDEODRIVER", "offscreen", 0);
		folder = fs::temp_directory_path() / ("wishlink-runner-" + std::to_string(getpid()));
		fs::create_directories(folder);
		options.content = gltest::ContentFolder();
		options.window = {540, 960};
		options.paced = false;
		options.vsync = false;
		options.sound = false;
		options.hidden = true;
		options.settingsFolder = folder;
		options.seed = 5;
	}
	void TearDown() override { fs::remove_all(folder); }

	// The game started from its scene and run for 14 frames: the screens of frames 1, 2 and 14, the state after
	// them. `setUp` runs before the first frame, `look` after each.
	struct Start {
		std::vector<std::vector<uint8_t>> screens;
		std::string state;
	};
	static constexpr int StartFrames[] = {1, 2, 14};
	// `opened` runs once the runner is made, before the scene is loaded.
	Start StartGame(const std::function<void(sdl::SdlRunner &)> &setUp,
		const std::function<void(sdl::SdlRunner &, int frame)> &look,
		const std::function<void(sdl::SdlRunner &)> &opened = {})
	{
		sdl::SdlRunner runner(options);
		Start s;
		if(opened)
			opened(runner);
		if(!runner.IsOpen() || !runner.LoadScene("scenes/game.json"))
			return s;
		setUp(runner);
		for(int frame = 1; frame <= 14; ++frame)
		{
			runner.Frame();
			if(std::find(std::begin(StartFrames), std::end(StartFrames), frame) != std::end(StartFrames))
			{
				glm::ivec2 size;
				s.screens.emplace_back();
				runner.Device().ReadScreen(s.screens.back(), size);
			}
			look(runner, frame);
		}
		s.state = eng::StateDump::Capture(runner.GetWorld()).dump();
		return s;
	}
	// Both starts showed the same screens, to the pixel, and ended in the same state.
	static void ExpectSameStart(const Start &a, const Start &b)
	{
		ASSERT_EQ(a.screens.size(), std::size(StartFrames));
		ASSERT_EQ(b.screens.size(), std::size(StartFrames));
		for(size_t i = 0; i < std::size(StartFrames); ++i)
		{
			EXPECT_EQ(a.screens[i].size(), b.screens[i].size());
			EXPECT_EQ(gltest::PixelsApart(a.screens[i], b.screens[i], 0), 0) << "frame " << StartFrames[i];
		}
		EXPECT_FALSE(b.state.empty());
		EXPECT_EQ(a.state, b.state);
	}

	Rgba Pixel(const std::vector<uint8_t> &pixels, glm::ivec2 size, glm::vec2 p) const
	{
		const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
		if(x < 0 || y < 0 || x >= size.x || y >= size.y)
			return Rgba(-1);
		const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(size.x) + static_cast<size_t>(x)) * 4;
		return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
	}

	fs::path folder;
	sdl::SdlRunOptions options;
};

TEST_F(SdlRunnerTest, ScreenshotHoldsTheFrameItNames)
{
	sdl::SdlRunner runner(options);
	ASSERT_TRUE(runner.IsOpen()) << runner.Error();
	ASSERT_TRUE(runner.LoadScene("scenes/game.json"));
	const fs::path file = folder / "shot.png";
	ASSERT_TRUE(runner.Run({}, 4, {{4, file}, {9, folder / "never.png"}}));
	std::vector<uint8_t> screen, png;
	glm::ivec2 screenSize, pngSize;
	runner.Device().ReadScreen(screen, screenSize);
	ASSERT_TRUE(sdl::ReadPng(file, png, pngSize));
	EXPECT_EQ(pngSize, screenSize);
	EXPECT_EQ(png, screen);
	EXPECT_FALSE(fs::exists(folder / "never.png")); // the run ended at frame 4
	std::string why;
	EXPECT_FALSE(runner.SaveScreenshot(folder / "missing" / "shot.png", why));
	EXPECT_FALSE(why.empty());
}

TEST_F(SdlRunnerTest, AScriptedWindowRunEndsInTheStateAHeadlessRunEndsIn)
{
	// The game's controllers are one per process (they publish themselves in
	// static fields), so the two runs take turns: first the window, then headless.
	const glm::ivec2 screen = options.window; // no high-DPI scaling offscreen
	const auto headlessRunner = [&](const std::string &settings) {
		eng::HeadlessOptions headless;
		headless.content = options.content;
		headless.seed = options.seed;
		headless.screen = screen;
		headless.settingsFolder = folder / settings;
		return std::make_unique<eng::HeadlessRunner>(headless);
	};
	// Where the start button is, found by a look at the first frame.
	glm::vec2 at(0.f);
	{
		auto look = headlessRunner("look");
		ASSERT_TRUE(look->LoadScene("scenes/game.json"));
		look->Step(1);
		std::array<glm::vec3, 4> corners;
		look->GetWorld().Find("Canvas/Hud/StartButton")->GetComponent<eng::RectTransform>()->GetWorldCorners(corners);
		at = gltest::ToPixel(*look->GetWorld().Find("UiCamera")->GetComponent<eng::Camera>(),
			(corners[0] + corners[2]) * 0.5f);
	}
	// Press start, drag across the board while it slides in, pause and come back.
	// (Appended piece by piece: g++ 12 warns falsely about long chains of + in release builds.)
	std::string point = "[";
	point += std::to_string(at.x);
	point += ", ";
	point += std::to_string(at.y);
	point += "]";
	std::string events = "[{\"frame\": 3, \"down\": ";
	events += point;
	events += "}, {\"frame\": 5, \"up\": ";
	events += point;
	events += "}, {\"frame\": 60, \"down\": [150, 300]}, {\"frame\": 64, \"move\": [380, 330]}, ";
	events +=
		"{\"frame\": 70, \"up\": [380, 330]}, {\"frame\": 90, \"pause\": true}, {\"frame\": 91, \"pause\": false}]";
	eng::InputScript script;
	std::vector<eng::ContentError> errors;
	ASSERT_TRUE(script.Parse(eng::Json::parse(events), "drag.json", errors)) << events;

	std::string windowState;
	{
		sdl::SdlRunner window(options);
		ASSERT_TRUE(window.IsOpen()) << window.Error();
		ASSERT_TRUE(window.LoadScene("scenes/game.json"));
		ASSERT_EQ(window.GetWorld().ScreenSize(), screen);
		window.Run(script, 240);
		EXPECT_EQ(window.GetWorld().FrameCount(), 240u);
		const eng::SceneObject *start = window.GetWorld().Find("Canvas/Hud/StartButton");
		ASSERT_NE(start, nullptr);
		EXPECT_FALSE(start->ActiveSelf()) << "the start button was never pressed";
		windowState = eng::StateDump::Capture(window.GetWorld()).dump();
	}
	auto runner = headlessRunner("headless");
	ASSERT_TRUE(runner->LoadScene("scenes/game.json"));
	runner->RunScript(script, 240);
	const std::string headlessState = eng::StateDump::Capture(runner->GetWorld()).dump();
	// Compared as text, so that a difference shows where it is rather than both whole worlds.
	const size_t same = static_cast<size_t>(
		std::mismatch(windowState.begin(), windowState.end(), headlessState.begin(), headlessState.end()).first -
		windowState.begin());
	EXPECT_EQ(same, windowState.size()) << "the states part here: ..."
										<< windowState.substr(same > 80 ? same - 80 : 0, 200);
	EXPECT_EQ(windowState.size(), headlessState.size());
}

// Whether the process has loaded the shared library (the file name the loader knows it by).
bool Loaded(const char *library)
{
	void *handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
	if(handle)
		dlclose(handle);
	return handle != nullptr;
}

// Before main: what the test binary's start loaded, as the game's does.
const bool mixerAtStart = Loaded(WL_SDL2_MIXER_LIBRARY), imageAtStart = Loaded(WL_SDL2_IMAGE_LIBRARY),
		   ttfAtStart = Loaded(WL_SDL2_TTF_LIBRARY);

// The text library is not loaded at start (nor FreeType and the rest behind it, before the GL driver): the window
// opens it, and the game's texts are drawn through it from the first frame on.
TEST_F(SdlRunnerTest, TheTextLibraryIsOpenedByTheWindowNotAtStart)
{
	EXPECT_FALSE(ttfAtStart);
	sdl::SdlRunner runner(options);
	ASSERT_TRUE(runner.IsOpen()) << runner.Error();
	ASSERT_TRUE(runner.LoadScene("scenes/game.json"));
	EXPECT_EQ(runner.Device().Texts().GlyphCount(), 0u);
	ASSERT_TRUE(runner.Run({}, 1));
	EXPECT_TRUE(Loaded(WL_SDL2_TTF_LIBRARY));
	// The start screen's texts: its title and buttons, laid out and rasterised on the first frame.
	EXPECT_GT(runner.Device().Texts().GlyphCount(), 10u);
	EXPECT_GE(runner.Device().Texts().PageCount(), 1u);
}

TEST_F(SdlRunnerTest, TheMixerAndTheSvgRasteriserAreLoadedOnlyWhenUsed)
{
	EXPECT_FALSE(mixerAtStart);
	EXPECT_FALSE(imageAtStart);
	// The game without sound draws its first frames without either library. No other test of this binary makes
	// a sound device; one draws an SVG picture, which opens the rasteriser for good (run alone, as ctest runs
	// each test, this one finds neither open).
	ASSERT_FALSE(Loaded(WL_SDL2_MIXER_LIBRARY));
	const bool image = Loaded(WL_SDL2_IMAGE_LIBRARY);
	{
		sdl::SdlRunner runner(options);
		ASSERT_TRUE(runner.IsOpen()) << runner.Error();
		ASSERT_TRUE(runner.LoadScene("scenes/game.json"));
		ASSERT_TRUE(runner.Run({}, 3));
		EXPECT_FALSE(Loaded(WL_SDL2_MIXER_LIBRARY));
		EXPECT_EQ(Loaded(WL_SDL2_IMAGE_LIBRARY), image);
	}
	// A sound device opens the mixer and plays through it (SDL's dummy audio driver: no card needed).
	setenv("SDL_AUDIODRIVER", "dummy", 1);
	sdl::SdlSoundDevice device;
	unsetenv("SDL_AUDIODRIVER");
	ASSERT_TRUE(device.HasDevice());
	EXPECT_TRUE(Loaded(WL_SDL2_MIXER_LIBRARY));
	eng::AudioClip clip;
	clip.name = "click";
	clip.file = (fs::path(gltest::ContentFolder()) / "sounds" / "click.wav").string();
	const uint64_t voice = device.Play(clip, 1.f, true);
	EXPECT_NE(voice, 0u);
	EXPECT_TRUE(device.IsPlaying(voice));
	device.Stop(voice);
	EXPECT_FALSE(device.IsPlaying(voice));
}

TEST_F(SdlRunnerTest, TheGameStartsAsItDoesWhetherTheBuiltInProgramsAreBuiltOnAWorkerOrNot)
{
	// The same seed and scene with the built-in programs built in a second context on a worker and built as the
	// device starts: the screens of frames 1, 2 and 14 and the state after them are the same.
	bool onWorker[2] = {};
	const auto start = [&](bool worker) {
		options.glWorker = worker;
		return StartGame([](sdl::SdlRunner &) {},
			[&](sdl::SdlRunner &runner, int frame) {
				if(frame == 14)
					onWorker[worker] = runner.Device().Programs().BuiltOnWorker();
			});
	};
	const Start main = start(false);
	const Start worker = start(true);
	EXPECT_FALSE(onWorker[0]);
	EXPECT_TRUE(onWorker[1]);
	ExpectSameStart(worker, main);
}

TEST_F(SdlRunnerTest, TheGameStartsAsItDoesWhetherItsSceneIsBuiltWhileTheWindowOpensOrNot)
{
	// The same seed and scene, built on a thread while the window opens and built once the window is open: the
	// screens of frames 1, 2 and 14 and the state after them are the same. In a tall window too, whose screen
	// size the cameras and the board read as they are created.
	for(const glm::ivec2 window : {glm::ivec2(540, 960), glm::ivec2(540, 1170)})
	{
		SCOPED_TRACE(testing::Message() << window.x << " x " << window.y);
		options.window = window;
		bool builtAhead[2] = {true, false};
		const auto start = [&](bool ahead) {
			options.sceneAhead = ahead;
			return StartGame([](sdl::SdlRunner &) {}, [](sdl::SdlRunner &, int) {},
				[&](sdl::SdlRunner &runner) { builtAhead[ahead] = runner.GetContent().HasBuiltScene(); });
		};
		const Start once = start(false);
		const Start ahead = start(true);
		EXPECT_FALSE(builtAhead[0]);
		EXPECT_TRUE(builtAhead[1]);
		ExpectSameStart(ahead, once);
	}
}

TEST_F(SdlRunnerTest, ASceneThatFailsWhileTheWindowOpensReportsWhatItDoesOnceTheWindowIsOpen)
{
	const fs::path content = folder / "content";
	struct Case {
		const char *name;
		std::string scene;
	};
	const Case cases[] = {
		{"no JSON", "{\"objects\": [{\"name\": \"A\",}]}"},
		{"an unknown component", R"({"objects": [{"name": "A", "components": [{"type": "NoSuchThing"}]}]})"},
		{"a missing template file and a dangling reference",
			R"({"objects": [{"name": "A", "components": [{"type": "ObjectSwitch", "fields": {"target": {"ref": "A/Gone"}}}]},
			   {"name": "B", "components": [{"type": "CompoundManager", "fields": {"_itemPrefab": {"template": "levels/none.json"}}}]}]})"},
	};
	for(const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		fs::create_directories(content / "scenes");
		std::ofstream(content / "scenes" / "broken.json") << c.scene;
		options.content = content;
		options.prefetch = "scenes/broken.json";
		std::vector<std::string> errors[2];
		for(const bool ahead : {false, true})
		{
			options.sceneAhead = ahead;
			sdl::SdlRunner runner(options);
			ASSERT_TRUE(runner.IsOpen()) << runner.Error();
			EXPECT_EQ(runner.GetContent().HasBuiltScene(), ahead);
			EXPECT_FALSE(runner.LoadScene("scenes/broken.json"));
			for(const eng::ContentError &e : runner.GetContent().Errors())
				errors[ahead].push_back(e.Text());
			EXPECT_TRUE(runner.GetWorld().Roots().empty());
			EXPECT_TRUE(runner.GetWorld().Templates().empty());
			// The window goes on drawing frames.
			EXPECT_TRUE(runner.Frame());
		}
		EXPECT_FALSE(errors[0].empty());
		EXPECT_EQ(errors[1], errors[0]);
	}
}

TEST_F(SdlRunnerTest, AWindowThatFailsToOpenWhileTheSceneBuildsSaysWhyAndTheSceneStillLoads)
{
	// A video driver SDL does not have: the window does not open, with the scene built or not meanwhile.
	const std::string driver = std::getenv("SDL_VIDEODRIVER");
	setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
	std::string why[2], state[2];
	bool built[2] = {true, false};
	for(const bool ahead : {false, true})
	{
		options.sceneAhead = ahead;
		sdl::SdlRunner runner(options);
		EXPECT_FALSE(runner.IsOpen());
		why[ahead] = runner.Error();
		built[ahead] = runner.GetContent().HasBuiltScene();
		// Without a window the scene loads as it does anywhere: its objects made, its creation steps run.
		EXPECT_TRUE(runner.LoadScene("scenes/game.json"));
		EXPECT_FALSE(runner.Frame());
		state[ahead] = eng::StateDump::Capture(runner.GetWorld()).dump();
	}
	setenv("SDL_VIDEODRIVER", driver.c_str(), 1);
	EXPECT_FALSE(built[0]);
	EXPECT_TRUE(built[1]);
	EXPECT_NE(why[0].find("no-such-driver"), std::string::npos) << why[0];
	EXPECT_EQ(why[1], why[0]);
	EXPECT_FALSE(state[0].empty());
	EXPECT_EQ(state[1], state[0]);
}

TEST_F(SdlRunnerTest, TheGameStartsAsItDoesWhetherTheFirstFramesGlyphsAreRasterisedAheadOrNot)
{
	// The same seed and scene with the first frame's glyphs rasterised on the text renderer's thread and laid
	// out as met: the screens of frames 1, 2 and 14, the glyphs rasterised and the state after them are the same.
	size_t glyphs[2] = {}, fromAhead[2] = {};
	const auto start = [&](bool ahead) {
		return StartGame([&](sdl::SdlRunner &runner) { runner.Device().SetGlyphsAhead(ahead); },
			[&](sdl::SdlRunner &runner, int frame) {
				if(frame != 1)
					return;
				glyphs[ahead] = runner.Device().Texts().GlyphCount();
				fromAhead[ahead] = runner.Device().Texts().GlyphsFromAhead();
			});
	};
	const Start asMet = start(false);
	const Start ahead = start(true);
	EXPECT_GT(glyphs[0], 10u);
	EXPECT_EQ(glyphs[1], glyphs[0]);
	EXPECT_EQ(fromAhead[1], glyphs[1]) << "every glyph of the first frame came from the thread";
	EXPECT_EQ(fromAhead[0], 0u);
	ExpectSameStart(ahead, asMet);
}

TEST_F(SdlRunnerTest, TheGameLooksAsItDoesWhetherTheFrameIsKeptInTheWindowsBufferOrNot)
{
	// The same seed and input three ways: the frame kept in the offscreen window's buffer; every frame drawn whole
	// straight onto the window; the frame kept apart and copied over. Input: a press on the board, a drag across it,
	// the overlay shown for a few frames and hidden again. Kept in the window's buffer, a frame is drawn the right way
	// up as one drawn whole onto the window is, and must be the same to the pixel; while the overlay shows, the frame
	// is kept apart, and must be the same as the frame kept apart. The state after them is the same each way.
	options.window = {360, 640};
	struct Played {
		std::vector<std::vector<uint8_t>> screens;
		std::vector<bool> inWindow;
		std::string state;
		int drawnWhole = 0;
	};
	// The input, a script for each frame that has any (a run applies a script's events up to the frame it runs).
	const std::pair<uint64_t, const char *> input[] = {{20, R"({"frame": 20, "down": [100, 200]})"},
		{24, R"({"frame": 24, "move": [250, 220]})"}, {28, R"({"frame": 28, "move": [200, 400]})"},
		{32, R"({"frame": 32, "up": [200, 400]})"}, {40, R"({"frame": 40, "key": "F1"})"},
		{44, R"({"frame": 44, "key": "F1"})"}};
	std::map<uint64_t, eng::InputScript> scripts;
	for(const auto &[frame, event] : input)
	{
		std::vector<eng::ContentError> errors;
		ASSERT_TRUE(scripts[frame].Parse(eng::Json::parse(std::string("[") + event + "]"), "drag.json", errors));
	}
	const eng::InputScript none;
	constexpr uint64_t Frames = 52;
	enum class Way { InWindow, Whole, Apart };
	const auto play = [&](Way way) {
		options.windowBuffer = way == Way::InWindow;
		sdl::SdlRunner runner(options);
		Played p;
		if(!runner.IsOpen() || !runner.LoadScene("scenes/game.json"))
			return p;
		if(way == Way::Whole)
			runner.Device().SetKeptFrame(false);
		for(uint64_t frame = 1; frame <= Frames; ++frame)
		{
			const auto it = scripts.find(frame);
			runner.Run(it == scripts.end() ? none : it->second, frame);
			glm::ivec2 size;
			p.screens.emplace_back();
			runner.Device().ReadScreen(p.screens.back(), size);
			p.inWindow.push_back(runner.Device().LastFrame().inWindow);
			p.drawnWhole += runner.Device().LastFrame().whole;
		}
		EXPECT_FALSE(runner.OverlayShown());
		p.state = eng::StateDump::Capture(runner.GetWorld()).dump();
		return p;
	};
	const Played kept = play(Way::InWindow);
	const Played whole = play(Way::Whole);
	const Played apart = play(Way::Apart);
	ASSERT_EQ(kept.screens.size(), Frames);
	ASSERT_EQ(whole.screens.size(), Frames);
	ASSERT_EQ(apart.screens.size(), Frames);
	int inWindow = 0;
	for(size_t i = 0; i < Frames; ++i)
	{
		const Played &same = kept.inWindow[i] ? whole : apart;
		EXPECT_EQ(gltest::PixelsApart(kept.screens[i], same.screens[i], 0), 0)
			<< "frame " << i + 1 << (kept.inWindow[i] ? " (in the window's buffer)" : " (kept apart)");
		inWindow += kept.inWindow[i];
		EXPECT_FALSE(apart.inWindow[i]);
	}
	EXPECT_FALSE(kept.state.empty());
	EXPECT_EQ(kept.state, whole.state);
	EXPECT_EQ(kept.state, apart.state);
	// In the window's buffer but on the frames after one the overlay drew over (frames 41 to 44).
	EXPECT_EQ(inWindow, static_cast<int>(Frames) - 4);
	EXPECT_TRUE(kept.inWindow[39]);
	EXPECT_FALSE(kept.inWindow[40]);
	EXPECT_TRUE(kept.inWindow[44]);
	// Drawn whole as often as kept apart, and on going to the frame kept apart and back.
	EXPECT_EQ(kept.drawnWhole, apart.drawnWhole + 2);
}

TEST_F(SdlRunnerTest, QuittingRunsOnceAndStopsTheFrames)
{
	sdl::SdlRunner runner(options);
	ASSERT_TRUE(runner.IsOpen()) << runner.Error();
	ASSERT_TRUE(runner.LoadScene("scenes/game.json"));
	eng::InputScript script;
	std::vector<eng::ContentError> errors;
	ASSERT_TRUE(script.Parse(eng::Json::parse(R"([{"frame": 4, "quit": true}])"), "quit.json", errors));
	runner.Run(script, 0);
	EXPECT_TRUE(runner.HasQuit());
	EXPECT_EQ(runner.GetWorld().FrameCount(), 3u);
	EXPECT_FALSE(runner.Frame());
	EXPECT_EQ(runner.GetWorld().FrameCount(), 3u);
}

TEST_F(SdlRunnerTest, AScriptedF1TogglesTheOverlayAsTheRealKeyDoes)
{
	sdl::SdlRunner runner(options);
	ASSERT_TRUE(runner.IsOpen()) << runner.Error();
	ASSERT_TRUE(runner.LoadScene("scenes/game.json"));
	eng::InputScript show, hide;
	std::vector<eng::ContentError> errors;
	ASSERT_TRUE(show.Parse(eng::Json::parse(R"([{"frame": 3, "key": "F1"}])"), "show.json", errors));
	ASSERT_TRUE(hide.Parse(eng::Json::parse(R"([{"frame": 5, "key": "F1"}])"), "hide.json", errors));
	runner.Run(show, 2);
	EXPECT_FALSE(runner.OverlayShown());
	runner.Run(show, 3);
	EXPECT_TRUE(runner.OverlayShown());
	EXPECT_FALSE(runner.GetWorld().GetInput().KeyPressed("F1")); // the window's key, not the game's
	runner.Run(hide, 4);
	EXPECT_TRUE(runner.OverlayShown());
	runner.Run(hide, 5);
	EXPECT_FALSE(runner.OverlayShown());
}

TEST(SdlDebugOverlay, TextGrowsWithTheWindowsShortSide)
{
	const struct {
		int width, height;
		float scale;
	} cases[] = {{320, 480, 1.f}, {540, 960, 1.f}, {720, 1280, 1.5f}, {1080, 1920, 2.f}, {1080, 2340, 2.f},
		{1440, 3120, 2.5f}, {1920, 1080, 2.f}};
	for(const auto &c : cases)
		EXPECT_EQ(sdl::SdlDebugOverlay::ScaleFor(c.width, c.height), c.scale) << c.width << "x" << c.height;
}

TEST_F(SdlRunnerTest, TheOverlayDrawsLargerInALargerWindow)
{
	options.window = {1080, 1920};
	sdl::SdlRunner runner(options);
	ASSERT_TRUE(runner.IsOpen()) << runner.Error();
	ASSERT_TRUE(runner.LoadScene("scenes/game.json"));
	eng::InputScript show;
	std::vector<eng::ContentError> errors;
	ASSERT_TRUE(show.Parse(eng::Json::parse(R"([{"frame": 1, "key": "F1"}])"), "show.json", errors));
	runner.Run(show, 1);
	ASSERT_TRUE(runner.OverlayShown());
	EXPECT_EQ(runner.OverlayScale(), 2.f);
}

} // namespace
