// AppOptions: Wishlink's command line, parsed by CLI11, and the helpers
// that turn its text into what the runs need (the content folder, sizes,
// screenshot requests).
#pragma once

#include <CLI/CLI.hpp>
#include <glm/glm.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct ScreenshotRequest {
	uint64_t frame = 0;
	std::filesystem::path file;
};

struct AppOptions {
	std::string contentDir;
	std::string scene = "scenes/game.json";
	bool headless = false;
	uint64_t seed = 0;
	bool seedGiven = false;
	std::string scriptFile;
	uint64_t frames = 0;
	bool framesGiven = false;
	bool untilIdle = false;
	std::string dumpFile;
	bool checkContent = false;
	std::string settingsDir;
	std::string screen = "1080x1920";
	std::string window = "540x960";
	std::vector<std::string> screenshots; // FRAME:FILE
	bool unpaced = false;
	bool mute = false;
	std::string audio; // "on", "off" or "" (on, off with --headless)
};

// Declares every option on the app.
void AddOptions(CLI::App &app, AppOptions &options);
// Marks which options were given (call after parsing).
void NoteGiven(const CLI::App &app, AppOptions &options);

// The content folder: --content, else $WL_CONTENT_DIR, else a "content"
// folder beside the executable or above it, else the repository's.
std::filesystem::path ContentFolder(const AppOptions &options);
// "1080x1920" as a size (the option's check has already accepted it).
glm::ivec2 ParseSize(const std::string &text);
// The --screenshot requests; false with a reason when one is not FRAME:FILE with a frame from 1.
bool ParseScreenshots(const std::vector<std::string> &texts, std::vector<ScreenshotRequest> &out, std::string &why);
