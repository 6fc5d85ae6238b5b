// SdlRunner: the game in a window. It owns the window, the world with its
// content library, stored settings, random seed and devices (the OpenGL
// render device and the SDL2_mixer sound device), the platform's events and
// the debug overlay, loads a scene and runs frames.
//
// Each frame advances game time by the fixed frame time (1/60 s), whatever
// the display does, so a run with a seed and an input script is the same
// run every time and with --headless too; frames are held to real time
// (vsync, or a sleep where the driver has none) unless pacing is off.
// Script events apply before the frame they name, as in HeadlessRunner
// (a scripted pause notifies the components and the frames go on); while
// the window is minimised or the app is in the background no frame runs.
// Screenshots are read back after their frame has drawn, before the
// overlay and before presenting. Stored settings live in SDL's per-user
// preference folder unless a folder is given.
#pragma once

#include "engine/content/ContentLibrary.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "platform/headless/InputScript.h"
#include "platform/sdl/StartupHeap.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {
class SoundDevice;
}

namespace sdl {

class GlRenderDevice;
class SdlDebugOverlay;
class SdlPlatform;
class SdlWindow;

struct SdlRunOptions {
	std::filesystem::path content = "content";
	glm::ivec2 window{540, 960}; // logical pixels
	uint64_t seed = 1;
	float frameTime = 1.f / 60.f;
	// Folder of the stored settings file ("settings.json"); empty: SDL's preference folder.
	std::filesystem::path settingsFolder;
	bool paced = true; // hold frames to real time
	bool vsync = true;
	bool sound = true;   // attach the SDL2_mixer sound device
	bool hidden = false; // an invisible window (benchmarks)
	// The scene the run is going to load: its pictures are decoded on worker threads while the window opens
	// (ContentLibrary::PrefetchScene). Empty: none.
	std::string prefetch = "scenes/game.json";
	// That scene's objects, templates and assets are built into the world on a thread of their own while the window
	// and the GL device open (ContentLibrary::BuildScene); LoadScene of it then runs only what needs the window (its
	// creation steps). false builds it all in LoadScene.
	bool sceneAhead = true;
	// Bytes of heap made ready for the first frame once the window is open (StartupHeap); 0: none.
	size_t startupHeap = StartupHeap::DefaultBytes;
	// The renderer's built-in programs are built in a second GL context on a thread of their own while the
	// scene loads, when the platform gives one (SdlWindow::WorkerContext); false builds them as the device starts.
	bool glWorker = true;
	// The frame is kept in the window's back buffer, drawn into where it changed, when the window can tell what
	// that buffer holds (SdlWindow::Buffer); false keeps it in a framebuffer of the device's own, copied over.
	bool windowBuffer = true;
};

struct Screenshot {
	uint64_t frame = 0; // taken after this frame has drawn
	std::filesystem::path file;
};

class SdlRunner {
public:
	explicit SdlRunner(SdlRunOptions options);
	~SdlRunner();
	SdlRunner(const SdlRunner &) = delete;
	SdlRunner &operator=(const SdlRunner &) = delete;

	// Whether the window opened; otherwise Error() says why (no display, no GL 3.3).
	bool IsOpen() const;
	const std::string &Error() const { return error; }

	// Loads a scene into the world; false when it is broken (GetContent().Errors() says why).
	bool LoadScene(const std::string &path);

	// Runs frames: script events before their frames, screenshots after
	// theirs, until `lastFrame` has run (0: until the window closes or the
	// script quits). Returns false when a screenshot could not be written.
	bool Run(const eng::InputScript &script, uint64_t lastFrame, const std::vector<Screenshot> &screenshots = {});
	// One frame: events, a world step, the overlay, presenting (unless told
	// not to: the frame then stays readable with ReadScreen). False once the app has quit.
	bool Frame(bool present = true);
	// The app quits: OnAppQuit runs once (stored settings are written); later frames do nothing.
	void Quit();
	bool HasQuit() const { return quit; }
	// Whether the debug overlay (F1) is shown.
	bool OverlayShown() const;
	// The scale the overlay last drew its text at (0 before it was first shown).
	float OverlayScale() const;

	// Called after every world step (the app hangs its live reload here).
	void SetAfterStep(std::function<void()> hook) { afterStep = std::move(hook); }
	// Lines the debug overlay shows in a window of their own, open or not (none when empty).
	void SetOverlayNotes(std::vector<std::string> lines);

	// Writes what the screen shows now (the last frame drawn) as a PNG.
	bool SaveScreenshot(const std::filesystem::path &file, std::string &why);

	eng::World &GetWorld() { return world; }
	eng::ContentLibrary &GetContent() { return content; }
	eng::Settings &GetSettings() { return settings; }
	GlRenderDevice &Device() { return *device; }
	SdlWindow &Window() { return *window; }
	SdlPlatform &Platform() { return *platform; }
	const SdlRunOptions &Options() const { return options; }

private:
	// One frame, taking the screenshots due after it; false once the app has quit.
	bool Advance(const std::vector<Screenshot> &screenshots, bool &written, bool present = true);
	// Applies one script event.
	void Apply(const eng::InputScript::Event &event);
	void Pace();

	StartupHeap startupHeap; // first: made before anything else allocates
	SdlRunOptions options;
	std::string error;
	std::exception_ptr buildFailure; // what the scene's build ahead threw, thrown again by LoadScene
	eng::Settings settings;
	eng::ContentLibrary content;
	std::unique_ptr<SdlWindow> window;
	std::unique_ptr<GlRenderDevice> device;
	std::unique_ptr<eng::SoundDevice> sound;
	eng::World world; // after the devices: destroyed before them
	std::unique_ptr<SdlPlatform> platform;
	std::unique_ptr<SdlDebugOverlay> overlay;
	std::function<void()> afterStep;
	bool quit = false;
	bool paused = false;         // scripted pause
	double lastPresent = 0;      // seconds, for pacing
	std::vector<uint8_t> pixels; // screenshot scratch
};

} // namespace sdl
