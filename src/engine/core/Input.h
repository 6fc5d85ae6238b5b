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
	float Wheel() const { return wheel; }

	// --- what backends call between frames ---
	void QueuePointerDown(glm::vec2 screen);
	void QueuePointerMove(glm::vec2 screen);
	void QueuePointerUp(glm::vec2 screen);
	void QueueKey(const std::string &key);
	void QueueWheel(float amount);

	// Applies the queued events for a new frame.
	void BeginFrame();

private:
	struct Event {
		enum Kind { Down, Move, Up, Key, WheelMove } kind;
		glm::vec2 position{0.f};
		std::string key;
		float amount = 0;
	};
	std::vector<Event> queue;
	std::vector<std::string> keys;
	bool held = false;
	bool pressed = false;
	bool released = false;
	float wheel = 0;
	glm::vec2 position{0.f};
};

} // namespace eng
