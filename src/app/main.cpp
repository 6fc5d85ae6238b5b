// Wishlink's entry point: runs the game (headless until a window backend
// exists), validates the content folder, and writes state dumps.
//
//   wishlink --check-content [--content DIR]
//   wishlink --headless [--scene PATH] [--seed N] [--script FILE] [--frames N]
//            [--until-idle] [--dump-state FILE|-] [--settings-dir DIR] [--screen WxH]
//            [--audio on|off]
//
// Sound plays through the SDL2_mixer device unless --audio off; --headless
// runs are silent unless --audio on. Without --headless, and with neither
// --script, --frames nor --until-idle, the game runs in real time until
// interrupted (Ctrl-C), as the window will until it is closed.
//
// Exit status: 0 when all went well; 1 for content errors, a broken scene or
// script, or a run that did not come to rest with --until-idle; CLI11's own
// codes for a wrong command line.
#include "app/AppSound.h"
#include "app/Registration.h"
#include "engine/ContentLibrary.h"
#include "engine/StateDump.h"
#include "platform/headless/HeadlessRunner.h"
#include "platform/headless/InputScript.h"

#include <CLI/CLI.hpp>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <regex>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

volatile std::sig_atomic_t interrupted = 0;

void OnInterrupt(int)
{
	interrupted = 1;
}

// Steps one frame per frame time of the wall clock until interrupted or quit.
void RunInRealTime(eng::HeadlessRunner &runner)
{
	std::signal(SIGINT, OnInterrupt);
	std::signal(SIGTERM, OnInterrupt);
	using Clock = std::chrono::steady_clock;
	const auto frame =
		std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(runner.Options().frameTime));
	auto next = Clock::now();
	while(!interrupted && !runner.HasQuit())
	{
		runner.Step();
		next += frame;
		std::this_thread::sleep_until(next);
	}
	runner.Quit();
}

// The content folder: $WL_CONTENT_DIR, else a "content" folder beside the
// executable or above it (the build folder sits in the repository), else the
// repository the program was built from.
fs::path DefaultContentFolder()
{
	if(const char *env = std::getenv("WL_CONTENT_DIR"); env && *env)
		return env;
	std::error_code ec;
	const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
	if(!ec)
		for(fs::path dir = exe.parent_path(); !dir.empty(); dir = dir.parent_path())
		{
			if(fs::is_directory(dir / "content" / "scenes", ec))
				return dir / "content";
			if(dir == dir.parent_path())
				break;
		}
	return fs::path(WL_SOURCE_DIR) / "content";
}

void PrintErrors(const std::vector<eng::ContentError> &errors, std::ostream &out)
{
	for(const eng::ContentError &e : errors)
		out << e.Text() << "\n";
}

} // namespace

int main(int argc, char **argv)
{
	CLI::App app{"Wishlink: a one-finger puzzle game"};
	std::string contentDir;
	std::string scene = "scenes/game.json";
	bool headless = false;
	uint64_t seed = 0;
	std::string scriptFile;
	uint64_t frames = 0;
	bool untilIdle = false;
	std::string dumpFile;
	bool checkContent = false;
	std::string settingsDir;
	std::string screen = "1080x1920";
	std::string audio;

	app.add_option("--content", contentDir, "The content folder (default: the repository's content/)");
	app.add_option("--scene", scene, "The scene to run, a content path")->capture_default_str();
	app.add_flag("--headless", headless, "Run without a window");
	auto *seedOption = app.add_option("--seed", seed, "Seed of the random source (default: a fresh one)");
	app.add_option("--script", scriptFile, "Input script to play (docs/scripts.md)");
	auto *framesOption = app.add_option("--frames", frames,
		"Frames to run (default: through the script's last event, or 1); with --until-idle, the most to run");
	app.add_flag("--until-idle", untilIdle, "Run until no timed sequence or tween is left and the pointer is up");
	app.add_option("--dump-state", dumpFile, "Write the state dump after the run to FILE (\"-\": standard output)");
	app.add_flag("--check-content", checkContent, "Validate every scene, template and asset, list every error");
	app.add_option("--settings-dir", settingsDir,
		"Folder of the stored settings (default: in memory with --headless, the user's data folder otherwise)");
	app.add_option("--screen", screen, "Screen size in pixels, WIDTHxHEIGHT")
		->capture_default_str()
		->check(CLI::Validator(
			[](std::string &value) {
				return std::regex_match(value, std::regex("[1-9][0-9]{0,4}x[1-9][0-9]{0,4}")) ? std::string()
																							 : "expected WIDTHxHEIGHT, such as 1080x1920";
			},
			"WxH"));
	app.add_option("--audio", audio, "Sound through the sound device (default: on, off with --headless)")
		->check(CLI::IsMember({"on", "off"}));
	CLI11_PARSE(app, argc, argv);

	RegisterAllTypes();
	const fs::path content = contentDir.empty() ? DefaultContentFolder() : fs::path(contentDir);

	if(checkContent)
	{
		eng::ContentLibrary library(content);
		const bool good = library.CheckAll();
		PrintErrors(library.Errors(), std::cout);
		if(!good)
		{
			std::cerr << "wishlink: " << library.Errors().size() << " content error(s) in " << library.Root().string() << "\n";
			return 1;
		}
		std::cout << "content ok: " << library.FilesRead().size() << " files checked in " << library.Root().string() << "\n";
		return 0;
	}

	const bool realTime = !headless && scriptFile.empty() && !framesOption->count() && !untilIdle;
	if(!headless)
		std::cerr << "wishlink: there is no window backend yet; running without a window"
				  << (realTime ? " (Ctrl-C quits)" : "") << "\n";

	eng::HeadlessOptions options;
	options.content = content;
	options.seed = seedOption->count() ? seed : std::random_device{}();
	const size_t x = screen.find('x');
	options.screen = {std::stoi(screen.substr(0, x)), std::stoi(screen.substr(x + 1))};
	if(!settingsDir.empty())
		options.settingsFolder = settingsDir;
	else if(!headless)
		options.settingsFolder = eng::Settings::DefaultFolder();

	eng::InputScript script;
	if(!scriptFile.empty())
	{
		std::vector<eng::ContentError> errors;
		if(!script.ParseFile(scriptFile, errors))
		{
			PrintErrors(errors, std::cerr);
			return 1;
		}
	}

	// Before the runner: the world stops its voices on the device when it goes.
	AppSound sound(audio.empty() ? !headless : audio == "on");
	eng::HeadlessRunner runner(options);
	sound.Attach(runner.GetWorld());
	if(!runner.LoadScene(scene))
	{
		PrintErrors(runner.GetContent().Errors(), std::cerr);
		std::cerr << "wishlink: the scene " << scene << " could not be loaded\n";
		return 1;
	}

	int status = 0;
	if(realTime)
		RunInRealTime(runner);
	else
	{
		const uint64_t planned = framesOption->count() && !untilIdle ? frames : script.LastFrame();
		runner.RunScript(script, untilIdle ? script.LastFrame() : (planned ? planned : 1));
		if(untilIdle)
		{
			const uint64_t most = framesOption->count() ? frames : 36000;
			const uint64_t done = runner.GetWorld().FrameCount();
			const int left = most > done ? static_cast<int>(most - done) : 0;
			if(!runner.RunUntil([&] { return runner.IsIdle(); }, left))
			{
				std::cerr << "wishlink: still busy after " << runner.GetWorld().FrameCount() << " frames\n";
				status = 1;
			}
		}
	}

	if(!dumpFile.empty())
	{
		const std::string text = eng::StateDump::Capture(runner.GetWorld()).dump(2) + "\n";
		if(dumpFile == "-")
			std::cout << text;
		else
		{
			std::ofstream out(dumpFile);
			out << text;
			if(!out)
			{
				std::cerr << "wishlink: could not write the state dump to " << dumpFile << "\n";
				status = 1;
			}
		}
	}
	return status;
}
