// F5 in the window (SDL's offscreen driver): the program's window run has
// the live reload hung on its frames.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path &file)
{
	std::ifstream in(file);
	std::stringstream text;
	text << in.rdbuf();
	return text.str();
}

TEST(LiveReloadWindow, F5ReloadsTheSceneInTheWindowOnItsFrame)
{
	const fs::path folder = fs::temp_directory_path() / ("wl-reload-window-" + std::to_string(getpid()));
	fs::remove_all(folder);
	fs::create_directories(folder);
	{
		std::ofstream script(folder / "f5.json");
		script << R"([{"frame": 10, "key": "F5"}])";
	}
	const pid_t pid = fork();
	if(pid == 0)
	{
		setenv("SDL_VIDEODRIVER", "offscreen", 1);
		setenv("SDL_AUDIODRIVER", "dummy", 1);
		// Under the sanitizers Mesa's software driver leaves a few blocks at exit, unloaded and so nameless
		// (the window tests keep it loaded to suppress them by name): the program's leaks are the headless tests' job.
		setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
		FILE *err = std::fopen((folder / "stderr.txt").c_str(), "w");
		if(!err)
			_exit(127);
		dup2(fileno(err), STDERR_FILENO);
		const std::vector<std::string> args = {WL_APP_PROGRAM, "--mute", "--unpaced", "--settings-dir", folder.string(),
			"--script", (folder / "f5.json").string(), "--frames", "20", "--dump-state",
			(folder / "dump.json").string()};
		std::vector<char *> argv;
		for(const std::string &a : args)
			argv.push_back(const_cast<char *>(a.c_str()));
		argv.push_back(nullptr);
		execv(argv[0], argv.data());
		_exit(127);
	}
	int status = 0;
	waitpid(pid, &status, 0);
	const std::string err = ReadText(folder / "stderr.txt");
	if(err.find("cannot open a window") != std::string::npos)
	{
		fs::remove_all(folder);
		GTEST_SKIP() << err;
	}
	ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << err;
	EXPECT_NE(err.find("Content reload: scenes/game.json loaded again at level 0"), std::string::npos) << err;
	size_t reloads = 0;
	for(size_t at = err.find("loaded again"); at != std::string::npos; at = err.find("loaded again", at + 1))
		++reloads;
	EXPECT_EQ(reloads, 1u) << "once, for the one press";
	std::ifstream in(folder / "dump.json");
	const nlohmann::json dump = nlohmann::json::parse(in);
	EXPECT_EQ(dump.at("frame"), 20);
	fs::remove_all(folder);
}

} // namespace
