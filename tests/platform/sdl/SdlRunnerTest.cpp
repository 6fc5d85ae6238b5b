// The game in a window (offscreen): a board-like scene drawn as a player
// sees it, screenshots, and replays that end exactly as headless runs do.
#include "GlTestSupport.h"

#include "engine/LineRenderer.h"
#include "engine/RectTransform.h"
#include "engine/StateDump.h"
#include "engine/Text.h"
#include "platform/headless/HeadlessRunner.h"
#include "platform/sdl/PngFile.h"
#include "platform/sdl/SdlRunner.h"

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using gltest::Near;
using gltest::Rgba;

class SdlRunnerTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		gltest::RegisterTypes();
		setenv("SDL_VIDEODRIVER", "offscreen", 0);
		folder = fs::temp_directory_path() / ("wishlink-runner-" + std::to_string(getpid()));
		fs::create_directories(folder);
		options.content = gltest::ContentFolder();
		options.window = {540, 960};
		options.paced = false;
		options.vsync = false;
		options.sound = false;
		options.hidden = true;
		options.settingsFolder = folder;
		options.seed = 5;
	}
	void TearDown() override { fs::remove_all(folder); }

	Rgba Pixel(const std::vector<uint8_t> &pixels, glm::ivec2 size, glm::vec2 p) const
	{
		const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
		if(x < 0 || y < 0 || x >= size.x || y >= size.y)
			return Rgba(-1);
		const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(size.x) + static_cast<size_t>(x)) * 4;
		return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
	}

	fs::path folder;
	sdl::SdlRunOptions options;
};

TEST_F(SdlRunnerTest, BoardSceneShowsEveryTileTheChainLineAndTheCounter)
{
	sdl::SdlRunner runner(options);
	ASSERT_TRUE(runner.IsOpen()) << runner.Error();
	ASSERT_TRUE(runner.LoadScene("scenes/test_board.json"));
	runner.Run({}, 3);
	std::vector<uint8_t> pixels;
	glm::ivec2 size;
	runner.Device().ReadScreen(pixels, size);
	ASSERT_EQ(size, glm::ivec2(540, 960));
	eng::World &world = runner.GetWorld();
	const eng::Camera &camera = *world.Find("UiCamera")->GetComponent<eng::Camera>();

	// Each cell shows its tile's background colour beside the item picture.
	int tiles = 0;
	for(int row = 0; row < 6; ++row)
		for(int column = 0; column < 6; ++column)
		{
			const std::string name = "Item - " + std::to_string(row) + "X" + std::to_string(column);
			const eng::SceneObject *bg = world.Find("Board/Items/" + name + "/Bg");
			ASSERT_NE(bg, nullptr) << name;
			const std::string picture = bg->GetComponent<eng::SpriteRenderer>()->sprite->Path();
			const Rgba c = Pixel(pixels, size, gltest::ToPixel(camera, bg->Position() + glm::vec3(-0.22f, -0.05f, 0)));
			const int channel = picture.find("red") != std::string::npos ? 0 : picture.find("green") != std::string::npos ? 1 : 2;
			const int others = std::max(c[(channel + 1) % 3], c[(channel + 2) % 3]);
			EXPECT_GT(c[channel], others + 25) << name << " (" << picture << ") shows " << testing::PrintToString(c);
			++tiles;
		}
	EXPECT_EQ(tiles, 36);

	// The chain's line, half way along its first segment, in the chain colour.
	const auto *line = world.Find("Board/Lines/Line 0")->GetComponent<eng::LineRenderer>();
	const glm::vec3 middle = (line->WorldPosition(0) + line->WorldPosition(1)) * 0.5f;
	EXPECT_PRED3(Near, Pixel(pixels, size, gltest::ToPixel(camera, middle)), (Rgba{255, 90, 78, 255}), 12);

	// The counter's text: ink of its colour inside its box, and only there.
	const auto *count = world.Find("Canvas/Counter/Count")->GetComponent<eng::Text>();
	std::array<glm::vec3, 4> corners;
	count->GetRectTransform()->GetWorldCorners(corners);
	const glm::vec2 lo = gltest::ToPixel(camera, corners[0]), hi = gltest::ToPixel(camera, corners[2]);
	const Rgba ink = Rgba(glm::round(count->color.Vec() * 255.f));
	int inside = 0;
	for(int y = static_cast<int>(lo.y); y < static_cast<int>(hi.y); ++y)
		for(int x = static_cast<int>(lo.x); x < static_cast<int>(hi.x); ++x)
			inside += Near(Pixel(pixels, size, {x, y}), ink, 30);
	EXPECT_GT(inside, 150);
}

TEST_F(SdlRunnerTest, ScreenshotHoldsTheFrameItNames)
{
	sdl::SdlRunner runner(options);
	ASSERT_TRUE(runner.IsOpen()) << runner.Error();
	ASSERT_TRUE(runner.LoadScene("scenes/test_board.json"));
	const fs::path file = folder / "shot.png";
	ASSERT_TRUE(runner.Run({}, 4, {{4, file}, {9, folder / "never.png"}}));
	std::vector<uint8_t> screen, png;
	glm::ivec2 screenSize, pngSize;
	runner.Device().ReadScreen(screen, screenSize);
	ASSERT_TRUE(sdl::ReadPng(file, png, pngSize));
	EXPECT_EQ(pngSize, screenSize);
	EXPECT_EQ(png, screen);
	EXPECT_FALSE(fs::exists(folder / "never.png")); // the run ended at frame 4
	std::string why;
	EXPECT_FALSE(runner.SaveScreenshot(folder / "missing" / "shot.png", why));
	EXPECT_FALSE(why.empty());
}

TEST_F(SdlRunnerTest, AScriptedWindowRunEndsInTheStateAHeadlessRunEndsIn)
{
	eng::InputScript script;
	std::vector<eng::ContentError> errors;
	ASSERT_TRUE(script.Parse(eng::Json::parse(R"([{"frame": 3, "down": [100, 300]}, {"frame": 5, "move": [300, 320]},
		{"frame": 8, "up": [300, 320]}, {"frame": 9, "pause": true}, {"frame": 10, "pause": false}])"),
		"drag.json", errors));

	sdl::SdlRunner window(options);
	ASSERT_TRUE(window.IsOpen()) << window.Error();
	ASSERT_TRUE(window.LoadScene("scenes/test_board.json"));
	window.Run(script, 40);

	eng::HeadlessOptions headless;
	headless.content = options.content;
	headless.seed = options.seed;
	headless.screen = window.GetWorld().ScreenSize();
	eng::HeadlessRunner runner(headless);
	ASSERT_TRUE(runner.LoadScene("scenes/test_board.json"));
	runner.RunScript(script, 40);

	EXPECT_EQ(window.GetWorld().FrameCount(), 40u);
	EXPECT_EQ(eng::StateDump::Capture(window.GetWorld()), eng::StateDump::Capture(runner.GetWorld()));
	EXPECT_EQ(window.GetWorld().GetInput().PointerPosition(), glm::vec2(300, 320));
}

TEST_F(SdlRunnerTest, QuittingRunsOnceAndStopsTheFrames)
{
	sdl::SdlRunner runner(options);
	ASSERT_TRUE(runner.IsOpen()) << runner.Error();
	ASSERT_TRUE(runner.LoadScene("scenes/test_board.json"));
	eng::InputScript script;
	std::vector<eng::ContentError> errors;
	ASSERT_TRUE(script.Parse(eng::Json::parse(R"([{"frame": 4, "quit": true}])"), "quit.json", errors));
	runner.Run(script, 0);
	EXPECT_TRUE(runner.HasQuit());
	EXPECT_EQ(runner.GetWorld().FrameCount(), 3u);
	EXPECT_FALSE(runner.Frame());
	EXPECT_EQ(runner.GetWorld().FrameCount(), 3u);
}

} // namespace
