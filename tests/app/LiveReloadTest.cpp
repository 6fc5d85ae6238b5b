// Live reload under a running headless world: a copy of the content folder
// is edited while the game runs, and the world is watched frame by frame.
#include "app/LiveReload.h"
#include "app/LevelJump.h"
#include "app/Registration.h"
#include "engine/core/Log.h"
#include "level/GameManager.h"
#include "platform/headless/HeadlessRunner.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;

namespace {

fs::path SourceContent()
{
	const char *dir = std::getenv("WL_CONTENT_DIR");
	return dir ? fs::path(dir) : fs::path(WL_SOURCE_DIR) / "content";
}

// A headless game on its own copy of the content, with the live reload beside it. The process id
// and test name in the folder's path keep tests that run at the same time apart.
class Game {
public:
	Game()
		: folder(fs::temp_directory_path() /
			  ("wl-reload-" + std::to_string(getpid()) + "-" +
				  ::testing::UnitTest::GetInstance()->current_test_info()->name()))
	{
		RegisterAllTypes();
		// Clears what an earlier run that was cut short may have left under the same name.
		fs::remove_all(folder);
		fs::create_directories(folder);
		fs::copy(SourceContent(), folder / "content", fs::copy_options::recursive);
		eng::HeadlessOptions o;
		o.content = folder / "content";
		runner = std::make_unique<eng::HeadlessRunner>(o);
		runner->GetSettings().SetInt("FirstPlay", 1);
		loaded = runner->LoadScene("scenes/game.json");
		// Made after the scene is loaded, on the runner's own world and content, so the runner has
		// to outlive it.
		reload = std::make_unique<LiveReload>(runner->GetWorld(), runner->GetContent(), "scenes/game.json");
	}
	~Game()
	{
		// The reload goes first because it was given the runner's world and content; the folder
		// goes last, when nothing reads from it.
		reload.reset();
		runner.reset();
		fs::remove_all(folder);
	}

	// One frame, then the reload's look, as the window runs it.
	void Frame()
	{
		// The step comes first, so a key pressed for this frame is already in when the reload
		// looks, and F5 acts on the same frame.
		runner->Step(1);
		reload->AfterFrame();
	}
	// Frames until the world has run `frame` frames in all.
	void To(uint64_t frame)
	{
		// Does nothing if the world is already there. The count runs on across a reload, so
		// targets stay absolute.
		while(runner->GetWorld().FrameCount() < frame)
			Frame();
	}
	uint64_t Now() { return runner->GetWorld().FrameCount(); }

	// Looked up on each call because a reload replaces the manager; a reference kept from before
	// it would dangle.
	wl::GameManager &Manager() { return *wl::GameManager::THIS(runner->GetWorld()); }
	fs::path File(const std::string &path) { return folder / "content" / path; }

	// Rewrites a JSON file of the copy with a change.
	void Edit(const std::string &path, const std::function<void(nlohmann::json &)> &change)
	{
		nlohmann::json j;
		{
			// The inner block closes the file before it is opened again for writing.
			std::ifstream in(File(path));
			in >> j;
		}
		change(j);
		std::ofstream out(File(path));
		out << j.dump(1) << "\n";
	}
	void Write(const std::string &path, const std::string &text)
	{
		std::ofstream out(File(path));
		out << text;
	}

	fs::path folder;
	std::unique_ptr<eng::HeadlessRunner> runner;
	std::unique_ptr<LiveReload> reload;
	bool loaded = false;
};

nlohmann::json &WantedColour(nlohmann::json &level, int stage)
{
	// Returns a reference into the caller's document, so assigning to it edits the level. The
	// stage is the index into the clear conditions.
	return level["components"][0]["fields"]["_clearConditions"][stage]["animParameters"][0]["_color"];
}

// The first poll frame after `frame`.
uint64_t NextPoll(uint64_t frame)
{
	// Strictly later than the given frame: on a poll frame itself the result is one whole interval
	// further on.
	return (frame / LiveReload::PollFrames + 1) * LiveReload::PollFrames;
}

TEST(LiveReload, AChangedLevelFileReloadsTheSceneAtTheCurrentLevelOnTheNextPoll)
{
	Game game;
	ASSERT_TRUE(game.loaded);
	game.To(5);
	// Leaves level 0, so that a reload which merely started over would be noticed.
	ASSERT_TRUE(JumpToLevel(game.Manager(), 1, 0));
	game.To(40);
	// This handle turns empty when its object is destroyed, which is how the tests tell a reloaded
	// scene from the old one.
	const eng::Ref<wl::GameManager> before(&game.Manager());
	const eng::Color edited(0.25f, 0.5f, 0.75f);
	// If the file already held this colour, the edit would change nothing and the test would prove
	// nothing.
	ASSERT_NE(game.Manager()._nowlevel->_clearConditions[0].animParameters[0]._color, edited);

	game.Edit("levels/level1.json", [](nlohmann::json &j) { WantedColour(j, 0) = {0.25, 0.5, 0.75}; });
	const uint64_t poll = NextPoll(game.Now());
	game.To(poll - 1);
	EXPECT_EQ(game.reload->Reloads(), 0) << "not before the poll";
	EXPECT_TRUE(before) << "the old game still runs";
	game.Frame();
	ASSERT_EQ(game.Now(), poll);
	EXPECT_EQ(game.reload->Reloads(), 1);
	EXPECT_FALSE(before) << "the old game is gone";
	wl::GameManager &now = game.Manager();
	EXPECT_EQ(now._levelNum, 1) << "at the level it was on";
	EXPECT_EQ(now._nowlevel->_leveNum, 0);
	EXPECT_EQ(now._nowlevel->_clearConditions[0].animParameters[0]._color, edited);
	EXPECT_TRUE(game.reload->Errors().empty());

	// Nothing changed since: the polls after it reload nothing.
	game.To(poll + 3 * LiveReload::PollFrames);
	EXPECT_EQ(game.reload->Reloads(), 1);
}

TEST(LiveReload, ABrokenChangeLeavesTheGameAsItWasAndAFixReloadsIt)
{
	Game game;
	ASSERT_TRUE(game.loaded);
	game.To(20);
	const eng::Ref<wl::GameManager> before(&game.Manager());
	const eng::Color colour = before->_nowlevel->_clearConditions[1].animParameters[0]._color;

	eng::LogCapture log;
	// A value of the wrong kind in a level file, then a file that is not JSON at all.
	game.Edit("levels/level0.json", [](nlohmann::json &j) { WantedColour(j, 1) = 12; });
	game.To(NextPoll(20));
	EXPECT_EQ(game.reload->Reloads(), 0);
	ASSERT_TRUE(before) << "the game goes on untouched";
	EXPECT_EQ(&game.Manager(), before.Get());
	EXPECT_EQ(before->_nowlevel->_clearConditions[1].animParameters[0]._color, colour);
	ASSERT_FALSE(game.reload->Errors().empty());
	// A reference into the reload's own list, used only before the next frame runs.
	const std::string &error = game.reload->Errors().front();
	EXPECT_NE(error.find("levels/level0.json"), std::string::npos) << error;
	EXPECT_NE(error.find("/_clearConditions/1/animParameters/0/_color"), std::string::npos) << error;
	EXPECT_TRUE(log.Contains(error)) << "the log has it too";

	game.Write("levels/level1.json", "{\"name\": \"Level1\",");
	game.To(NextPoll(game.Now()));
	EXPECT_TRUE(before);
	// The first file is still wrong, so its error stands beside the new one.
	EXPECT_GE(game.reload->Errors().size(), 2u) << "both broken files";

	// Put right again: the next poll reloads.
	fs::copy_file(SourceContent() / "levels/level1.json", game.File("levels/level1.json"),
		fs::copy_options::overwrite_existing);
	// A new colour rather than the old one, so the check at the end can tell that the mended file
	// was really read.
	game.Edit("levels/level0.json", [](nlohmann::json &j) { WantedColour(j, 1) = {0.5, 0.25, 1.0}; });
	game.To(NextPoll(game.Now()));
	EXPECT_EQ(game.reload->Reloads(), 1);
	EXPECT_FALSE(before);
	EXPECT_TRUE(game.reload->Errors().empty());
	EXPECT_EQ(game.Manager()._levelItems[0]->_clearConditions[1].animParameters[0]._color,
		eng::Color(0.5f, 0.25f, 1.f));
}

TEST(LiveReload, F5ReloadsOnTheFrameItIsPressed)
{
	Game game;
	ASSERT_TRUE(game.loaded);
	game.To(7);
	const eng::Ref<wl::GameManager> before(&game.Manager());
	game.runner->Key("F5");
	game.Frame();
	EXPECT_EQ(game.Now(), 8u);
	EXPECT_EQ(game.reload->Reloads(), 1);
	EXPECT_FALSE(before);
	ASSERT_TRUE(wl::GameManager::THIS(game.runner->GetWorld()));
	EXPECT_EQ(game.Manager()._levelNum, 0);
	// Two polls go by without a second reload, so a reload by key must not leave the files looking
	// changed.
	game.To(8 + LiveReload::PollFrames * 2);
	EXPECT_EQ(game.reload->Reloads(), 1) << "no file changed";
}

} // namespace
