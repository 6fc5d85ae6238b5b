// HeadlessRunner: the game without a window, for tests, scripted runs and
// the command line. It owns a world with a fixed frame time, a seeded random
// source, a screen size, stored settings (a file in a folder, or in memory)
// and a content library, loads a scene, and steps frames when asked.
//
// Pointer helpers queue input as a finger gives it, at screen pixels with the
// origin at the bottom left; queued input is seen in the next frame. Pausing
// only notifies the components (OnAppPause): the world keeps stepping, since
// a headless run has no background to go to. After Quit no frame runs.
#pragma once

#include "engine/content/ContentLibrary.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "platform/headless/InputScript.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace eng {

struct HeadlessOptions {
	std::filesystem::path content = "content";
	float frameTime = 1.f / 60.f;
	uint64_t seed = 1;
	glm::ivec2 screen{1080, 1920};
	// Where the stored settings file lives ("settings.json" in it); empty keeps them in memory.
	std::filesystem::path settingsFolder;
};

class HeadlessRunner {
public:
	explicit HeadlessRunner(HeadlessOptions options = {});
	~HeadlessRunner();
	HeadlessRunner(const HeadlessRunner &) = delete;
	HeadlessRunner &operator=(const HeadlessRunner &) = delete;

	// Loads a scene into the world; false when it is broken (GetContent().Errors() says why).
	bool LoadScene(const std::string &path);

	// Steps the world `frames` times by the fixed frame time (nothing after Quit).
	void Step(int frames = 1);
	// Steps until the predicate holds (tested before each frame) or maxFrames
	// frames have run; returns whether it held.
	bool RunUntil(const std::function<bool()> &predicate, int maxFrames);
	// No timed sequence or tween is running and the pointer is up.
	bool IsIdle();

	// Pointer and key input, seen in the next frame.
	void Press(glm::vec2 point);
	void Move(glm::vec2 point);
	void Release(glm::vec2 point);
	void Key(const std::string &name);
	// Presses at `from`, steps; moves in `frames` even steps to `to`, stepping
	// after each; releases at `to` and steps once more (frames + 2 frames in all).
	void Drag(glm::vec2 from, glm::vec2 to, int frames = 10);

	// The app goes to the background (true) or comes back (false).
	void Pause(bool paused);
	// The app quits: OnAppQuit runs once; later steps do nothing.
	void Quit();
	bool IsPaused() const { return paused; }
	bool HasQuit() const { return quit; }

	// Runs a script: before each frame the events of that frame apply (events
	// of frames already past apply before the next one). Runs until the world
	// has stepped to `lastFrame` (0: the script's last event frame) or the
	// script quits.
	void RunScript(const InputScript &script, uint64_t lastFrame = 0);

	World &GetWorld() { return world; }
	ContentLibrary &GetContent() { return content; }
	Settings &GetSettings() { return settings; }
	const HeadlessOptions &Options() const { return options; }

private:
	HeadlessOptions options;
	Settings settings;
	ContentLibrary content;
	World world; // last: destroyed before what it points to
	bool paused = false;
	bool quit = false;
};

} // namespace eng
