// ImmediateGui: a small immediate-mode GUI that components draw every GUI
// pass (after the frame's drawing), the way debug panels are usually made:
// each call both draws a widget and answers what the user did with it.
// The SDL backend draws it with Dear ImGui; the headless backend records
// every call (RecordingGui) so tests can read a panel and press its buttons.
//
// Components that draw add GuiClient beside Component; GuiSystem runs
// OnGui of every active, enabled client in creation order when a backend
// calls Run with its GUI.
#pragma once

#include "engine/core/World.h"
#include "engine/render/Texture.h"

#include <glm/glm.hpp>

#include <string>
#include <vector>

namespace eng {

class ImmediateGui {
public:
	virtual ~ImmediateGui() = default;
	// A check box; returns the value after the user's click (the given value without one).
	virtual bool Toggle(const std::string &label, bool value) = 0;
	// A push button; true in the pass it was clicked.
	virtual bool Button(const std::string &label) = 0;
	virtual void Label(const std::string &text) = 0;
	// A horizontal slider named id (not shown); returns the value after dragging.
	virtual float Slider(const std::string &id, float value, float min, float max) = 0;
	// A framed vertical group, and a row laying the widgets inside it side by side.
	virtual void BeginBox() = 0;
	virtual void EndBox() = 0;
	virtual void BeginRow() = 0;
	virtual void EndRow() = 0;
	// A texture stretched over a screen rectangle: pixels, origin bottom left.
	virtual void DrawTexture(const glm::vec2 &min, const glm::vec2 &size, const Texture &texture) = 0;
};

class GuiClient {
public:
	virtual ~GuiClient() = default;
	virtual void OnGui(ImmediateGui &gui) = 0;
};

class GuiSystem : public WorldSystem {
public:
	explicit GuiSystem(World &world) : world(world) {}
	// One GUI pass: OnGui of every active, enabled client.
	void Run(ImmediateGui &gui);
	// Whether any component draws a GUI (a backend may skip its GUI frame without). Asked every frame, it walks
	// only the clients the world holds, listed anew when components are added or freed.
	bool HasClients() const;

private:
	World &world;
	mutable std::vector<Component *> clients;
	mutable uint64_t clientsVersion = ~uint64_t(0);
};

} // namespace eng
