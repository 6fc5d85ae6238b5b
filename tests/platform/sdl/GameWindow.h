// GameWindow: the whole game in a window (SDL's offscreen driver, or a real
// X window under Xvfb), played through the pointer as a person would. It
// finds the screen points of buttons and tiles through the cameras, queues
// pointer input (or leaves the pointer to a real one), steps frames without
// presenting them, so every frame can be read back, and can save frames as
// PNGs for a person to look at (set WL_TEST_SCREENSHOTS to a folder).
#pragma once

#include "GlTestSupport.h"

#include "board/CompoundManager.h"
#include "engine/core/Settings.h"
#include "engine/ui/RectTransform.h"
#include "level/GameManager.h"
#include "platform/sdl/PngFile.h"
#include "platform/sdl/SdlRunner.h"
#include "platform/sdl/SdlWindow.h"
#include "shared/UiManager.h"

#include <cstdlib>
#include <functional>

#include <unistd.h>

namespace gltest {

class GameWindow {
public:
	// A fresh install, or one that has played before (the tutorial is over) and reached `level`.
	GameWindow(bool playedBefore, glm::ivec2 window = {540, 960}, uint64_t seed = 11, bool visible = false,
		int level = 0)
		: folder(std::filesystem::temp_directory_path() /
			  ("wishlink-game-" + std::to_string(getpid()) + "-" + std::to_string(++count)))
	{
		RegisterTypes();
		if(!visible)
			setenv("SDL_VIDEODRIVER", "offscreen", 0); // no display needed to draw
		std::filesystem::create_directories(folder);
		if(playedBefore)
		{
			eng::Settings settings = eng::Settings::OpenFile(folder / "settings.json");
			settings.SetInt("FirstPlay", 1);
			settings.SetInt("GameLevelNum", level);
		}
		sdl::SdlRunOptions o;
		o.content = ContentFolder();
		o.window = window;
		o.seed = seed;
		o.settingsFolder = folder;
		o.paced = false;
		o.vsync = false;
		o.sound = false;
		o.hidden = !visible;
		runner = std::make_unique<sdl::SdlRunner>(o);
		if(runner->IsOpen())
			loaded = runner->LoadScene("scenes/game.json");
		if(loaded)
			Step(1);
	}
	~GameWindow()
	{
		runner.reset();
		std::error_code ec;
		std::filesystem::remove_all(folder, ec);
	}

	// Why the game did not open, or "".
	std::string Problem() const
	{
		if(!runner->IsOpen())
			return runner->Error();
		if(!loaded)
			return runner->GetContent().Errors().empty() ? "the game scene did not load"
														 : runner->GetContent().Errors().front().Text();
		return "";
	}

	sdl::SdlRunner &Runner() { return *runner; }
	eng::World &World() { return runner->GetWorld(); }
	wl::GameManager &Game() { return *wl::GameManager::THIS(World()); }
	wl::UiManager &Hud() { return *wl::UiManager::THIS(World()); }
	wl::CompoundManager &Board() { return *Game()._compoundManager; }
	eng::Camera &UiCamera() { return *Game()._uiCamera; }

	void Step(int frames = 1)
	{
		for(int i = 0; i < frames; ++i)
			runner->Frame(false);
	}
	void Seconds(float s) { Step(static_cast<int>(s * 60.f + 0.5f)); }
	bool Until(const std::function<bool()> &condition, float maxSeconds = 20.f)
	{
		for(int i = 0; i < static_cast<int>(maxSeconds * 60.f); ++i)
		{
			if(condition())
				return true;
			Step();
		}
		return condition();
	}

	// Screen points (pixels, origin bottom left) of a UI rectangle's centre and of a tile.
	glm::vec2 ScreenOf(const eng::RectTransform &rect)
	{
		std::array<glm::vec3, 4> corners;
		rect.GetWorldCorners(corners);
		return ToPixel(UiCamera(), (corners[0] + corners[2]) * 0.5f);
	}
	glm::vec2 ScreenOf(const wl::Item &tile) { return ToPixel(UiCamera(), tile.Object().Position()); }

	// Queued pointer input, as the platform queues a finger's.
	void Press(glm::vec2 p) { World().GetInput().QueuePointerDown(p); }
	void Move(glm::vec2 p) { World().GetInput().QueuePointerMove(p); }
	void Release(glm::vec2 p) { World().GetInput().QueuePointerUp(p); }
	void Tap(glm::vec2 p)
	{
		Press(p);
		Step(2);
		Release(p);
		Step(2);
	}
	// Presses through the tiles in order and holds the last one (no release).
	void Hold(const std::vector<wl::Item *> &chain)
	{
		Press(ScreenOf(*chain[0]));
		Step(2);
		for(size_t i = 1; i < chain.size(); ++i)
		{
			Move((ScreenOf(*chain[i - 1]) + ScreenOf(*chain[i])) * 0.5f);
			Step(1);
			Move(ScreenOf(*chain[i]));
			Step(2);
		}
	}

	bool BoardReady()
	{
		wl::CompoundManager &b = Board();
		return b._items.size() == 36 && b._canTouch && b._fallItem.empty() &&
			!World().GetTweens().IsTweening(*b._itemsParent) &&
			std::abs(b._itemsParent->Position().y - b._itemsParentPosY) < 1e-4f;
	}
	// Taps start (through queued input) and waits until the board is ready and the opening is over.
	bool StartStage()
	{
		Tap(ScreenOf(*Hud()._gameStartButtons->Object().GetComponent<eng::RectTransform>()));
		if(!Until([&] { return BoardReady(); }))
			return false;
		Seconds(2.f);
		return true;
	}

	// A chain of at least minLength neighbouring pickable tiles of one kind (no bombs), or empty.
	std::vector<wl::Item *> FindChain(wl::Type kind, size_t minLength, size_t maxLength)
	{
		std::vector<wl::Item *> best, path;
		std::function<void(wl::Item &)> walk = [&](wl::Item &t) {
			path.push_back(&t);
			if(path.size() > best.size())
				best = path;
			for(int dr = -1; dr <= 1 && best.size() < maxLength; ++dr)
				for(int dc = -1; dc <= 1 && best.size() < maxLength; ++dc)
				{
					wl::Item *n = Board().GetItem(t._pos + glm::vec2(dr, dc));
					if(n && n->_itemType == kind && n->_itemCollier && n->_itemCollier->Enabled() &&
						std::find(path.begin(), path.end(), n) == path.end() && path.size() < maxLength)
						walk(*n);
				}
			path.pop_back();
		};
		for(const eng::Ref<wl::Item> &r : Board()._items)
			if(r && r->_itemType == kind && best.size() < maxLength)
				walk(*r);
		if(best.size() < minLength)
			best.clear();
		return best;
	}

	// Reads the frame last drawn; Pixel reads it (origin bottom left).
	void Read() { runner->Device().ReadScreen(pixels, size); }
	Rgba Pixel(glm::vec2 p) const
	{
		const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
		if(x < 0 || y < 0 || x >= size.x || y >= size.y)
			return Rgba(-1);
		const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(size.x) + static_cast<size_t>(x)) * 4;
		return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
	}
	// Saves the frame last read as NAME.png in $WL_TEST_SCREENSHOTS, when that is set.
	void Save(const std::string &name) const
	{
		const char *dir = std::getenv("WL_TEST_SCREENSHOTS");
		std::string why;
		if(dir && *dir)
			sdl::WritePng(std::filesystem::path(dir) / (name + ".png"), pixels, size, why);
	}

	std::vector<uint8_t> pixels;
	glm::ivec2 size{0, 0};

private:
	static inline int count = 0;
	std::filesystem::path folder;
	std::unique_ptr<sdl::SdlRunner> runner;
	bool loaded = false;
};

// Plays a game window frame by frame as a person would: the start button pressed on frame 3 and let go on frame 5,
// then, from frame 151 on, whenever the board is ready and the caller wants more, the longest chain of two to five
// tiles of one colour, a tile every three frames, and its release. Call Input(frame) before each step.
class ChainPlayer {
public:
	explicit ChainPlayer(GameWindow &game)
		: game(game), start(game.ScreenOf(*game.Hud()._gameStartButtons->Object().GetComponent<eng::RectTransform>()))
	{}
	void Input(int frame, bool more)
	{
		if(frame == 3)
			game.Press(start);
		else if(frame == 5)
			game.Release(start);
		else if(wait > 0)
			--wait;
		else if(frame > 150 && chain.empty() && more && game.BoardReady())
		{
			for(wl::Type kind : {wl::Type::Red, wl::Type::Green, wl::Type::Blue})
				if(chain.size() < 3)
					chain = game.FindChain(kind, 2, 5);
			if(!chain.empty())
			{
				game.Press(game.ScreenOf(*chain[0]));
				next = 1;
				wait = 2;
			}
		}
		else if(!chain.empty() && next < chain.size())
		{
			game.Move(game.ScreenOf(*chain[next++]));
			wait = 2;
		}
		else if(!chain.empty())
		{
			game.Release(game.ScreenOf(*chain.back()));
			chain.clear();
			++chains;
		}
	}
	int Chains() const { return chains; } // chains let go so far

private:
	GameWindow &game;
	glm::vec2 start;
	std::vector<wl::Item *> chain;
	size_t next = 0;
	int wait = 0, chains = 0;
};

// The largest difference in any channel of any pixel between two screens of one size (256 for screens that differ
// in size or are empty).
inline int LargestDifference(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b)
{
	if(a.size() != b.size() || a.empty())
		return 256;
	int largest = 0;
	for(size_t i = 0; i < a.size(); ++i)
		largest = std::max(largest, std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i])));
	return largest;
}

} // namespace gltest
