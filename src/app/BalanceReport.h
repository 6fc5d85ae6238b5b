// BalanceReport: the figures of a balance run per level, stage and bot, and
// the three ways they are written: a table for the terminal, a JSON file
// (every figure and every run, for scripts and tests) and an HTML page with
// inline SVG charts that needs no network.
//
// Percentiles are nearest-rank over the runs (the median is the 50th), so
// every figure is one a run actually had and the same runs give the same
// text to the byte.
#pragma once

#include "app/BalanceRun.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace balance {

// The value at the p-th percentile (0 to 100) by nearest rank; 0 for no values.
double Percentile(std::vector<double> values, double p);

struct StageSummary {
	int level = 0;
	int stage = 0;
	BotStyle style = BotStyle::Greedy;
	int runs = 0;
	int wins = 0;
	int fails1 = 0;
	int fails2 = 0;
	int stuck = 0;
	double movesMedian = 0, movesP10 = 0, movesP90 = 0;
	double chainMean = 0;
	int chainLongest = 0;
	double bombsEarned = 0;                                   // per run
	double bombsUsed = 0;                                     // per run
	double noWantedShare = 0;                                 // of all moves
	double secondsMedian = 0, secondsP10 = 0, secondsP90 = 0; // at 60 frames a second
	std::vector<int> moves;                                   // per run, in run order (the histogram's data)

	double Rate(int count) const { return runs ? static_cast<double>(count) / runs : 0.0; }
};

// Summaries in level, stage, bot order; records may come in any order.
std::vector<StageSummary> Summarise(std::vector<RunRecord> records);

struct ReportInfo {
	uint64_t seed = 1;
	int runs = 0; // per stage and bot
	std::string scene;
};

std::string TerminalTable(const std::vector<StageSummary> &summaries);
nlohmann::json ReportJson(const ReportInfo &info, const std::vector<StageSummary> &summaries,
	const std::vector<RunRecord> &records);
std::string ReportHtml(const ReportInfo &info, const std::vector<StageSummary> &summaries);

} // namespace balance
