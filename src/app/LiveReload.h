// LiveReload: while the game runs, a changed file under the content folder
// (or F5) has the whole folder checked again, and when the check passes the
// scene is loaded afresh at the level the game was on (its stage 0). When
// the check fails, the errors are logged and kept for the debug overlay, and
// the running game is left exactly as it was.
//
// Changes are seen by polling: every PollFrames frames the modification time
// and size of every file of the folder are compared with the last look (files
// and folders whose names start with "." are not looked at, as the content
// check skips them). Each check reads the folder through a library of its
// own, so nothing read before the change is reused.
#pragma once

#include "engine/content/ContentLibrary.h"
#include "engine/core/World.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class LiveReload {
public:
	static constexpr uint64_t PollFrames = 30;

	// Watches `content` for the world, which runs `scene` read through `library`.
	LiveReload(eng::World &world, eng::ContentLibrary &library, std::string scene);
	// Gives the world back the library it came with.
	~LiveReload();
	LiveReload(const LiveReload &) = delete;
	LiveReload &operator=(const LiveReload &) = delete;

	// After each frame: on F5, or on a poll frame that sees a changed file, checks and reloads.
	void AfterFrame();
	// Checks the folder and reloads the scene when it passes; true when it was reloaded.
	bool CheckAndReload();

	// The errors of the last check that failed; empty once a check passes.
	const std::vector<std::string> &Errors() const { return errors; }
	int Reloads() const { return reloads; }

private:
	using Snapshot = std::map<std::string, std::pair<std::filesystem::file_time_type, uintmax_t>>;
	Snapshot Look() const;

	eng::World &world;
	eng::ContentLibrary &first;
	std::unique_ptr<eng::ContentLibrary> current;
	std::string scene;
	Snapshot seen;
	std::vector<std::string> errors;
	int reloads = 0;
};
