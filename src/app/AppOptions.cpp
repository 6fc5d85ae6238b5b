/*
 * Binds the command-line options to the fields of one AppOptions, then turns its text fields into
 * typed values. AddOptions comes before the parse and NoteGiven after it, since NoteGiven reads
 * the parse's counts. Sizes are checked during parsing, which lets ParseSize split them without
 * checks of its own; screenshot texts are not, so ParseScreenshots validates them itself and can
 * fail.
 */
#include "app/AppOptions.h"

#include <cstdlib>
#include <regex>

namespace fs = std::filesystem;

namespace {
// Accepts two numbers from 1 to 99999 without leading zeros, so 0x600 and 123456x10 fail. CLI11
// takes an empty result as success and other text as the error to show.
CLI::Validator SizeCheck()
{
	return CLI::Validator(
		[](std::string &value) {
			return std::regex_match(value, std::regex("[1-9][0-9]{0,4}x[1-9][0-9]{0,4}"))
				? std::string()
				: "expected WIDTHxHEIGHT, such as 1080x1920";
		},
		"WxH");
}
} // namespace

void AddOptions(CLI::App &app, AppOptions &o)
{
	app.add_option("--content", o.contentDir, "The content folder (default: the repository's content/)");
	app.add_option("--scene", o.scene,
		   "The scene to run, a content path: scenes/game.json (the game) or scenes/paint-demo.json (the splat "
		   "painting demo)")
		->capture_default_str();
	app.add_flag("--headless", o.headless, "Run without a window (the default opens one)");
	app.add_option("--seed", o.seed, "Seed of the random source (default: a fresh one)");
	app.add_option("--script", o.scriptFile, "Input script to play (docs/scripts.md)");
	app.add_option("--frames", o.frames,
		"Frames to run, then quit (default: through the script's last event and screenshot; headless: at least 1; "
		"a window without either runs until it is closed); with --until-idle, the most to run");
	app.add_flag("--until-idle", o.untilIdle, "Run until no timed sequence or tween is left and the pointer is up");
	app.add_option("--dump-state", o.dumpFile, "Write the state dump after the run to FILE (\"-\": standard output)");
	app.add_flag("--check-content", o.checkContent, "Validate every scene, template and asset, list every error");
	app.add_option("--settings-dir", o.settingsDir,
		"Folder of the stored settings (default: in memory with --headless, the user's preference folder otherwise)");
	app.add_option("--screen", o.screen, "Headless: screen size in pixels, WIDTHxHEIGHT")
		->capture_default_str()
		->check(SizeCheck());
	app.add_option("--window", o.window, "Window size in logical pixels, WIDTHxHEIGHT")
		->capture_default_str()
		->check(SizeCheck());
	app.add_option("--screenshot", o.screenshots,
		"Save a PNG of the screen after frame FRAME as FILE (FRAME:FILE; repeatable; needs the window)");
	app.add_flag("--unpaced", o.unpaced, "Run frames as fast as they draw, not at 60 per second (replays)");
	app.add_flag("--mute", o.mute, "Open no sound device (as --audio off)");
	app.add_option("--audio", o.audio, "Sound through the sound device (default: on, off with --headless)")
		->check(CLI::IsMember({"on", "off"}));
}

// Tells an explicit zero from an absent option: --seed 0 and no --seed both leave the value 0, but
// the flag differs.
void NoteGiven(const CLI::App &app, AppOptions &o)
{
	o.seedGiven = app.count("--seed") > 0;
	o.framesGiven = app.count("--frames") > 0;
}

fs::path ContentFolder(const AppOptions &options)
{
	if(!options.contentDir.empty())
		return options.contentDir;
	if(const char *env = std::getenv("WL_CONTENT_DIR"); env && *env)
		return env;
	std::error_code ec;
	const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
	if(!ec)
		for(fs::path dir = exe.parent_path(); !dir.empty(); dir = dir.parent_path())
		{
			// Climbs from the executable's folder: /w/build/app tries /w/build, then /w, then /.
			// Looking for content/scenes passes over an unrelated folder that is merely named
			// content.
			if(fs::is_directory(dir / "content" / "scenes", ec))
				return dir / "content";
			// The root is its own parent, so without this the climb would never end.
			if(dir == dir.parent_path())
				break;
		}
	return fs::path(WL_SOURCE_DIR) / "content";
}

glm::ivec2 ParseSize(const std::string &text)
{
	// For 540x960 the x is at index 3, which gives 540 and 960.
	const size_t x = text.find('x');
	return {std::stoi(text.substr(0, x)), std::stoi(text.substr(x + 1))};
}

bool ParseScreenshots(const std::vector<std::string> &texts, std::vector<ScreenshotRequest> &out, std::string &why)
{
	// Ten digits fit a 64-bit frame number. The digits end at the first colon, so 5:a:b.png means
	// frame 5 and the file a:b.png.
	static const std::regex form("([1-9][0-9]{0,9}):(.+)");
	out.clear();
	for(const std::string &text : texts)
	{
		std::smatch m;
		if(!std::regex_match(text, m, form))
		{
			why = "--screenshot " + text + ": expected FRAME:FILE with a frame from 1, such as 30:shot.png";
			return false;
		}
		out.push_back({std::stoull(m[1].str()), m[2].str()});
	}
	return true;
}
