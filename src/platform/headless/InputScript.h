// InputScript: scripted input for headless runs, a JSON list of events,
// each applied just before the world frame it names (docs/scripts.md):
//
//     [{"frame": 10, "down": [540, 600]}, {"frame": 12, "move": [620, 600]},
//      {"frame": 14, "up": [620, 600]}, {"frame": 20, "key": "Escape"},
//      {"frame": 30, "pause": true}, {"frame": 31, "pause": false},
//      {"frame": 40, "quit": true}]
//
// Points are screen pixels, origin at the bottom left. Frames count from 1
// (the first frame the world steps). Events of one frame apply in the order
// written; the list need not be sorted.
#pragma once

#include "engine/ContentLibrary.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace eng {

class InputScript {
public:
	enum class Action { Down, Move, Up, Key, Pause, Quit };
	struct Event {
		uint64_t frame = 1;
		Action action = Action::Down;
		glm::vec2 point{0.f}; // Down, Move, Up
		std::string key;      // Key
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
