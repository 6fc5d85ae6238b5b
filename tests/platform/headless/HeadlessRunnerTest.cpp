/*
 * Checks that input reaches a headless world on the right frame, that run options arrive in it,
 * and that broken input scripts are refused with exact messages. InputProbe turns what a game can
 * see in each frame into short notes such as "down 3 10,20", and most runner tests compare that
 * list with an expected one. The script tests parse text or files and compare the errors in order.
 * Frames count from 1, and a script event applies just before the frame it names.
 */
#include "platform/headless/HeadlessRunner.h"
#include "engine/core/Component.h"
#include "engine/core/JsonText.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "platform/headless/InputScript.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

// Notes what the game would see of the pointer, the keys and the app state, frame by frame.
class InputProbe : public eng::Component {
	ENG_COMPONENT(InputProbe, eng::Component)
public:
	std::vector<std::string> notes;
	void OnFrame() override
	{
		const eng::Input &in = GetWorld().GetInput();
		// The frame number and the position, cut to whole pixels, end every pointer note.
		const std::string at = " " + std::to_string(GetWorld().FrameCount()) + " " + Point(in.PointerPosition());
		// The order of these checks fixes the order of notes within a frame: down, move, up, then
		// Escape.
		if(in.PointerPressed())
			notes.push_back("down" + at);
		// A press frame never adds a move, although the pointer has usually jumped there. A held
		// pointer that stays in place adds nothing either.
		if(in.PointerHeld() && !in.PointerPressed() && in.PointerPosition() != last)
			notes.push_back("move" + at);
		if(in.PointerReleased())
			notes.push_back("up" + at);
		if(in.KeyPressed("Escape"))
			notes.push_back("Escape " + std::to_string(GetWorld().FrameCount()));
		// Must follow the move check, which compares against the position of the previous frame.
		last = in.PointerPosition();
	}
	void OnAppPause(bool paused) override
	{
		// Called between frames, so the count is that of the last finished frame: a pause scripted
		// for frame 8 is noted as 7.
		notes.push_back(std::string(paused ? "pause " : "resume ") + std::to_string(GetWorld().FrameCount()));
	}
	void OnAppQuit() override { notes.push_back("quit " + std::to_string(GetWorld().FrameCount())); }

private:
	static std::string Point(glm::vec2 p)
	{
		return std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y));
	}
	glm::vec2 last{-1.f};
};

void InputProbe::Describe(eng::TypeBuilder<InputProbe> &) {}
ENG_DEFINE_COMPONENT(InputProbe)

InputProbe &AddProbe(eng::HeadlessRunner &runner)
{
	return *runner.GetWorld().CreateObject("Probe").AddComponent<InputProbe>();
}

eng::InputScript Parse(const char *text)
{
	eng::InputScript script;
	std::vector<eng::ContentError> errors;
	EXPECT_TRUE(script.Parse(eng::Json::parse(text), "script.json", errors)) << errors.size();
	return script;
}

TEST(HeadlessRunner, ScriptAppliesEachEventBeforeItsFrame)
{
	eng::HeadlessRunner runner;
	InputProbe &probe = AddProbe(runner);
	// The first two events are out of order on purpose: the script must run by frame number, not
	// by position in the list.
	eng::InputScript script = Parse(R"([
		{"frame": 6, "up": [30, 40]},
		{"frame": 3, "down": [10, 20]},
		{"frame": 5, "move": [30, 40]},
		{"frame": 8, "pause": true},
		{"frame": 9, "pause": false},
		{"frame": 10, "key": "Escape"},
		{"frame": 12, "quit": true},
		{"frame": 13, "down": [1, 1]}])");
	runner.RunScript(script, 20);
	// Pointer and key notes carry the scripted frame. Pause, resume and quit carry one less, as
	// they arrive before that frame runs. The quit for frame 12 ends the run at 11, so the press
	// at 13 never happens and the limit of 20 isn't reached.
	const std::vector<std::string> expected = {"down 3 10,20", "move 5 30,40", "up 6 30,40", "pause 7", "resume 8",
		"Escape 10", "quit 11"};
	EXPECT_EQ(probe.notes, expected);
	EXPECT_TRUE(runner.HasQuit());
	EXPECT_EQ(runner.GetWorld().FrameCount(), 11u) << "no frame runs once the app has quit";
	// Quitting is final: asking for more frames runs none.
	runner.Step(5);
	EXPECT_EQ(runner.GetWorld().FrameCount(), 11u);
}

TEST(HeadlessRunner, ScriptRunsThroughItsLastEventFrame)
{
	eng::HeadlessRunner runner;
	InputProbe &probe = AddProbe(runner);
	// Without a frame limit the run ends with the frame of the last event, here 2. Both events
	// fall before that frame, so the probe sees a press and a release together, both at the later
	// position 6,6.
	runner.RunScript(Parse(R"([{"frame": 2, "down": [5, 5]}, {"frame": 2, "up": [6, 6]}])"));
	EXPECT_EQ(runner.GetWorld().FrameCount(), 2u);
	// A press and a release in one frame are both seen.
	const std::vector<std::string> expected = {"down 2 6,6", "up 2 6,6"};
	EXPECT_EQ(probe.notes, expected);
}

TEST(HeadlessRunner, DragPressesMovesAndReleasesOnSuccessiveFrames)
{
	eng::HeadlessRunner runner;
	InputProbe &probe = AddProbe(runner);
	// Two moves split the 200 pixels into steps of 100. With one frame for the press and one for
	// the release, the drag takes four frames.
	runner.Drag({100, 100}, {100, 300}, 2);
	const std::vector<std::string> expected = {"down 1 100,100", "move 2 100,200", "move 3 100,300", "up 4 100,300"};
	EXPECT_EQ(probe.notes, expected);
	EXPECT_TRUE(runner.IsIdle());
}

TEST(HeadlessRunner, RunUntilReportsWhetherThePredicateHeld)
{
	eng::HeadlessRunner runner;
	// Stops as soon as the predicate holds, after 5 of the 10 frames allowed.
	EXPECT_TRUE(runner.RunUntil([&] { return runner.GetWorld().FrameCount() == 5; }, 10));
	EXPECT_EQ(runner.GetWorld().FrameCount(), 5u);
	EXPECT_FALSE(runner.RunUntil([] { return false; }, 7));
	// The second call used up its whole limit: 5 + 7 = 12.
	EXPECT_EQ(runner.GetWorld().FrameCount(), 12u);
}

TEST(HeadlessRunner, OptionsReachTheWorld)
{
	std::random_device device;
	// The random part keeps test processes that run side by side out of each other's folder.
	const auto folder = std::filesystem::temp_directory_path() / ("wishlink-runner-" + std::to_string(device()));
	eng::HeadlessOptions options;
	options.seed = 77;
	options.screen = {720, 1280};
	options.frameTime = 0.5f;
	options.settingsFolder = folder;
	{
		// The inner block destroys the runner before the folder with its settings is removed.
		eng::HeadlessRunner runner(options);
		EXPECT_EQ(runner.GetWorld().GetRandom().SeedValue(), 77u);
		EXPECT_EQ(runner.GetWorld().ScreenSize(), glm::ivec2(720, 1280));
		EXPECT_EQ(&runner.GetWorld().GetSettings(), &runner.GetSettings());
		EXPECT_EQ(runner.GetSettings().File(), folder / "settings.json");
		EXPECT_EQ(runner.GetWorld().GetContent(), &runner.GetContent());
		runner.Step(3);
		// Three frames of 0.5 s. Both numbers are exact in binary, so no rounding creeps in.
		EXPECT_DOUBLE_EQ(runner.GetWorld().Time(), 1.5);
	}
	std::filesystem::remove_all(folder);
}

struct BadScript {
	const char *text;
	std::vector<std::string> expected;
};

TEST(InputScript, KeyNamesAreTheOnesAWindowGives)
{
	// Includes both ends of the letters, digits and function keys, and F9 to F10, where the number
	// gains a digit.
	for(const char *name : {"Escape", "Space", "Return", "A", "Z", "0", "9", "F1", "F9", "F10", "F12", "Left Ctrl"})
		EXPECT_TRUE(eng::InputScript::IsKeyName(name)) << name;
	// Names are case-sensitive and must match in full. F0 and F13 lie just outside the range, F01
	// has a leading zero, and "Esc" is only a shortened form.
	for(const char *name : {"", "a", "NoSuchKey", "F0", "F13", "F01", "FF", "Esc", "AB", "left ctrl", "@"})
		EXPECT_FALSE(eng::InputScript::IsKeyName(name)) << name;
}

TEST(InputScript, BrokenScriptsListEveryError)
{
	// Parsing goes on after an error, so one run lists them all. In the second case the event at
	// /1 gives two errors, one for its missing frame and one for its short point.
	const BadScript cases[] = {
		{R"({"frame": 1})",
			{"script.json: expected a list of input events [{\"frame\": 1, \"down\": [x, y]}, ...], found an object"}},
		{R"([{"frame": 0, "down": [1, 2]}, {"down": [1]}, {"frame": 2}, {"frame": 3, "up": [1, 1], "move": [2, 2]}])",
			{"script.json: /0/frame: expected a frame number, a whole number from 1 up, found 0",
				"script.json: /1: expected a \"frame\": the frame (from 1) before which the event applies",
				"script.json: /1/down: expected a screen point [x, y] in pixels, each from -1000000 to 1000000, found "
				"[1]",
				"script.json: /2: expected one action: down, move, up, key, keydown, keyup, buttondown, buttonup, "
				"wheel, pause or quit",
				"script.json: /3: expected one action per event, found 2"}},
		{R"([{"frame": 1, "pause": "yes"}, {"frame": 1, "quit": false}, {"frame": 1, "key": ""}, {"frame": 1, "tap": [1, 1]}])",
			{"script.json: /0/pause: expected true (to the background) or false (back), found \"yes\"",
				"script.json: /1/quit: expected true, found false",
				"script.json: /2/key: expected a key name (a string), found \"\"",
				"script.json: /3/tap: expected a key of an event (frame, down, move, up, key, keydown, keyup, "
				"buttondown, "
				"buttonup, wheel, pause, quit), found "
				"\"tap\"",
				"script.json: /3: expected one action: down, move, up, key, keydown, keyup, buttondown, buttonup, "
				"wheel, pause or quit"}},
		{R"([{"frame": 1, "key": "NoSuchKey"}, {"frame": 2, "key": "escape"}, {"frame": 3, "key": "F13"},
			{"frame": 4, "key": "F0"}, {"frame": 5, "key": 7}])",
			{"script.json: /0/key: expected a key name such as \"Escape\", \"Space\", \"A\" or \"F1\", found "
			 "\"NoSuchKey\"",
				"script.json: /1/key: expected a key name such as \"Escape\", \"Space\", \"A\" or \"F1\", found "
				"\"escape\"",
				"script.json: /2/key: expected a key name such as \"Escape\", \"Space\", \"A\" or \"F1\", found "
				"\"F13\"",
				"script.json: /3/key: expected a key name such as \"Escape\", \"Space\", \"A\" or \"F1\", found "
				"\"F0\"",
				"script.json: /4/key: expected a key name (a string), found 7"}},
	};
	for(const BadScript &c : cases)
	{
		eng::InputScript script;
		std::vector<eng::ContentError> errors;
		EXPECT_FALSE(script.Parse(eng::Json::parse(c.text), "script.json", errors)) << c.text;
		std::vector<std::string> texts;
		for(const eng::ContentError &e : errors)
			texts.push_back(e.Text());
		// Compares whole lists, so the order of the errors and their exact wording are part of the
		// contract.
		EXPECT_EQ(texts, c.expected) << c.text;
		// A refused script keeps no events, so a caller can't run half of it by mistake.
		EXPECT_TRUE(script.Events().empty());
	}
}

struct BadScriptFile {
	const char *name;
	std::string text; // the file's bytes; empty: a folder stands at the path
	// The errors without the file name in front, which the test cuts off because it depends on the
	// temporary folder.
	std::vector<std::string> expected;
};

TEST(InputScript, BrokenScriptFilesAreNamedWithTheirPointer)
{
	// 300001 nested arrays. A parser that recursed for each of them could run out of stack, so the
	// depth limit has to stop it early.
	const std::string deep = "[" + std::string(300000, '[') + std::string(300000, ']') + "]";
	// The error points at the first array past the limit, which lies one "/0" deeper for every
	// permitted level.
	std::string deepPointer;
	for(int level = 0; level < eng::MaxJsonDepth; ++level)
		deepPointer += "/0";
	// The three numbers fail at different limits: 1e999 is too large for a double, 1e39 fits a
	// double but not a float, and -2000000 fits both but is outside the pixel range. The repeated
	// key is located by line and column, both from 1. The huge value is cut after 40 characters,
	// the quote and 39 letters.
	const BadScriptFile cases[] = {
		{"HugeNumber", R"([{"frame": 1, "down": [1e999, 2]}])",
			{"/0/down/0: expected a number a double can hold (up to about 1.8e308), found 1e999"}},
		{"PointBeyondAFloat", R"([{"frame": 1, "down": [1e39, 2]}])",
			{"/0/down: expected a screen point [x, y] in pixels, each from -1000000 to 1000000, found [1e+39, 2]"}},
		{"PointFarOff", R"([{"frame": 1, "move": [5, -2000000]}])",
			{"/0/move: expected a screen point [x, y] in pixels, each from -1000000 to 1000000, found [5, -2000000]"}},
		{"RepeatedKey", "[{\"frame\": 1,\n \"frame\": 2, \"up\": [1, 1]}]",
			{"/0/frame: expected each key once in its object; \"frame\" is given first at line 1, column 3 and again "
			 "at "
			 "line 2, column 2"}},
		{"TooDeep", deep,
			{deepPointer + ": expected arrays and objects nested at most " + std::to_string(eng::MaxJsonDepth) +
				" levels deep; this one is nested deeper"}},
		{"HugeBadValue", "[{\"frame\": 1, \"pause\": \"" + std::string(1 << 20, 'x') + "\"}]",
			{"/0/pause: expected true (to the background) or false (back), found \"" + std::string(39, 'x') + "..."}},
		{"Folder", "", {"expected a regular file, found a folder"}},
	};
	const std::filesystem::path folder = std::filesystem::temp_directory_path() / "wl-script-files";
	// The folder has a fixed name, so leftovers from an aborted run must go first: a directory at
	// a file's path would stop it from being written.
	std::filesystem::remove_all(folder);
	std::filesystem::create_directories(folder);
	for(const BadScriptFile &c : cases)
	{
		const std::filesystem::path file = folder / c.name;
		// A folder takes the place of the file for the empty text. Otherwise the bytes are written
		// in binary mode, so that line and column stay as given, and the temporary stream closes
		// before the file is parsed.
		if(c.text.empty())
			std::filesystem::create_directory(file);
		else
			std::ofstream(file, std::ios::binary) << c.text;
		eng::InputScript script;
		std::vector<eng::ContentError> errors;
		EXPECT_FALSE(script.ParseFile(file, errors)) << c.name;
		std::vector<std::string> texts;
		for(const eng::ContentError &e : errors)
		{
			EXPECT_EQ(e.file, file.string());
			// Skips the file name and the ": " after it, two characters, to leave the pointer and
			// the message.
			texts.push_back(e.Text().substr(file.string().size() + 2));
		}
		EXPECT_EQ(texts, c.expected) << c.name;
	}
	std::filesystem::remove_all(folder);
}

} // namespace
