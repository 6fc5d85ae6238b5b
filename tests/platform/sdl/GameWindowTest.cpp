// The game scene in a window, read back pixel by pixel as a player sees it:
// the board's 36 tiles in their cells, a chain's line and outlines while it
// is dragged, the counters' texts, and the first play's spotlight.
#include "GameWindow.h"

#include "engine/render/ClipArea.h"
#include "engine/render/Outline.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "guide/GuideController.h"

namespace {

using gltest::GameWindow;
using gltest::Near;
using gltest::Rgba;

// The texel of a sprite's picture at (u, v) of its rectangle, as bytes.
Rgba Texel(const eng::SpriteRenderer &sprite, glm::vec2 uv)
{
	const eng::Picture &p = *sprite.sprite;
	const glm::vec2 at = glm::vec2(p.rect.x, p.rect.y) + uv * glm::vec2(p.rect.z, p.rect.w);
	return Rgba(glm::round(p.texture->GetPixel(static_cast<int>(at.x), static_cast<int>(at.y)) * 255.f));
}

// Where (u, v) of a sprite's rectangle lands on the screen.
glm::vec2 SpritePoint(const eng::Camera &camera, const eng::SpriteRenderer &sprite, glm::vec2 uv)
{
	const glm::vec2 local = (uv - sprite.sprite->pivot) * sprite.Size();
	return gltest::ToPixel(camera, sprite.Object().TransformPoint({local, 0.f}));
}

// A chain of three tiles of any one kind on the board, or none.
std::vector<wl::Item *> ChainOfThree(GameWindow &game)
{
	std::vector<wl::Item *> chain;
	for(wl::Type kind : {wl::Type::Red, wl::Type::Green, wl::Type::Blue})
		if(chain.empty())
			chain = game.FindChain(kind, 3, 3);
	return chain;
}

TEST(GameWindow, TheBoardShowsEachTileInItsCell)
{
	GameWindow game(true);
	ASSERT_EQ(game.Problem(), "");
	ASSERT_TRUE(game.StartStage());
	game.Read();
	game.Save("board");
	int shown = 0;
	for(const eng::Ref<wl::Item> &tile : game.Board()._items)
	{
		const eng::SpriteRenderer &bg = *tile->_sBgR;
		// Left of the item picture, on the tile's own colour.
		const glm::vec2 uv(0.12f, 0.5f);
		const Rgba expected = Texel(bg, uv);
		ASSERT_EQ(expected.w, 255) << bg.sprite->Path() << " is not opaque where the test looks";
		const Rgba seen = game.Pixel(SpritePoint(game.UiCamera(), bg, uv));
		EXPECT_PRED3(Near, seen, expected, 24) << tile->Object().Name() << " (" << bg.sprite->Path() << ")";
		shown += Near(seen, expected, 24);
	}
	EXPECT_EQ(shown, 36);
}

TEST(GameWindow, ADraggedChainShowsItsLineAndOutlines)
{
	GameWindow game(true);
	ASSERT_EQ(game.Problem(), "");
	ASSERT_TRUE(game.StartStage());
	const std::vector<wl::Item *> chain = ChainOfThree(game);
	ASSERT_EQ(chain.size(), 3u) << "no chain of three on this board";
	game.Hold(chain);
	game.Step(2);
	game.Read();
	game.Save("drag");
	ASSERT_EQ(game.Board()._selectItems.size(), 3u);

	// The segment between the first two tiles, half way, in the chain colour.
	const eng::LineRenderer &segment = *game.Board()._lines[0];
	ASSERT_EQ(segment.PositionCount(), 2);
	const glm::vec3 middle = (segment.WorldPosition(0) + segment.WorldPosition(1)) * 0.5f;
	const Rgba lineColor = Rgba(glm::round(segment.startColor.Vec() * 255.f));
	EXPECT_PRED3(Near, game.Pixel(gltest::ToPixel(game.UiCamera(), middle)), lineColor, 12);

	// Each chained tile's outline: its colour just beyond the tile's edge, on the side away from the grid's gaps.
	for(wl::Item *tile : chain)
	{
		const eng::Outline &outline = *tile->_thisLine;
		ASSERT_TRUE(outline.IsDrawn());
		const eng::SpriteRenderer &bg = *tile->_sBgR;
		const glm::vec2 top = SpritePoint(game.UiCamera(), bg, {0.5f, 1.f});
		const Rgba rim = Rgba(glm::round(outline.OutlineColor().Vec() * 255.f));
		EXPECT_PRED3(Near, game.Pixel(top + glm::vec2(0.f, outline.OutlineWidth() * 0.5f)), rim, 40)
			<< tile->Object().Name();
	}

	// Released, the chain goes and so do its lines.
	game.Release(game.ScreenOf(*chain.back()));
	game.Step(3);
	EXPECT_EQ(segment.PositionCount(), 0);
}

TEST(GameWindow, CountersShowTheirTexts)
{
	GameWindow game(true);
	ASSERT_EQ(game.Problem(), "");
	ASSERT_TRUE(game.StartStage());
	// A collected chain of each kind shows that kind's counter.
	for(wl::Type kind : {wl::Type::Red, wl::Type::Green, wl::Type::Blue})
	{
		std::vector<wl::Item *> chain = game.FindChain(kind, 2, 2);
		ASSERT_EQ(chain.size(), 2u) << "no pair of kind " << static_cast<int>(kind);
		game.Hold(chain);
		game.Release(game.ScreenOf(*chain.back()));
		game.Seconds(0.3f);
		game.Read();
		game.Save("flight" + std::to_string(static_cast<int>(kind)));
		ASSERT_TRUE(game.Until([&] { return game.Board()._fallItem.empty() && !game.Board()._selectItem; }, 5.f));
	}
	game.Seconds(1.5f); // the flights arrive and raise the tallies
	game.Read();
	game.Save("counters");
	int counters = 0;
	for(const eng::Ref<eng::Text> &text : {game.Hud()._winText, game.Hud()._failText, game.Hud()._otherFailText})
	{
		ASSERT_TRUE(text);
		if(!text->Object().ActiveInHierarchy())
			continue;
		ASSERT_FALSE(text->text.empty());
		std::array<glm::vec3, 4> corners;
		text->GetRectTransform()->GetWorldCorners(corners);
		const glm::vec2 lo = gltest::ToPixel(game.UiCamera(), corners[0]);
		const glm::vec2 hi = gltest::ToPixel(game.UiCamera(), corners[2]);
		const Rgba ink = Rgba(glm::round(text->color.Vec() * 255.f));
		int inked = 0;
		for(int y = static_cast<int>(lo.y); y < static_cast<int>(hi.y); ++y)
			for(int x = static_cast<int>(lo.x); x < static_cast<int>(hi.x); ++x)
				inked += Near(game.Pixel({x, y}), ink, 24);
		EXPECT_GT(inked, 40) << text->Object().Path() << " \"" << text->text << "\"";
		++counters;
	}
	EXPECT_EQ(counters, 3);
}

TEST(GameWindow, TheFirstPlayDarkensAllButTheSpotlight)
{
	GameWindow game(false);
	ASSERT_EQ(game.Problem(), "");
	ASSERT_TRUE(game.StartStage());
	wl::GuideController &guide = *wl::GuideController::THIS(game.World());
	ASSERT_TRUE(guide.m_Image->Enabled());
	ASSERT_TRUE(game.Until([&] { return !guide.m_IsScaling; }, 3.f));
	game.Step(1);
	game.Read();
	game.Save("tutorial");
	const glm::vec2 uv(0.12f, 0.5f);
	// Cell 5, the spotlight's target, shows as it is; cell 30, bottom left, lies in the shade.
	const eng::SpriteRenderer &lit = *game.Board()._items[5]->_sBgR;
	const eng::SpriteRenderer &shaded = *game.Board()._items[30]->_sBgR;
	EXPECT_PRED3(Near, game.Pixel(SpritePoint(game.UiCamera(), lit, uv)), Texel(lit, uv), 24);
	const Rgba dark = game.Pixel(SpritePoint(game.UiCamera(), shaded, uv));
	const Rgba bright = Texel(shaded, uv);
	EXPECT_LT(dark.x + dark.y + dark.z, (bright.x + bright.y + bright.z) * 2 / 3)
		<< testing::PrintToString(dark) << " against " << testing::PrintToString(bright);
}

// The tutorial's white words over the shade show whole on 16 : 9 and 19.5 : 9
// screens: none of their pixels comes within 3 % of the screen's width of
// either side while the hand they ride on moves.
class TutorialHint : public ::testing::TestWithParam<glm::ivec2> {};

TEST_P(TutorialHint, TheWordsKeepAMarginFromBothSides)
{
	GameWindow game(false, GetParam());
	ASSERT_EQ(game.Problem(), "");
	ASSERT_TRUE(game.StartStage());
	const eng::SceneObject *hint = wl::GuideController::THIS(game.World())->_hand->Object().FindChild("Hint");
	ASSERT_NE(hint, nullptr);
	for(int shot = 0; shot < 4; ++shot)
	{
		ASSERT_TRUE(hint->ActiveInHierarchy());
		game.Step(17);
		game.Read();
		const int margin = game.size.x * 3 / 100;
		ASSERT_GT(margin, 10);
		game.Save("tutorial-hint-" + std::to_string(game.size.y) + "-" + std::to_string(shot));
		std::array<glm::vec3, 4> corners;
		hint->GetComponent<eng::RectTransform>()->GetWorldCorners(corners);
		const int low = std::max(0, static_cast<int>(gltest::ToPixel(game.UiCamera(), corners[0]).y));
		const int high = std::min(game.size.y - 1, static_cast<int>(gltest::ToPixel(game.UiCamera(), corners[2]).y));
		ASSERT_GT(high - low, 10);
		int words = 0, edge = 0;
		for(int y = low; y <= high; ++y)
			for(int x = 0; x < game.size.x; ++x)
			{
				const Rgba p = game.Pixel({x, y});
				if(p.x < 235 || p.y < 235 || p.z < 235)
					continue;
				++words;
				edge += x < margin || x >= game.size.x - margin;
			}
		EXPECT_GT(words, 200) << "the words show";
		EXPECT_EQ(edge, 0) << "white pixels of the words at the screen's sides, shot " << shot;
	}
}

INSTANTIATE_TEST_SUITE_P(Screens, TutorialHint, ::testing::Values(glm::ivec2(540, 960), glm::ivec2(540, 1170)),
	[](const auto &info) { return std::to_string(info.param.x) + "x" + std::to_string(info.param.y); });

// The refill: a new tile starts one cell above the board, beyond the clip at
// the board's top edge, and shows only as it falls in.
TEST(GameWindow, ANewTileShowsOnlyWhereItHasFallenIntoTheBoard)
{
	GameWindow game(true);
	ASSERT_EQ(game.Problem(), "");
	ASSERT_TRUE(game.StartStage());
	const std::vector<wl::Item *> chain = ChainOfThree(game);
	ASSERT_EQ(chain.size(), 3u) << "no chain of three on this board";
	game.Hold(chain);
	game.Read();
	std::vector<uint8_t> before = game.pixels;
	game.Release(game.ScreenOf(*chain.back()));
	game.Step(1);
	game.Read();
	game.Save("refill");

	std::array<glm::vec3, 4> edge;
	game.Board()._itemsParent->GetComponent<eng::ClipArea>()->WorldCorners(edge.data());
	const float top = gltest::ToPixel(game.UiCamera(), edge[2]).y;
	std::vector<wl::Item *> fresh;
	for(const eng::Ref<wl::Item> &t : game.Board()._items)
		if(t->Object().LocalPosition().y > 0.5f)
			fresh.push_back(t.Get());
	ASSERT_EQ(fresh.size(), 3u);
	const glm::vec2 side(0.12f, 0.5f);
	for(wl::Item *t : fresh)
	{
		const glm::vec2 p = SpritePoint(game.UiCamera(), *t->_sBgR, side);
		ASSERT_GT(p.y, top + 4.f);
		const Rgba seen = game.Pixel(p);
		EXPECT_FALSE(Near(seen, Texel(*t->_sBgR, side), 24)) << t->Object().Name() << " shows above the board";
		game.pixels.swap(before);
		const Rgba was = game.Pixel(p);
		game.pixels.swap(before);
		EXPECT_PRED3(Near, seen, was, 24) << "what was behind " << t->Object().Name() << " still shows";
	}

	// Half way in: its lower part shows, its upper part is still cut.
	wl::Item &t = *fresh.front();
	const glm::vec2 low(0.25f, 0.3f), high(0.25f, 0.7f);
	ASSERT_TRUE(game.Until(
		[&] {
			return SpritePoint(game.UiCamera(), *t._sBgR, low).y < top - 3.f &&
				SpritePoint(game.UiCamera(), *t._sBgR, high).y > top + 3.f;
		},
		1.f));
	game.Read();
	game.Save("refill-half");
	EXPECT_PRED3(Near, game.Pixel(SpritePoint(game.UiCamera(), *t._sBgR, low)), Texel(*t._sBgR, low), 24);
	EXPECT_FALSE(Near(game.Pixel(SpritePoint(game.UiCamera(), *t._sBgR, high)), Texel(*t._sBgR, high), 24));
}

// The board's clip runs along the top of the tray's cream surface, not its
// wooden rim: a new tile comes into sight where the cream begins.
TEST(GameWindow, TheRefillClipRunsAlongTheTopOfTheTraysCreamSurface)
{
	GameWindow game(true, {1080, 1920});
	ASSERT_EQ(game.Problem(), "");
	ASSERT_TRUE(game.StartStage());
	game.Step(1);
	game.Read();
	const eng::SceneObject *tray = game.Board()._itemsParent->FindChild("Tray");
	ASSERT_NE(tray, nullptr);
	const eng::SpriteRenderer &wood = *tray->GetComponent<eng::SpriteRenderer>();
	// Texels of the picture: the rim under its highlight, and the cream just inside it.
	const Rgba rim = Texel(wood, {0.5f, 1.f - 17.f / 512.f});
	const Rgba cream = Texel(wood, {0.5f, 1.f - 28.f / 512.f});
	ASSERT_FALSE(Near(rim, cream, 60)) << "the rim and the cream differ";
	const auto distance = [](Rgba a, Rgba b) { return glm::length(glm::vec3(a - b)); };

	std::array<glm::vec3, 4> edge;
	game.Board()._itemsParent->GetComponent<eng::ClipArea>()->WorldCorners(edge.data());
	// Along its top edge (corners 3 to 2) between columns 2 and 3, where no tile lies.
	const glm::vec2 at = gltest::ToPixel(game.UiCamera(), glm::mix(edge[3], edge[2], 3.5f / 8.f));
	for(float d : {3.f, 6.f})
	{
		const Rgba under = game.Pixel(at + glm::vec2(0.f, -d));
		const Rgba over = game.Pixel(at + glm::vec2(0.f, d));
		EXPECT_LT(distance(under, cream), distance(under, rim))
			<< d << " px under the clip's edge is cream: " << testing::PrintToString(under);
		EXPECT_LT(distance(over, rim), distance(over, cream))
			<< d << " px over the clip's edge is the rim: " << testing::PrintToString(over);
	}
}

// A collected tile in flight draws over the tiles of the board, though they
// come later in the drawing order (a refill's new tiles always do).
TEST(GameWindow, AFlyingTileDrawsOverTheTileItPassesAndARestingOneDoesNot)
{
	GameWindow game(true);
	ASSERT_EQ(game.Problem(), "");
	ASSERT_TRUE(game.StartStage());
	wl::Item &flying = *game.Board().GetItem({5, 0});
	wl::Item &below = *game.Board().GetItem({5, 1}); // made after it
	flying._itemType = wl::Type::Red;
	flying.TypeChange();
	below._itemType = wl::Type::Blue;
	below.TypeChange();
	ASSERT_NE(flying._sBgR->sprite, below._sBgR->sprite);
	flying.Object().SetLocalPosition(below.Object().LocalPosition());
	const glm::vec2 side(0.12f, 0.5f);
	game.Step(1);
	game.Read();
	const glm::vec2 p = SpritePoint(game.UiCamera(), *below._sBgR, side);
	EXPECT_PRED3(Near, game.Pixel(p), Texel(*below._sBgR, side), 24) << "on the board the later tile is on top";
	flying.SetFlying(true);
	game.Step(1);
	game.Read();
	game.Save("flying-over");
	EXPECT_PRED3(Near, game.Pixel(p), Texel(*flying._sBgR, side), 24) << "the flying tile is on top";
}

// The room reaches past every edge of the main camera's view, on 16 : 9 and
// on 19.5 : 9 screens alike: no background shows above the wall or the sky.
struct ScreenCase {
	const char *name;
	glm::ivec2 window;
	int level;
};

void PrintTo(const ScreenCase &c, std::ostream *os)
{
	*os << c.name;
}

class RoomFillsTheScreen : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(RoomFillsTheScreen, NoBackgroundShowsAboveTheRoom)
{
	const ScreenCase &c = GetParam();
	GameWindow game(true, c.window, 11, false, c.level);
	ASSERT_EQ(game.Problem(), "");
	eng::Camera *main = eng::Camera::Main(game.World());
	ASSERT_NE(main, nullptr);
	main->backgroundColor = {1, 0, 1, 1}; // magenta, which nothing in the rooms is
	game.Step(1);
	game.Read();
	game.Save(std::string("room-") + c.name);
	int background = 0;
	for(int y = game.size.y - 1; y >= game.size.y * 3 / 4; y -= 3)
		for(int x = 0; x < game.size.x; x += 5)
		{
			const Rgba p = game.Pixel({x, y});
			background += p.x > p.y + 80 && p.z > p.y + 80;
		}
	EXPECT_EQ(background, 0) << "pixels of the background in the top quarter";
}

INSTANTIATE_TEST_SUITE_P(Screens, RoomFillsTheScreen,
	::testing::Values(ScreenCase{"Room16x9", {540, 960}, 0}, ScreenCase{"RoomTall", {540, 1170}, 0},
		ScreenCase{"Garden16x9", {540, 960}, 1}, ScreenCase{"GardenTall", {540, 1170}, 1}),
	[](const auto &info) { return std::string(info.param.name); });

} // namespace
