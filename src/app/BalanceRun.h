// BalanceRun: one bot plays one stage of one level in a headless world of
// its own, through the pointer as a person would, and says how it went.
//
// The run starts a fresh game (level 0 on a first play for the tutorial
// bot; otherwise a game that has been played before, reloaded at the level
// and stage asked for), presses the start button, waits for the board, and
// drags the bot's chains one after the other. A drag rests on each tile for
// FramesPerTile frames; after a release the bot waits until the board has
// refilled and the collected tiles have reached their targets. The run ends
// on the frame the stage is judged (a tally reaches ten), or as "stuck" when
// the board has no chain left or the stage runs past MaxFrames.
#pragma once

#include "app/BalanceBots.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace balance {

constexpr int FramesPerTile = 6;
constexpr uint64_t MaxFrames = 60 * 60 * 10;

struct RunTask {
	int level = 0;
	int stage = 0;
	BotStyle style = BotStyle::Greedy;
	int run = 0;
	uint64_t seed = 1;
};

struct RunRecord {
	RunTask task;
	// "win", "fail1" (slot 1 reached ten), "fail2", "stuck", or "error" (the scene did not load).
	std::string outcome = "error";
	int moves = 0;
	std::vector<int> chains; // tiles dragged per move
	int bombsEarned = 0;     // bombs that appeared on the board
	int bombsUsed = 0;       // bombs collected
	int noWantedChain = 0;   // moves made when no chain could start on the wanted kind
	int misdrags = 0;        // drags whose chain on the board was not the one planned
	uint64_t startFrame = 0; // the world's frame when the start button was pressed
	uint64_t endFrame = 0;   // the world's frame when the run ended
	std::array<int, 3> tallies = {0, 0, 0};

	// Frames from the start button to the end.
	uint64_t Frames() const { return endFrame - startFrame; }
};

nlohmann::json ToJson(const RunRecord &record);
RunRecord RecordFromJson(const nlohmann::json &j);

struct RunSetup {
	std::filesystem::path content;
	std::string scene = "scenes/game.json";
	// When set, the state dump at the end of the run is written here.
	std::filesystem::path dumpFile;
};

RunRecord PlayRun(const RunTask &task, const RunSetup &setup);

// Levels in the scene's level list; 0 when the scene does not load (errors filled).
int CountLevels(const RunSetup &setup, std::vector<std::string> &errors);

// The seed of one run, mixed from the report's seed and the run's place.
uint64_t RunSeed(uint64_t seed, int level, int stage, BotStyle style, int run);

} // namespace balance
