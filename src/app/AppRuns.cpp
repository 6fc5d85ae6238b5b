/*
 * Carries out a content check, a headless run or a windowed run and turns the outcome into an exit
 * status. Both game runs read the input script, build a runner, load the scene, run the planned
 * frames and, with --until-idle, go on until the world rests. Trouble before the first frame
 * returns 1 at once; later trouble only sets the status, so the state dump is still attempted.
 */
#include "app/AppRuns.h"

#include "app/AppSound.h"
#include "app/LiveReload.h"

#include "engine/content/ContentLibrary.h"
#include "engine/content/StateDump.h"
#include "platform/headless/HeadlessRunner.h"
#include "platform/headless/InputScript.h"
#include "platform/sdl/SdlRunner.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <iostream>
#include <random>

namespace fs = std::filesystem;

namespace {

void PrintErrors(const std::vector<eng::ContentError> &errors, std::ostream &out)
{
	for(const eng::ContentError &e : errors)
		out << e.Text() << "\n";
}

// Without a script file the script stays as constructed and that counts as success; parse errors
// go to standard error.
bool ReadScript(const AppOptions &options, eng::InputScript &script)
{
	if(options.scriptFile.empty())
		return true;
	std::vector<eng::ContentError> errors;
	if(script.ParseFile(options.scriptFile, errors))
		return true;
	PrintErrors(errors, std::cerr);
	return false;
}

uint64_t Seed(const AppOptions &options)
{
	return options.seedGiven ? options.seed : std::random_device{}();
}

// A held pointer counts as busy, even with no sequence or tween running.
bool IsIdle(eng::World &world)
{
	return world.SequenceCount() == 0 && world.GetTweens().Count() == 0 && !world.GetInput().PointerHeld();
}

// Runs frames through `step` until the world is idle or `most` frames have run in all; false when it never was.
bool RunUntilIdle(eng::World &world, const AppOptions &options, const std::function<bool()> &step)
{
	// The limit is compared with the world's own frame count, so frames the script has used count
	// too: with --frames 100 and 30 frames already run, at most 70 follow.
	const uint64_t most = options.framesGiven ? options.frames : 36000;
	while(!IsIdle(world))
		if(world.FrameCount() >= most || !step())
			break;
	// Asked again because the loop also ends at the limit or on a refused step; a world that came
	// to rest on its very last frame still succeeds.
	if(IsIdle(world))
		return true;
	std::cerr << "wishlink: still busy after " << world.FrameCount() << " frames\n";
	return false;
}

// An empty name means no dump was asked for and is a success.
bool WriteDump(const eng::World &world, const std::string &file)
{
	if(file.empty())
		return true;
	const std::string text = eng::StateDump::Capture(world).dump(2) + "\n";
	if(file == "-")
	{
		std::cout << text;
		return true;
	}
	std::ofstream out(file);
	out << text;
	if(out)
		return true;
	std::cerr << "wishlink: could not write the state dump to " << file << "\n";
	return false;
}

} // namespace

// The error list goes to standard output and the summary of a failure to standard error, so the
// list can be redirected alone.
int CheckContent(const AppOptions &options)
{
	eng::ContentLibrary library(ContentFolder(options));
	const bool good = library.CheckAll();
	PrintErrors(library.Errors(), std::cout);
	if(!good)
	{
		std::cerr << "wishlink: " << library.Errors().size() << " content error(s) in " << library.Root().string()
				  << "\n";
		return 1;
	}
	std::cout << "content ok: " << library.FilesRead().size() << " files checked in " << library.Root().string()
			  << "\n";
	return 0;
}

int RunHeadless(const AppOptions &options)
{
	if(!options.screenshots.empty())
	{
		std::cerr << "wishlink: --screenshot needs the window (drop --headless)\n";
		return 1;
	}
	eng::HeadlessOptions headless;
	headless.content = ContentFolder(options);
	headless.seed = Seed(options);
	headless.screen = ParseSize(options.screen);
	// Set only when given, so the runner's own default stays in force otherwise.
	if(!options.settingsDir.empty())
		headless.settingsFolder = options.settingsDir;

	eng::InputScript script;
	if(!ReadScript(options, script))
		return 1;
	// The sound device outlives the world it plays for.
	AppSound sound(options.audio == "on" && !options.mute);
	eng::HeadlessRunner runner(headless);
	sound.Attach(runner.GetWorld());
	if(!runner.LoadScene(options.scene))
	{
		PrintErrors(runner.GetContent().Errors(), std::cerr);
		std::cerr << "wishlink: the scene " << options.scene << " could not be loaded\n";
		return 1;
	}
	int status = 0;
	// With --until-idle, --frames is a limit and not a plan. For a script ending at frame 120,
	// --frames 300 plans 300 frames; adding --until-idle runs 120 and then waits for rest up to
	// frame 300.
	const uint64_t planned = options.framesGiven && !options.untilIdle ? options.frames : script.LastFrame();
	// At least one frame runs, --until-idle too: a world is never judged idle before it has stepped.
	runner.RunScript(script, std::max<uint64_t>(options.untilIdle ? script.LastFrame() : planned, 1));
	// A scripted quit ends the run at rest, whatever was still moving.
	if(options.untilIdle && !runner.HasQuit() && !RunUntilIdle(runner.GetWorld(), options, [&] {
		   runner.Step();
		   return !runner.HasQuit();
	   }))
		status = 1;
	if(!WriteDump(runner.GetWorld(), options.dumpFile))
		status = 1;
	return status;
}

int RunWindow(const AppOptions &options)
{
	// Parsed before the window opens, so a malformed request ends the run without one.
	std::vector<ScreenshotRequest> requests;
	std::string why;
	if(!ParseScreenshots(options.screenshots, requests, why))
	{
		std::cerr << "wishlink: " << why << "\n";
		return 1;
	}
	eng::InputScript script;
	if(!ReadScript(options, script))
		return 1;

	sdl::SdlRunOptions run;
	run.content = ContentFolder(options);
	run.window = ParseSize(options.window);
	run.seed = Seed(options);
	run.settingsFolder = options.settingsDir;
	run.paced = !options.unpaced;
	run.vsync = !options.unpaced;
	// An unset --audio means sound here, while the headless run needs an explicit on. --mute wins
	// in both.
	run.sound = !options.mute && options.audio != "off";
	run.prefetch = options.scene;
	sdl::SdlRunner runner(run);
	if(!runner.IsOpen())
	{
		std::cerr << "wishlink: " << runner.Error() << "\n";
		return 1;
	}
	if(!runner.LoadScene(options.scene))
	{
		PrintErrors(runner.GetContent().Errors(), std::cerr);
		std::cerr << "wishlink: the scene " << options.scene << " could not be loaded\n";
		return 1;
	}

	// A changed file under the content folder, or F5, reloads the scene at the current level.
	LiveReload reload(runner.GetWorld(), runner.GetContent(), options.scene);
	// Runs reload first, so the overlay shows the errors of this frame's reload and not those of
	// the one before.
	runner.SetAfterStep([&] {
		reload.AfterFrame();
		runner.SetOverlayNotes(reload.Errors());
	});

	std::vector<sdl::Screenshot> screenshots;
	uint64_t lastShot = 0;
	for(const ScreenshotRequest &r : requests)
	{
		screenshots.push_back({r.frame, r.file});
		lastShot = std::max(lastShot, r.frame);
	}
	// Without --frames a window runs through the script and the screenshots, or until it is closed.
	uint64_t last = std::max(script.LastFrame(), lastShot);
	// --frames replaces the derived end even when that is later: --frames 20 with a screenshot at
	// frame 30 ends at 20.
	if(options.framesGiven && !options.untilIdle)
		last = options.frames;
	// Zero would leave the window running until it is closed, and the wait for rest below would
	// not get its turn.
	if(options.untilIdle)
		last = std::max<uint64_t>(last, 1);
	int status = runner.Run(script, last, screenshots) ? 0 : 1;
	if(options.untilIdle && !runner.HasQuit() &&
		!RunUntilIdle(runner.GetWorld(), options, [&] { return runner.Frame(); }))
		status = 1;
	if(!WriteDump(runner.GetWorld(), options.dumpFile))
		status = 1;
	runner.Quit();
	// The callback refers to the local reload, which is destroyed before the runner, so it is
	// removed while both still exist.
	runner.SetAfterStep(nullptr);
	return status;
}
