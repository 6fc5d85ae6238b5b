// Pointer and key input as the game reads it. Backends queue events between
// frames; the world applies them in the input phase of the next frame.
// Screen points are pixels with the origin at the bottom left, y up.
#pragma once

#include <glm/glm.hpp>

#include <string>
#include <vector>

namespace eng {

class Input {
public:
	// --- what the game reads (valid for the current frame) ---
	// The primary button (or first touch) is held.
	bool PointerHeld() const { return held; }
	// It went down / up during this frame (both may be true).
	bool PointerPressed() const { return pressed; }
	bool PointerReleased() const { return released; }
	glm::vec2 PointerPosition() const { return position; }
	bool KeyPressed(const std::string &key) const;
	// The key is held down (between its down and its up event). Names as
	// SDL gives them: "W", "Q", "1", "Left Shift", "Right Ctrl", ...
	bool KeyHeld(const std::string &key) const;
	float Wheel() const { return wheel; }
	// The secondary buttons: 1 the right button, 2 the middle one (0 is the pointer's own).
	bool ButtonHeld(int button) const;
	// How far the pointer moved since the previous frame, in pixels.
	glm::vec2 PointerDelta() const { return position - previousPosition; }

	// --- what backends call between frames ---
	void QueuePointerDown(glm::vec2 screen);
	void QueuePointerMove(glm::vec2 screen);
	void QueuePointerUp(glm::vec2 screen);
	void QueueKey(const std::string &key);
	void QueueWheel(float amount);
	void QueueKeyDown(const std::string &key);
	void QueueKeyUp(const std::string &key);
	void QueueButton(int button, bool down);

	// Applies the queued events for a new frame.
	void BeginFrame();

private:
	struct Event {
		enum Kind { Down, Move, Up, Key, WheelMove, KeyDown, KeyUp, ButtonDown, ButtonUp } kind;
		glm::vec2 position{0.f};
		std::string key;
		float amount = 0;
	};
	std::vector<Event> queue;
	std::vector<std::string> keys;
	std::vector<std::string> heldKeys;
	unsigned buttons = 0; // bit i: secondary button i held
	bool held = false;
	bool pressed = false;
	bool released = false;
	float wheel = 0;
	glm::vec2 position{0.f};
	glm::vec2 previousPosition{0.f};
};

} // namespace eng
