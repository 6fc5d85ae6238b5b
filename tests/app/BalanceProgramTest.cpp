// The balance report as a designer makes it: the program plays a few runs of
// every stage in its worker processes, and what it reports is held against
// the state dump each run left at its end.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

struct Result {
	int status = -1;
	std::string out;
};

// Runs the program with these arguments (no shell), its standard output into a string.
Result RunProgram(const std::vector<std::string> &args, const fs::path &folder)
{
	const fs::path outFile = folder / "stdout.txt";
	const pid_t pid = fork();
	if(pid == 0)
	{
		FILE *f = std::fopen(outFile.c_str(), "w");
		if(!f)
			_exit(127);
		dup2(fileno(f), STDOUT_FILENO);
		std::vector<char *> argv;
		static std::string program = WL_APP_PROGRAM;
		argv.push_back(program.data());
		for(const std::string &a : args)
			argv.push_back(const_cast<char *>(a.c_str()));
		argv.push_back(nullptr);
		execv(program.c_str(), argv.data());
		_exit(127);
	}
	Result r;
	int status = 0;
	waitpid(pid, &status, 0);
	r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	std::ifstream in(outFile);
	std::stringstream text;
	text << in.rdbuf();
	r.out = text.str();
	return r;
}

json ReadJson(const fs::path &file)
{
	std::ifstream in(file);
	return json::parse(in);
}

std::string ReadText(const fs::path &file)
{
	std::ifstream in(file);
	std::stringstream text;
	text << in.rdbuf();
	return text.str();
}

// Every component of a type in a state dump, depth first.
void FindComponents(const json &objects, const std::string &type, std::vector<json> &found)
{
	for(const json &o : objects)
	{
		for(const json &c : o.at("components"))
			if(c.at("type") == type)
				found.push_back(c);
		FindComponents(o.at("children"), type, found);
	}
}

json OnlyComponent(const json &dump, const std::string &type)
{
	std::vector<json> found;
	FindComponents(dump.at("objects"), type, found);
	EXPECT_EQ(found.size(), 1u) << type;
	return found.empty() ? json::object() : found.front().at("fields");
}

double NearestRank(std::vector<double> v, double p)
{
	std::sort(v.begin(), v.end());
	const size_t rank = static_cast<size_t>(std::max(1.0, std::ceil(p / 100.0 * static_cast<double>(v.size()))));
	return v[rank - 1];
}

class Folder {
public:
	Folder()
	{
		path = fs::temp_directory_path() /
			("wl-balance-" + std::to_string(getpid()) + "-" +
				::testing::UnitTest::GetInstance()->current_test_info()->name());
		fs::remove_all(path);
		fs::create_directories(path);
	}
	~Folder() { fs::remove_all(path); }
	fs::path path;
};

} // namespace

TEST(BalanceProgram, EveryFigureAgreesWithTheStateDumpsOfItsRuns)
{
	Folder tmp;
	const fs::path dumps = tmp.path / "dumps";
	const Result r = RunProgram({"--balance", "--runs", "3", "--jobs", "3", "--seed", "5", "--out",
									(tmp.path / "report.html").string(), "--json", (tmp.path / "report.json").string(),
									"--balance-dumps", dumps.string()},
		tmp.path);
	ASSERT_EQ(r.status, 0) << r.out;
	const json report = ReadJson(tmp.path / "report.json");

	// Every level of the scene's list, the example level (index 2) too; the tutorial bot only on the first board.
	std::map<std::tuple<int, int, std::string>, json> stages;
	for(const json &s : report.at("stages"))
		stages[{s.at("level"), s.at("stage"), s.at("bot")}] = s;
	EXPECT_EQ(stages.size(), 3u * 3u * 2u + 1u);
	for(int level = 0; level < 3; ++level)
		for(int stage = 0; stage < 3; ++stage)
		{
			EXPECT_TRUE(stages.count({level, stage, "greedy"})) << level << " " << stage;
			EXPECT_TRUE(stages.count({level, stage, "careless"})) << level << " " << stage;
			EXPECT_EQ(stages.count({level, stage, "tutorial"}), level == 0 && stage == 0 ? 1u : 0u);
		}

	struct Tally {
		int runs = 0, wins = 0, fails1 = 0, fails2 = 0;
		std::vector<double> moves, seconds;
	};
	std::map<std::tuple<int, int, std::string>, Tally> fromDumps;
	const std::vector<std::string> names = {"win", "fail1", "fail2"};
	ASSERT_EQ(report.at("runs").size(), 19u * 3u);
	int bombsUsed = 0;
	for(const json &run : report.at("runs"))
	{
		const int level = run.at("level"), stage = run.at("stage");
		const std::string bot = run.at("bot");
		// Built with a stream: GCC 12 at -O3 warns falsely (stringop-overflow) on this chain of string additions.
		std::ostringstream name;
		name << 'L' << level << "-S" << stage << '-' << bot << '-' << run.at("run").get<int>() << ".json";
		const fs::path file = dumps / name.str();
		ASSERT_TRUE(fs::exists(file)) << file;
		const json dump = ReadJson(file);
		SCOPED_TRACE(file.string());

		// The dump is the world on the run's last frame, at the level and stage the run was for.
		EXPECT_EQ(dump.at("frame"), run.at("endFrame"));
		EXPECT_EQ(dump.at("seed"), run.at("seed"));
		const json game = OnlyComponent(dump, "GameManager");
		EXPECT_EQ(game.at("_levelNum"), level);
		EXPECT_EQ(OnlyComponent(dump, "LevelItem").at("_leveNum"), stage);
		const std::vector<int> tallies = {game.at("_winNum"), game.at("_failNum"), game.at("_otherFailNum")};
		EXPECT_EQ(json(tallies), run.at("tallies"));
		const json board = OnlyComponent(dump, "CompoundManager");
		EXPECT_EQ(board.at("_canTouch"), false) << "the stage was judged";
		EXPECT_EQ(board.at("_isFirstPlay"), bot == "tutorial" ? 0 : 1) << "only the tutorial bot plays a first play";

		// The outcome is the slot whose tally reached ten (when a chain brought two there at once, one of them).
		std::vector<std::string> atTen;
		for(size_t s = 0; s < 3; ++s)
			if(tallies[s] >= 10)
				atTen.push_back(names[s]);
		ASSERT_FALSE(atTen.empty());
		const std::string outcome = run.at("outcome");
		EXPECT_NE(std::find(atTen.begin(), atTen.end(), outcome), atTen.end()) << outcome;
		if(atTen.size() == 1)
		{
			EXPECT_EQ(outcome, atTen.front());
		}

		Tally &t = fromDumps[{level, stage, bot}];
		++t.runs;
		t.wins += outcome == "win";
		t.fails1 += outcome == "fail1";
		t.fails2 += outcome == "fail2";
		t.moves.push_back(run.at("moves").get<double>());
		t.seconds.push_back((dump.at("frame").get<double>() - run.at("startFrame").get<double>()) / 60.0);
		EXPECT_EQ(run.at("chains").size(), run.at("moves").get<size_t>());
		EXPECT_EQ(run.at("misdrags"), 0) << "every drag picked the tiles its bot meant";

		// A bomb is on the board before it is used: a drawn board has none, the tutorial's has its preset ones.
		int preset = 0;
		if(bot == "tutorial")
			for(const json &kind : game.at("_levelSetting"))
				preset += kind == "Bomb";
		EXPECT_LE(run.at("bombsUsed").get<int>(), run.at("bombsEarned").get<int>() + preset);
		bombsUsed += run.at("bombsUsed").get<int>();
	}
	EXPECT_GT(bombsUsed, 0) << "some run used a bomb, so the check above can tell";

	for(const auto &[key, t] : fromDumps)
	{
		const json &s = stages.at(key);
		SCOPED_TRACE(std::get<0>(key) * 10 + std::get<1>(key));
		EXPECT_EQ(s.at("runs"), t.runs);
		EXPECT_DOUBLE_EQ(s.at("winRate").get<double>(), static_cast<double>(t.wins) / t.runs);
		EXPECT_DOUBLE_EQ(s.at("failRate1").get<double>(), static_cast<double>(t.fails1) / t.runs);
		EXPECT_DOUBLE_EQ(s.at("failRate2").get<double>(), static_cast<double>(t.fails2) / t.runs);
		EXPECT_DOUBLE_EQ(s.at("movesMedian").get<double>(), NearestRank(t.moves, 50));
		EXPECT_DOUBLE_EQ(s.at("movesP10").get<double>(), NearestRank(t.moves, 10));
		EXPECT_DOUBLE_EQ(s.at("movesP90").get<double>(), NearestRank(t.moves, 90));
		EXPECT_DOUBLE_EQ(s.at("secondsMedian").get<double>(), NearestRank(t.seconds, 50));
		EXPECT_DOUBLE_EQ(s.at("secondsP90").get<double>(), NearestRank(t.seconds, 90));
	}

	// The terminal table has a row per stage and bot; the page draws a histogram per row and needs no network.
	int rows = 0;
	std::istringstream lines(r.out);
	for(std::string line; std::getline(lines, line);)
		rows += line.find("greedy") != std::string::npos || line.find("careless") != std::string::npos ||
			line.find("tutorial") != std::string::npos;
	EXPECT_EQ(rows, 19);
	const std::string html = ReadText(tmp.path / "report.html");
	size_t svgs = 0;
	for(size_t at = html.find("<svg"); at != std::string::npos; at = html.find("<svg", at + 1))
		++svgs;
	EXPECT_EQ(svgs, 19u + 1u) << "a histogram per stage and bot, and the win rates";
	EXPECT_EQ(html.find("<script"), std::string::npos);
	EXPECT_EQ(html.find("src="), std::string::npos);
	EXPECT_EQ(html.find("href="), std::string::npos);
	EXPECT_EQ(html.find("https:"), std::string::npos);
}

TEST(BalanceProgram, TheSameSeedGivesTheSameReportWhateverTheWorkers)
{
	Folder tmp;
	const auto report = [&](const std::string &seed, const std::string &jobs) {
		const fs::path out = tmp.path / ("r" + seed + "-" + jobs + ".html");
		const fs::path js = tmp.path / ("r" + seed + "-" + jobs + ".json");
		const Result r = RunProgram({"--balance", "--level", "2", "--stage", "1", "--runs", "3", "--seed", seed,
										"--jobs", jobs, "--out", out.string(), "--json", js.string()},
			tmp.path);
		EXPECT_EQ(r.status, 0);
		return ReadText(out) + ReadText(js);
	};
	const std::string one = report("3", "1");
	EXPECT_FALSE(one.empty());
	EXPECT_EQ(report("3", "4"), one);
	EXPECT_NE(report("4", "2"), one) << "another seed plays other games";
}

TEST(BalanceProgram, ALevelOrStageOutsideTheListIsRefused)
{
	Folder tmp;
	const Result level = RunProgram({"--balance", "--level", "3", "--out", (tmp.path / "x.html").string()}, tmp.path);
	EXPECT_EQ(level.status, 1);
	EXPECT_FALSE(fs::exists(tmp.path / "x.html"));
	const Result stage = RunProgram({"--balance", "--stage", "3", "--out", (tmp.path / "x.html").string()}, tmp.path);
	EXPECT_NE(stage.status, 0);
	EXPECT_FALSE(fs::exists(tmp.path / "x.html"));
}
