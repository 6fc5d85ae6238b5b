/*
 * Splits a balance report into single runs, plays them in child processes and gathers the answers.
 * RunBalance builds the task list, starts the workers and polls their output pipes;
 * RunBalanceWorker is the other end, a loop that reads a task line and answers with a JSON line. A
 * worker gets its next task only after answering the last, so it has at most one run in flight. An
 * answer is stored at its task's index, which keeps the report independent of who finishes first.
 */
#include "app/Balance.h"

#include "app/BalanceReport.h"
#include "app/BalanceRun.h"
#include "engine/core/Log.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

extern char **environ;

namespace fs = std::filesystem;

namespace {

using balance::BotStyle;
using balance::RunRecord;
using balance::RunTask;

// One child process as the parent sees it. A descriptor of -1 means closed, task is an index into
// both the task list and the records, and buffer holds output that has not yet formed a full line.
struct Worker {
	pid_t pid = -1;
	int input = -1;  // we write runs here
	int output = -1; // it answers here
	std::string buffer;
	long task = -1; // the run it plays, -1 when idle
};

// Starts args[0] with its standard input and output on two pipes, and closes what it opened when
// it fails. The parent's ends are marked close-on-exec because a later worker holding a copy of
// this one's input end would keep that pipe open: this worker would never see its input end, and
// the final waitpid would hang.
bool StartWorker(const std::vector<std::string> &args, Worker &w)
{
	int toChild[2], fromChild[2];
	if(pipe(toChild) != 0)
		return false;
	if(pipe(fromChild) != 0)
	{
		close(toChild[0]);
		close(toChild[1]);
		return false;
	}
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
	posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
	posix_spawn_file_actions_addclose(&actions, toChild[1]);
	posix_spawn_file_actions_addclose(&actions, fromChild[0]);
	// The pointers refer to the strings in args, which stay alive through the spawn; the list must
	// end with a null pointer.
	std::vector<char *> argv;
	argv.reserve(args.size() + 1);
	for(const std::string &a : args)
		argv.push_back(const_cast<char *>(a.c_str()));
	argv.push_back(nullptr);
	const int status = posix_spawn(&w.pid, argv[0], &actions, nullptr, argv.data(), environ);
	posix_spawn_file_actions_destroy(&actions);
	// The parent gives up the child's ends. If it kept the write end of the output pipe, reading
	// would never report that the worker had gone.
	close(toChild[0]);
	close(fromChild[1]);
	if(status != 0)
	{
		close(toChild[1]);
		close(fromChild[0]);
		return false;
	}
	// Later workers must not inherit this one's pipe ends.
	fcntl(toChild[1], F_SETFD, FD_CLOEXEC);
	fcntl(fromChild[0], F_SETFD, FD_CLOEXEC);
	w.input = toChild[1];
	w.output = fromChild[0];
	return true;
}

// A pipe may take only part of the text, so this writes on from where it stopped and retries after
// a signal. A worker that is gone makes it return false.
bool WriteAll(int fd, const std::string &text)
{
	size_t done = 0;
	while(done < text.size())
	{
		const ssize_t n = write(fd, text.data() + done, text.size() - done);
		if(n < 0 && errno == EINTR)
			continue;
		if(n <= 0)
			return false;
		done += static_cast<size_t>(n);
	}
	return true;
}

// For example "0 2 greedy 5 77". The worker reads the fields in this same order, split at spaces,
// so a style name must not contain one.
std::string TaskLine(const RunTask &s)
{
	return std::to_string(s.level) + " " + std::to_string(s.stage) + " " + balance::StyleName(s.style) + " " +
		std::to_string(s.run) + " " + std::to_string(s.seed) + "\n";
}

// Draws the bar on standard error. A terminal gets one line redrawn in place; otherwise a new line
// appears when the tenth changes and at the end. With 500 of 2000 runs done, 10 of 40 cells are
// filled and the tenth is 2.
class Progress {
public:
	explicit Progress(size_t total) : total(total), tty(isatty(STDERR_FILENO)) {}
	void Show(size_t done)
	{
		const int width = 40;
		const int filled = total ? static_cast<int>(done * width / total) : width;
		const int percent = total ? static_cast<int>(done * 100 / total) : 100;
		if(!tty && percent / 10 == shownTenth && done != total)
			return;
		shownTenth = percent / 10;
		std::cerr << (tty ? "\r" : "") << "[" << std::string(static_cast<size_t>(filled), '#')
				  << std::string(static_cast<size_t>(width - filled), '-') << "] " << done << "/" << total << " runs"
				  << (tty && done != total ? "" : "\n") << std::flush;
	}

private:
	size_t total;
	bool tty;
	int shownTenth = -1;
};

// For example L0-S2-greedy-5.json. Level, stage, style and run together are unique in a report, so
// workers writing into one folder don't overwrite each other.
std::string DumpName(const RunTask &s)
{
	return "L" + std::to_string(s.level) + "-S" + std::to_string(s.stage) + "-" + balance::StyleName(s.style) + "-" +
		std::to_string(s.run) + ".json";
}

// Unlike the game runs, a report without --seed uses a fixed seed, so repeating the command
// repeats the runs.
uint64_t ReportSeed(const AppOptions &app)
{
	return app.seedGiven ? app.seed : 1;
}

} // namespace

void AddBalanceOptions(CLI::App &app, BalanceOptions &o)
{
	app.add_flag("--balance", o.balance, "Play every stage with bots and report how it went (docs/levels.md)");
	app.add_option("--runs", o.runs, "Balance: runs per stage and bot")
		->capture_default_str()
		->check(CLI::Range(1, 100000));
	// The upper bound depends on the scene, so RunBalance checks it once the levels are counted.
	app.add_option("--level", o.level, "Balance: only this level of the scene's level list")
		->check(CLI::NonNegativeNumber);
	app.add_option("--stage", o.stage, "Balance: only this stage (0 to 2)")->check(CLI::Range(0, 2));
	app.add_option("--out", o.out, "Balance: the HTML report")->capture_default_str();
	app.add_option("--json", o.json, "Balance: also write every figure and every run as JSON");
	app.add_option("--jobs", o.jobs, "Balance: worker processes (default: one per core)")->check(CLI::Range(1, 256));
	app.add_option("--balance-dumps", o.dumps, "Balance: write each run's state dump, as it ended, into DIR");
	app.add_flag("--balance-worker", o.worker, "Plays the runs named on standard input (started by --balance)")
		->group("");
}

int RunBalance(const AppOptions &app, const BalanceOptions &o)
{
	balance::RunSetup setup;
	setup.content = ContentFolder(app);
	setup.scene = app.scene;
	std::vector<std::string> errors;
	const int levels = balance::CountLevels(setup, errors);
	if(levels == 0)
	{
		for(const std::string &e : errors)
			std::cerr << e << "\n";
		std::cerr << "wishlink: the scene " << app.scene << " could not be loaded\n";
		return 1;
	}
	if(o.level >= levels)
	{
		std::cerr << "wishlink: --level " << o.level << ": the scene's level list holds levels 0 to " << levels - 1
				  << "\n";
		return 1;
	}
	if(!o.dumps.empty())
	{
		std::error_code ec;
		fs::create_directories(o.dumps, ec);
	}

	const uint64_t seed = ReportSeed(app);
	// Two bots play each chosen stage, and the tutorial bot joins at level 0, stage 0. Three
	// levels at 200 runs make 3 x 3 x 2 x 200 + 200 = 3800 tasks. Seeds come from a run's place
	// and not its index here, so --level and --stage leave the seeds of the remaining runs
	// unchanged.
	std::vector<RunTask> tasks;
	for(int level = 0; level < levels; ++level)
		for(int stage = 0; stage < 3; ++stage)
		{
			if((o.level >= 0 && level != o.level) || (o.stage >= 0 && stage != o.stage))
				continue;
			std::vector<BotStyle> styles = {BotStyle::Greedy, BotStyle::Careless};
			if(level == 0 && stage == 0)
				styles.push_back(BotStyle::Tutorial);
			for(BotStyle style : styles)
				for(int run = 0; run < o.runs; ++run)
					tasks.push_back({level, stage, style, run, balance::RunSeed(seed, level, stage, style, run)});
		}

	std::error_code ec;
	const fs::path self = fs::read_symlink("/proc/self/exe", ec);
	// The content folder is passed as already resolved, so the workers use the parent's choice and
	// don't search again.
	std::vector<std::string> args = {self.string(), "--balance-worker", "--content", setup.content.string(), "--scene",
		setup.scene};
	if(!o.dumps.empty())
	{
		args.push_back("--balance-dumps");
		args.push_back(o.dumps);
	}
	// hardware_concurrency may return 0 when the count is unknown.
	const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
	// Five tasks on eight cores start five workers, so each has a first task.
	const size_t jobs = std::min(tasks.size(), static_cast<size_t>(o.jobs > 0 ? o.jobs : cores));

	// Writing to a worker that has died would otherwise kill this process; ignored, the write
	// fails and WriteAll reports it.
	signal(SIGPIPE, SIG_IGN);
	std::vector<Worker> workers(jobs);
	for(Worker &w : workers)
		if(!StartWorker(args, w))
		{
			std::cerr << "wishlink: could not start a balance worker: " << std::strerror(errno) << "\n";
			return 1;
		}

	std::vector<RunRecord> records(tasks.size());
	size_t next = 0, done = 0;
	bool broken = false;
	Progress progress(tasks.size());
	progress.Show(0);
	// Hands over the next task. When none is left it closes the worker's input, which ends the
	// worker's loop, and the -1 keeps the cleanup from closing it twice.
	const auto give = [&](Worker &w) {
		if(next < tasks.size())
		{
			w.task = static_cast<long>(next);
			if(!WriteAll(w.input, TaskLine(tasks[next++])))
				broken = true;
		}
		else
		{
			w.task = -1;
			close(w.input);
			w.input = -1;
		}
	};
	for(Worker &w : workers)
		give(w);
	while(done < tasks.size() && !broken)
	{
		// Built anew each round, because workers whose output has closed must drop out.
		std::vector<pollfd> fds;
		std::vector<Worker *> owners;
		for(Worker &w : workers)
			if(w.output >= 0)
			{
				fds.push_back({w.output, POLLIN, 0});
				owners.push_back(&w);
			}
		if(fds.empty())
		{
			broken = true;
			break;
		}
		if(poll(fds.data(), fds.size(), -1) < 0)
		{
			if(errno == EINTR)
				continue;
			broken = true;
			break;
		}
		for(size_t i = 0; i < fds.size(); ++i)
		{
			// A hang-up also leads to a read: output still in the pipe comes first, then the zero
			// that marks its end.
			if(!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
				continue;
			Worker &w = *owners[i];
			char chunk[4096];
			const ssize_t n = read(w.output, chunk, sizeof(chunk));
			if(n <= 0)
			{
				close(w.output);
				w.output = -1;
				// An idle worker is expected to leave; one that still owes an answer has failed.
				if(w.task >= 0)
					broken = true;
				continue;
			}
			w.buffer.append(chunk, static_cast<size_t>(n));
			size_t end;
			// A read can bring half a line or several, so complete lines are taken out and the
			// rest waits for the next chunk.
			while((end = w.buffer.find('\n')) != std::string::npos)
			{
				const std::string line = w.buffer.substr(0, end);
				w.buffer.erase(0, end + 1);
				if(w.task < 0)
					continue;
				try
				{
					records[static_cast<size_t>(w.task)] = balance::RecordFromJson(nlohmann::json::parse(line));
				}
				catch(const std::exception &e)
				{
					std::cerr << "wishlink: a balance worker answered " << line << " (" << e.what() << ")\n";
					broken = true;
				}
				++done;
				progress.Show(done);
				give(w);
			}
		}
	}
	// The pipes are closed before the wait, since a worker still waiting for input would not exit.
	for(Worker &w : workers)
	{
		if(w.input >= 0)
			close(w.input);
		if(w.output >= 0)
			close(w.output);
		int status = 0;
		waitpid(w.pid, &status, 0);
	}
	if(broken)
	{
		std::cerr << "wishlink: a balance worker stopped before its runs were done\n";
		return 1;
	}

	int status = 0;
	int errorsSeen = 0, misdrags = 0;
	// A scene that failed to load makes the exit status 1; misdrags only give a warning.
	for(const RunRecord &r : records)
	{
		errorsSeen += r.outcome == "error";
		misdrags += r.misdrags;
	}
	const std::vector<balance::StageSummary> summaries = balance::Summarise(records);
	std::cout << balance::TerminalTable(summaries);
	if(errorsSeen)
	{
		std::cerr << "wishlink: " << errorsSeen << " run(s) could not load the scene\n";
		status = 1;
	}
	if(misdrags)
		std::cerr << "wishlink: " << misdrags << " drag(s) picked other tiles than the bot meant\n";

	balance::ReportInfo info;
	info.seed = seed;
	info.runs = o.runs;
	info.scene = setup.scene;
	std::ofstream html(o.out);
	html << balance::ReportHtml(info, summaries);
	// A failed report doesn't stop the JSON from being tried.
	if(!html)
	{
		std::cerr << "wishlink: could not write the report to " << o.out << "\n";
		status = 1;
	}
	else
		std::cout << "report: " << o.out << "\n";
	if(!o.json.empty())
	{
		std::ofstream json(o.json);
		json << balance::ReportJson(info, summaries, records).dump(1) << "\n";
		if(!json)
		{
			std::cerr << "wishlink: could not write " << o.json << "\n";
			status = 1;
		}
	}
	return status;
}

// Standard output carries nothing but answers here, because the parent parses each line of it as a
// record. The loop ends with status 0 when the parent closes the input.
int RunBalanceWorker(const AppOptions &app, const BalanceOptions &o)
{
	// Only what goes wrong reaches the terminal; the parent's progress bar owns it.
	eng::Log::SetSink([](eng::LogLevel level, std::string_view message) {
		if(level == eng::LogLevel::Error)
			std::cerr << "wishlink worker: " << message << "\n";
	});
	balance::RunSetup setup;
	setup.content = ContentFolder(app);
	setup.scene = app.scene;
	std::string line;
	while(std::getline(std::cin, line))
	{
		std::istringstream in(line);
		RunTask task;
		std::string style;
		// Returning on a malformed line closes the output with a task still open, which the parent
		// takes as a failure.
		if(!(in >> task.level >> task.stage >> style >> task.run >> task.seed) ||
			!balance::ParseStyle(style, task.style))
		{
			std::cerr << "wishlink worker: not a run: " << line << "\n";
			return 1;
		}
		setup.dumpFile = o.dumps.empty() ? fs::path() : fs::path(o.dumps) / DumpName(task);
		// dump() without an indent keeps the record on one line, so the newline marks its end. The
		// flush is needed because the parent sends no further task until it has this answer; left
		// in the buffer, both sides would wait.
		std::cout << balance::ToJson(balance::PlayRun(task, setup)).dump() << "\n" << std::flush;
	}
	return 0;
}
