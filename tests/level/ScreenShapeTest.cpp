// The game scene on every phone shape, from 4:3 to 21:9: each tile lies on
// the screen with a margin and clear of the HUD, the level's character and
// props are whole and not hidden by the board, and the first-play spotlight
// holds the two tiles of the hand's chain whole and no part of any other.
#include "GameSession.h"

#include "board/Item.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "guide/GuideController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace {

struct ScreenRect {
	glm::vec2 min{std::numeric_limits<float>::max()};
	glm::vec2 max{std::numeric_limits<float>::lowest()};
	void Add(glm::vec2 p)
	{
		min = glm::min(min, p);
		max = glm::max(max, p);
	}
	bool Overlaps(const ScreenRect &o) const
	{
		return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y;
	}
	bool Contains(const ScreenRect &o) const
	{
		return min.x <= o.min.x && min.y <= o.min.y && o.max.x <= max.x && o.max.y <= max.y;
	}
};

std::ostream &operator<<(std::ostream &out, const ScreenRect &r)
{
	return out << "(" << r.min.x << ", " << r.min.y << ")-(" << r.max.x << ", " << r.max.y << ")";
}

// A tile's square on the screen: its drawn quad is 0.8 of a grid step, the board's scale.
ScreenRect TileRect(wltest::GameSession &game, const wl::Item &tile)
{
	const eng::Camera &ui = *game.Game()._uiCamera;
	const float half = 0.4f * game.Board()._itemsParent->LocalScale().x;
	const glm::vec3 c = tile.Object().Position();
	ScreenRect r;
	for(float dx : {-half, half})
		for(float dy : {-half, half})
			r.Add(glm::vec2(ui.WorldToScreenPoint(c + glm::vec3(dx, dy, 0.f))));
	return r;
}

ScreenRect UiRect(wltest::GameSession &game, const eng::SceneObject &o)
{
	std::array<glm::vec3, 4> corners;
	o.GetComponent<eng::RectTransform>()->GetWorldCorners(corners);
	ScreenRect r;
	for(const glm::vec3 &c : corners)
		r.Add(glm::vec2(game.Game()._uiCamera->WorldToScreenPoint(c)));
	return r;
}

// Every renderer's mesh bounds below an object, seen through the main camera.
void AddMeshes(const eng::Camera &camera, const eng::SceneObject &o, ScreenRect &r)
{
	for(const auto &c : o.Components())
		if(auto *renderer = dynamic_cast<const eng::Renderer *>(c.get()))
			if(std::shared_ptr<eng::Mesh> mesh = renderer->DrawMesh(); mesh && !mesh->vertices.empty())
			{
				const auto [lo, hi] = mesh->Bounds();
				for(int k = 0; k < 8; ++k)
				{
					const glm::vec3 local((k & 1) ? hi.x : lo.x, (k & 2) ? hi.y : lo.y, (k & 4) ? hi.z : lo.z);
					const glm::vec3 world = glm::vec3(o.LocalToWorld() * glm::vec4(local, 1.f));
					if(glm::length(glm::vec3(o.LocalToWorld()[0])) > 0.f) // skip props still scaled to nothing
						r.Add(glm::vec2(camera.WorldToScreenPoint(world)));
				}
			}
	for(const eng::SceneObject *child : o.Children())
		if(child->ActiveInHierarchy())
			AddMeshes(camera, *child, r);
}

struct Shape {
	const char *name;
	glm::ivec2 screen;
};

class ScreenShapes : public ::testing::TestWithParam<Shape> {};

TEST_P(ScreenShapes, TheBoardTheHudTheSceneAndTheSpotlightAllFit)
{
	const Shape s = GetParam();
	wltest::GameSession game(7, {}, s.screen);
	ASSERT_TRUE(game.Loaded());
	game.StartStage();
	ASSERT_FALSE(wl::GuideController::THIS(game.World())->m_IsScaling);
	const glm::vec2 screen(s.screen);
	const float margin = 0.02f * screen.x;

	std::vector<ScreenRect> tiles;
	ScreenRect board;
	for(const eng::Ref<wl::Item> &t : game.Board()._items)
	{
		tiles.push_back(TileRect(game, *t));
		board.Add(tiles.back().min);
		board.Add(tiles.back().max);
		const ScreenRect &r = tiles.back();
		EXPECT_GE(r.min.x, margin) << t->Object().Name() << " " << r;
		EXPECT_GE(r.min.y, margin) << t->Object().Name() << " " << r;
		EXPECT_LE(r.max.x, screen.x - margin) << t->Object().Name() << " " << r;
		EXPECT_LE(r.max.y, screen.y - margin) << t->Object().Name() << " " << r;
	}
	// The board keeps its size against the screen's height (tablets are height-bound) and leaves the sides free.
	EXPECT_GE(board.max.x - board.min.x, 0.34f * screen.y) << board;
	EXPECT_LE(board.max.x - board.min.x, 0.9f * screen.x) << board;

	// The HUD that shows during play is clear of every tile.
	wl::UiManager &hud = game.Hud();
	std::vector<const eng::SceneObject *> widgets{&hud._win->Object(), &hud._fail->Object(), &hud._otherFail->Object(),
		&hud._dedemandMenu->Object()};
	for(const char *toggle : {"/Canvas/SoundToggle", "/Canvas/VibrationToggle"})
		widgets.push_back(game.World().Find(toggle));
	for(const eng::SceneObject *w : widgets)
	{
		ASSERT_NE(w, nullptr);
		const ScreenRect r = UiRect(game, *w);
		EXPECT_GE(r.min.x, 0.f) << w->Path() << " " << r;
		EXPECT_LE(r.max.x, screen.x) << w->Path() << " " << r;
		EXPECT_LE(r.max.y, screen.y) << w->Path() << " " << r;
		EXPECT_FALSE(r.Overlaps(board)) << w->Path() << " " << r << " over the board " << board;
	}

	// The character and its props are whole on the screen and above the board.
	const eng::Camera &main = *eng::Camera::Main(game.World());
	const eng::SceneObject &level = game.Game()._nowlevel->Object();
	for(const char *part : {"Role", "Props"})
	{
		const eng::SceneObject *o = level.FindChild(part);
		ASSERT_NE(o, nullptr) << part;
		ScreenRect r;
		AddMeshes(main, *o, r);
		ASSERT_LT(r.min.x, r.max.x) << part;
		EXPECT_GE(r.min.x, 0.f) << part << " " << r;
		EXPECT_LE(r.max.x, screen.x) << part << " " << r;
		EXPECT_LE(r.max.y, screen.y) << part << " " << r;
		EXPECT_GE(r.min.y, board.max.y) << part << " " << r << " sinks behind the board " << board;
	}

	// The spotlight: the marker's rectangle holds cells 4 and 5 whole and no part of another tile.
	const ScreenRect spot = UiRect(game, game.Hud()._itemMove->Object());
	for(size_t n = 0; n < tiles.size(); ++n)
	{
		if(n == 4 || n == 5)
			EXPECT_TRUE(spot.Contains(tiles[n])) << "cell " << n << " " << tiles[n] << " spot " << spot;
		else
			EXPECT_FALSE(spot.Overlaps(tiles[n])) << "cell " << n << " " << tiles[n] << " spot " << spot;
	}
}

INSTANTIATE_TEST_SUITE_P(Phones, ScreenShapes,
	::testing::Values(Shape{"FourByThree", {1536, 2048}}, Shape{"SixteenByNine", {1080, 1920}},
		Shape{"EighteenByNine", {1080, 2160}}, Shape{"NineteenAndAHalfByNine", {1080, 2340}},
		Shape{"TwentyByNine", {1080, 2400}}, Shape{"TwentyOneByNine", {1080, 2520}},
		// just over 2:1, where the board takes its tall layout
		Shape{"JustOverTwoToOne", {1080, 2200}}, Shape{"SmallSixteenByNine", {720, 1280}}),
	[](const auto &info) { return std::string(info.param.name); });

} // namespace
