// InputScript: scripted input for headless runs, a JSON list of events,
// each applied just before the world frame it names (docs/scripts.md):
//
//     [{"frame": 10, "down": [540, 600]}, {"frame": 12, "move": [620, 600]},
//      {"frame": 14, "up": [620, 600]}, {"frame": 20, "key": "Escape"},
//      {"frame": 21, "keydown": "Left Shift"}, {"frame": 25, "keyup": "Left Shift"},
//      {"frame": 22, "buttondown": 1}, {"frame": 24, "buttonup": 1}, {"frame": 26, "wheel": -1},
//      {"frame": 30, "pause": true}, {"frame": 31, "pause": false},
//      {"frame": 40, "quit": true}]
//
// Keys held with keydown stay held until their keyup; buttons are the
// secondary mouse buttons (1 right, 2 middle). Points are screen pixels, origin at the bottom left. Frames count from 1
// (the first frame the world steps). Events of one frame apply in the order
// written; the list need not be sorted.
#pragma once

#include "engine/content/ContentLibrary.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace eng {

class InputScript {
public:
	enum class Action { Down, Move, Up, Key, Pause, Quit, KeyDown, KeyUp, ButtonDown, ButtonUp, Wheel };
	struct Event {
		uint64_t frame = 1;
		Action action = Action::Down;
		glm::vec2 point{0.f}; // Down, Move, Up
		std::string key;      // Key, KeyDown, KeyUp
		int button = 0;       // ButtonDown, ButtonUp
		float wheel = 0;      // Wheel
		bool paused = false;  // Pause
	};

	// Parses a script; every error is added to `errors` (named by `file`).
	// Returns false (and keeps no events) when there was any.
	bool Parse(const Json &script, const std::string &file, std::vector<ContentError> &errors);
	// Reads and parses a script file.
	bool ParseFile(const std::filesystem::path &file, std::vector<ContentError> &errors);

	// True for a name a window gives its keys ("Escape", "Space", "A", "7", "F1", "Left Ctrl", ...).
	static bool IsKeyName(const std::string &name);

	// The events ordered by frame (the written order within a frame).
	const std::vector<Event> &Events() const { return events; }
	// The frame of the last event, 0 for an empty script.
	uint64_t LastFrame() const { return events.empty() ? 0 : events.back().frame; }

private:
	std::vector<Event> events;
};

} // namespace eng
