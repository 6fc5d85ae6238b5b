// GameSession: the whole game in a headless runner, played through the
// pointer as a person would: it finds the screen points of buttons and
// tiles through the cameras, drags chains tile by tile, and waits for the
// board to settle. A small bot (FindChain) picks a chain of a wanted kind.
#pragma once

#include "app/Registration.h"
#include "board/CompoundManager.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "level/GameManager.h"
#include "platform/headless/HeadlessRunner.h"
#include "shared/UiManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace wltest {

inline std::filesystem::path ContentFolder()
{
	const char *dir = std::getenv("WL_CONTENT_DIR");
	return dir ? std::filesystem::path(dir) : std::filesystem::path(WL_SOURCE_DIR) / "content";
}

class GameSession {
public:
	// A fresh install unless a settings folder with stored values is given.
	explicit GameSession(uint64_t seed = 7, std::filesystem::path settingsFolder = {}, glm::ivec2 screen = {1080, 1920})
		: runner(Options(seed, std::move(settingsFolder), screen))
	{
		RegisterAllTypes();
		loaded = runner.LoadScene("scenes/game.json");
		if(!loaded)
			for(const eng::ContentError &e : runner.GetContent().Errors())
				ADD_FAILURE() << e.Text();
		runner.Step(1);
	}

	bool Loaded() const { return loaded; }
	eng::HeadlessRunner &Runner() { return runner; }
	eng::World &World() { return runner.GetWorld(); }
	wl::GameManager &Game() { return *wl::GameManager::THIS(World()); }
	wl::UiManager &Hud() { return *wl::UiManager::THIS(World()); }
	wl::CompoundManager &Board() { return *Game()._compoundManager; }

	void Step(int frames = 1) { runner.Step(frames); }
	void Seconds(float s) { runner.Step(static_cast<int>(s * 60.f + 0.5f)); }
	bool Until(const std::function<bool()> &condition, float maxSeconds = 20.f)
	{
		return runner.RunUntil(condition, static_cast<int>(maxSeconds * 60.f));
	}

	// Where a UI rectangle's centre is on the screen, through its canvas camera.
	glm::vec2 ScreenOf(const eng::RectTransform &rect)
	{
		std::array<glm::vec3, 4> corners;
		rect.GetWorldCorners(corners);
		const glm::vec3 centre = (corners[0] + corners[2]) * 0.5f;
		return glm::vec2(Game()._uiCamera->WorldToScreenPoint(centre));
	}
	glm::vec2 ScreenOf(const wl::Item &tile)
	{
		return glm::vec2(Game()._uiCamera->WorldToScreenPoint(tile.Object().Position()));
	}
	// A tap: press, a frame, release, a frame.
	void Tap(glm::vec2 point)
	{
		runner.Press(point);
		Step(2);
		runner.Release(point);
		Step(2);
	}
	void Press(const eng::Button &button)
	{
		const eng::RectTransform *rect = button.Object().GetComponent<eng::RectTransform>();
		ASSERT_NE(rect, nullptr) << button.Object().Path();
		Tap(ScreenOf(*rect));
	}

	// Drags through the tiles in order, a few frames on each, and releases on the last.
	void Drag(const std::vector<wl::Item *> &chain)
	{
		ASSERT_FALSE(chain.empty());
		std::vector<glm::vec2> points;
		for(wl::Item *t : chain)
			points.push_back(ScreenOf(*t));
		runner.Press(points[0]);
		Step(2);
		for(size_t i = 1; i < points.size(); ++i)
		{
			// Through the middle of the way, then onto the tile.
			runner.Move((points[i - 1] + points[i]) * 0.5f);
			Step(1);
			runner.Move(points[i]);
			Step(2);
		}
		runner.Release(points.back());
		Step(1);
	}

	// The board is built, slid in and takes touch.
	bool BoardReady()
	{
		wl::CompoundManager &b = Board();
		return b._items.size() == 36 && b._canTouch && b._fallItem.empty() &&
			!World().GetTweens().IsTweening(*b._itemsParent) &&
			std::abs(b._itemsParent->Position().y - b._itemsParentPosY) < 1e-4f;
	}
	// Presses start and waits until the board is ready and the opening is over.
	void StartStage()
	{
		Press(*Hud()._gameStartButtons);
		ASSERT_TRUE(Until([&] { return BoardReady(); })) << "the board never became ready";
		Seconds(2.f);
	}
	// Nothing falls, flies or steps.
	bool Settled()
	{
		wl::CompoundManager &b = Board();
		return b._fallItem.empty() && !b._selectItem && Game()._startOver[0] && Game()._startOver[1] &&
			Game()._startOver[2] && Game()._winAnimOver;
	}

	// A chain of at least minLength neighbouring pickable tiles of one kind (no bombs), or empty.
	std::vector<wl::Item *> FindChain(wl::Type kind, size_t minLength = 2, size_t maxLength = 36)
	{
		std::vector<wl::Item *> best;
		std::vector<wl::Item *> path;
		std::function<void(wl::Item &)> walk = [&](wl::Item &t) {
			path.push_back(&t);
			if(path.size() > best.size())
				best = path;
			if(path.size() < maxLength)
				for(int dr = -1; dr <= 1; ++dr)
					for(int dc = -1; dc <= 1; ++dc)
					{
						wl::Item *n = Board().GetItem(t._pos + glm::vec2(dr, dc));
						if(n && Pickable(*n) && n->_itemType == kind &&
							std::find(path.begin(), path.end(), n) == path.end())
							walk(*n);
						if(best.size() >= maxLength)
							return;
					}
			path.pop_back();
		};
		for(const eng::Ref<wl::Item> &r : Board()._items)
			if(r && r->_itemType == kind && Pickable(*r) && best.size() < maxLength)
				walk(*r);
		if(best.size() < minLength)
			best.clear();
		return best;
	}
	static bool Pickable(const wl::Item &t) { return t._itemCollier && t._itemCollier->Enabled(); }

	// Collects one chain of the kind; false when the board has none.
	bool Collect(wl::Type kind, size_t minLength = 2, size_t maxLength = 36)
	{
		std::vector<wl::Item *> chain = FindChain(kind, minLength, maxLength);
		if(chain.empty())
			return false;
		Drag(chain);
		Until([&] { return Board()._fallItem.empty() && !Board()._selectItem; }, 5.f);
		return true;
	}

	static bool Shown(const eng::Component &c) { return c.Object().ActiveInHierarchy(); }
	static bool Shown(const eng::SceneObject &o) { return o.ActiveInHierarchy(); }

private:
	static eng::HeadlessOptions Options(uint64_t seed, std::filesystem::path settings, glm::ivec2 screen)
	{
		eng::HeadlessOptions o;
		o.content = ContentFolder();
		o.seed = seed;
		o.settingsFolder = std::move(settings);
		o.screen = screen;
		return o;
	}

	eng::HeadlessRunner runner;
	bool loaded = false;
};

} // namespace wltest
