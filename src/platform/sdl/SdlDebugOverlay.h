// SdlDebugOverlay: the Dear ImGui frame over the game. It draws the game's
// own immediate-mode panels (eng::GuiSystem) whenever a component draws
// one, and the debug window toggled by F1: the
// scene tree (every root and child, inactive ones greyed) and, for the
// object picked in it, its transform and the declared fields of each of its
// components as the state dump writes them. It only reads. While it is
// shown it takes the mouse over its own window, so clicks there do not
// reach the game. Behind its window it draws the debug shapes of the
// components that offer them (DebugShapes), through the main camera.
#pragma once

#include "engine/core/Object.h"

#include <string>
#include <vector>

union SDL_Event;

namespace eng {
class SceneObject;
class World;
} // namespace eng

namespace sdl {

class SdlWindow;

class SdlDebugOverlay {
public:
	explicit SdlDebugOverlay(SdlWindow &window);
	~SdlDebugOverlay();
	SdlDebugOverlay(const SdlDebugOverlay &) = delete;
	SdlDebugOverlay &operator=(const SdlDebugOverlay &) = delete;

	bool IsShown() const { return shown; }
	void Toggle() { shown = !shown; }
	// Feeds an event to the overlay; true when the overlay keeps it from the game.
	bool HandleEvent(const SDL_Event &event);
	// Lines shown in a window of their own even while the overlay is hidden (content errors); none when empty.
	void SetNotes(std::vector<std::string> lines) { notes = std::move(lines); }
	// Draws the overlay over the current frame (nothing while hidden and without notes); whether it drew.
	bool Draw(eng::World &world);
	// How much the overlay's text and widgets grow in a window of this logical size:
	// 1 up to 540 pixels on the short side, then with it, in steps of a half.
	static float ScaleFor(int width, int height);
	// The scale the last drawn frame used.
	float Scale() const { return scale; }

private:
	void DrawShapes(eng::World &world);
	void DrawTree(const eng::SceneObject &object);
	void DrawSelection(eng::World &world);

	SdlWindow &window;
	bool gameGui = false; // a component drew a panel in the last frame
	eng::Ref<eng::SceneObject> selected;
	bool ready = false;
	bool shown = false;
	std::vector<std::string> notes;
	float scale = 0.f; // 0 until the first frame is drawn
};

} // namespace sdl
