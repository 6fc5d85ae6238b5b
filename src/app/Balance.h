// Balance: `wishlink --balance` plays every stage of every level many times
// with bots (BalanceBots.h), each run in a fresh headless world (BalanceRun.h),
// and writes what happened (BalanceReport.h).
//
// The runs go to a pool of worker processes: the program starts copies of
// itself with --balance-worker and fixed arguments, hands each a run at a
// time on its standard input ("level stage bot run seed") and reads one JSON
// line per run back. A world reaches its objects through process-wide
// registries, so one world per process is the safe way to play in parallel.
// Each run's seed comes from the report's seed and the run's place, and the
// figures are gathered in a fixed order: the same seed gives the same report
// whatever the number of workers.
#pragma once

#include "app/AppOptions.h"

#include <string>

struct BalanceOptions {
	bool balance = false;
	int runs = 200;
	int level = -1; // -1: every level in the scene's list
	int stage = -1; // -1: every stage
	std::string out = "balance-report.html";
	std::string json;
	int jobs = 0; // 0: one per core
	std::string dumps;
	bool worker = false;
};

void AddBalanceOptions(CLI::App &app, BalanceOptions &options);

// The balance report; 0 when every run played, 1 otherwise.
int RunBalance(const AppOptions &app, const BalanceOptions &options);
// A worker of the pool: plays the runs named on standard input until it closes.
int RunBalanceWorker(const AppOptions &app, const BalanceOptions &options);
