// SdlPlatform: SDL's events as the world hears them.
//
// The pointer is the left mouse button or the first finger on the screen
// (whichever comes first; another finger is ignored until it lifts), given
// to eng::Input in drawable pixels with the origin at the bottom left, y up.
// Keys (by SDL's key names, "Escape", "F2", "A") and the wheel are queued
// for tools. Minimising the window or sending the app to the background
// pauses the app (World::SendAppPause(true)) and coming back resumes it;
// closing the window, or Ctrl+Q, asks to quit (the runner then sends
// World::SendAppQuit, so stored settings are written). F1 is kept for the
// debug overlay and not queued.
#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <functional>

union SDL_Event;

namespace eng {
class World;
}

namespace sdl {

class SdlWindow;

class SdlPlatform {
public:
	SdlPlatform(SdlWindow &window, eng::World &world);

	// Handles every waiting event.
	void Pump();
	// Waits up to `milliseconds` for an event, then handles what came (used while paused).
	void Wait(int milliseconds);

	bool QuitRequested() const { return quitRequested; }
	void RequestQuit() { quitRequested = true; }
	// The window is minimised or the app is in the background: frames should not run.
	bool InBackground() const { return background; }
	// F1 presses since the last call.
	int TakeOverlayToggles();

	// Sees every event first; returning true keeps it from the game (the debug overlay's mouse capture).
	void SetEventFilter(std::function<bool(const SDL_Event &)> filter) { eventFilter = std::move(filter); }

	// A window point (logical pixels, origin top left) as a screen point of the world.
	glm::vec2 ToScreen(float x, float y) const;

private:
	void Handle(const SDL_Event &event);
	void SetBackground(bool value);

	SdlWindow &window;
	eng::World &world;
	std::function<bool(const SDL_Event &)> eventFilter;
	enum class Source { None, Mouse, Finger } source = Source::None;
	int64_t finger = 0;
	bool quitRequested = false;
	bool background = false;
	int overlayToggles = 0;
};

} // namespace sdl
