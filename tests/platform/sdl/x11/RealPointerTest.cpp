// The game in a real X window under Xvfb, played with the real X pointer:
// xdotool moves it and presses its button, the X server sends the events to
// the window, SDL reads them and the platform hands them to the game. What
// the game did is read back from the state dump. Run by
// tests/platform/sdl/run-under-xvfb.sh, which starts the X server.
#include "../GameWindow.h"

#include "engine/content/StateDump.h"
#include "guide/GuideController.h"

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

namespace {

using gltest::GameWindow;

class RealPointerTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		const char *display = std::getenv("DISPLAY");
		ASSERT_TRUE(display && *display) << "run under run-under-xvfb.sh: there is no X display";
	}

	// Runs xdotool with these arguments; waits for it.
	static void Xdo(const std::string &arguments)
	{
		ASSERT_EQ(std::system(("xdotool " + arguments).c_str()), 0) << "xdotool " << arguments;
	}
	// Where a screen point of the game (pixels, origin bottom left) is on the X screen.
	static glm::ivec2 OnX(GameWindow &game, glm::vec2 p)
	{
		int x = 0, y = 0;
		SDL_GetWindowPosition(game.Runner().Window().Handle(), &x, &y);
		const glm::vec2 scale =
			glm::vec2(game.Runner().Window().WindowSize()) / glm::vec2(game.Runner().Window().DrawableSize());
		const float height = static_cast<float>(game.Runner().Window().DrawableSize().y);
		return {x + static_cast<int>(p.x * scale.x), y + static_cast<int>((height - p.y) * scale.y)};
	}
	// The X server hands an event to the window when it gets to it, which on a
	// busy machine may be many frames later: step frames until the game has
	// seen it, then two more. Waiting on what the game saw keeps each event
	// in a frame of its own however slow the server is; the wall-clock cap
	// is only a last guard against an event that never comes.
	static void StepUntilSeen(GameWindow &game, const std::function<bool(const eng::Input &)> &seen,
		const std::string &what)
	{
		const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
		while(!seen(game.World().GetInput()))
		{
			ASSERT_LT(std::chrono::steady_clock::now(), giveUp)
				<< "the game never saw " << what << " (it sees the pointer at "
				<< game.World().GetInput().PointerPosition().x << ", " << game.World().GetInput().PointerPosition().y
				<< ")";
			game.Step(1);
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
		game.Step(2);
	}
	// Moves the X pointer there and lets the game see it. The game follows the
	// mouse only while its button is held (as a finger on the glass): a move
	// with the button up shows in the next press, which carries its point.
	static void MoveTo(GameWindow &game, glm::vec2 p)
	{
		const glm::ivec2 at = OnX(game, p);
		Xdo("mousemove --sync " + std::to_string(at.x) + " " + std::to_string(at.y));
		if(!game.World().GetInput().PointerHeld())
		{
			game.Step(2);
			return;
		}
		// One X pixel is a few of the game's: it sees the point to within one.
		const float pixel = static_cast<float>(game.Runner().Window().DrawableSize().x) /
			static_cast<float>(game.Runner().Window().WindowSize().x);
		StepUntilSeen(
			game, [&](const eng::Input &in) { return glm::distance(in.PointerPosition(), p) <= 1.5f * pixel; },
			"the pointer move to " + std::to_string(p.x) + ", " + std::to_string(p.y));
	}
	static void Button(GameWindow &game, bool down)
	{
		Xdo(down ? "mousedown 1" : "mouseup 1");
		StepUntilSeen(
			game, [&](const eng::Input &in) { return in.PointerHeld() == down; },
			down ? "the button go down" : "the button go up");
	}

	// A field of a component in the state dump, found by object path and component type.
	static eng::Json Field(const eng::Json &dump, const std::string &path, const std::string &type,
		const std::string &field)
	{
		const eng::Json *objects = &dump["objects"];
		const eng::Json *found = nullptr;
		size_t from = 0;
		while(from <= path.size())
		{
			const size_t slash = path.find('/', from);
			const std::string name = path.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
			found = nullptr;
			for(const eng::Json &o : *objects)
				if(o["name"] == name)
					found = &o;
			if(!found)
				return nullptr;
			objects = &(*found)["children"];
			if(slash == std::string::npos)
				break;
			from = slash + 1;
		}
		for(const eng::Json &c : (*found)["components"])
			if(c["type"] == type)
				return field == "enabled" ? c["enabled"] : c["fields"][field];
		return nullptr;
	}
};

TEST_F(RealPointerTest, TheTutorialChainIsDrawnAndCollectedWithTheRealPointer)
{
	GameWindow game(false, {540, 960}, 11, true);
	ASSERT_EQ(game.Problem(), "");
	ASSERT_EQ(game.Runner().Window().Driver(), "x11");
	game.Step(5);

	// A real click on start.
	MoveTo(game, game.ScreenOf(*game.Hud()._gameStartButtons->Object().GetComponent<eng::RectTransform>()));
	Button(game, true);
	Button(game, false);
	ASSERT_TRUE(game.Until([&] { return game.BoardReady(); })) << "the start button did not take the click";
	ASSERT_TRUE(game.Until([&] { return !wl::GuideController::THIS(game.World())->m_IsScaling; }, 3.f));

	// The tutorial's chain: cell 4 to cell 5, through the middle of the way.
	const glm::vec2 from = game.ScreenOf(*game.Board()._items[4]), to = game.ScreenOf(*game.Board()._items[5]);
	MoveTo(game, from);
	Button(game, true);
	MoveTo(game, (from + to) * 0.5f);
	MoveTo(game, to);
	EXPECT_EQ(game.Board()._selectItems.size(), 2u);
	Button(game, false);
	game.Seconds(1.5f); // the two tiles fly to the bowl

	const eng::Json dump = eng::StateDump::Capture(game.World());
	EXPECT_EQ(Field(dump, "Game", "GameManager", "_winNum"), 2);
	EXPECT_EQ(Field(dump, "Game", "GameManager", "_failNum"), 0);
	EXPECT_EQ(Field(dump, "Canvas/Guide/Overlay", "Image", "enabled"), false); // the first chain ends the guide
	EXPECT_EQ(Field(dump, "Board", "CompoundManager", "_selectItems"), eng::Json::array());
}

TEST_F(RealPointerTest, APressDraggedOffTheStartButtonPressesNothing)
{
	GameWindow game(true, {540, 960}, 12, true);
	ASSERT_EQ(game.Problem(), "");
	game.Step(5);
	const glm::vec2 start = game.ScreenOf(*game.Hud()._gameStartButtons->Object().GetComponent<eng::RectTransform>());
	MoveTo(game, start);
	Button(game, true);
	MoveTo(game, start + glm::vec2(0.f, 300.f));
	Button(game, false);
	game.Seconds(1.f);
	const eng::Json dump = eng::StateDump::Capture(game.World());
	EXPECT_EQ(Field(dump, "Board", "CompoundManager", "_items"), eng::Json::array()); // no board was built
	EXPECT_TRUE(game.Hud()._gameStartButtons->Object().ActiveInHierarchy());
}

} // namespace
