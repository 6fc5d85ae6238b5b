// Re-dealing a collected tile in place: the tile object itself is given its
// new cell and kind, whatever its flight was doing. How the refill is drawn:
// falling tiles stay inside the board's clip, flying ones leave it and draw
// over them.
#include "board/BoardTable.h"
#include "engine/render/ClipArea.h"
#include "engine/render/SortingGroup.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using wl::Type;
using wltest::BoardTable;

// A tile of (3, 2) sent on its way as a collected tile flies and shrinks.
wl::Item &Flying(BoardTable &table)
{
	// Returns the tile with both movements unfinished: 12 frames are 0.2 s of a 1 s move and a 0.7
	// s shrink. Hiding it does not end them by itself, so the re-deal has to deal with them.
	wl::Item &t = *table.At(3, 2);
	eng::World &world = table.Game().World();
	world.GetTweens().Move(t.Object(), t.Object().Position() + glm::vec3(4.f, 9.f, 0.f), 1.0f);
	world.GetTweens().Scale(t.Object(), glm::vec3(0.3f), 0.7f);
	table.Step(12);
	t.Object().SetActive(false);
	return t;
}

// A re-dealt tile must be in the list once: 0 would mean it was lost, 2 that it was added without
// being taken out first.
size_t Occurrences(wl::CompoundManager &board, const wl::Item &t)
{
	return static_cast<size_t>(std::count_if(board._items.begin(), board._items.end(),
		[&](const eng::Ref<wl::Item> &r) { return r.Get() == &t; }));
}

TEST(BoardRefillTest, ResetItemOfABombMarkedTileShowsABombInItsOwnCellAndKeepsItThere)
{
	BoardTable table;
	table.Start();
	wl::CompoundManager &board = table.Board();
	wl::Item &t = Flying(table);
	// The mark alone decides: with it the tile becomes a bomb and keeps its cell, without it the
	// tile moves to the top of its column.
	t._isBomb = true;
	board.ResetItem(t);
	EXPECT_EQ(t._itemType, Type::Bomb);
	EXPECT_FALSE(t._isBomb);
	EXPECT_TRUE(t.Object().ActiveSelf());
	EXPECT_EQ(t._pos, glm::vec2(3, 2));
	EXPECT_EQ(board.GetItem({3, 2}), &t);
	EXPECT_EQ(t.Object().LocalPosition(), glm::vec3(2.f, -3.f, 0.f)) << "in its cell at once";
	EXPECT_EQ(t.Object().LocalScale(), glm::vec3(0.8f));
	EXPECT_EQ(t._thisLine->Mode(), eng::OutlineMode::OutlineHidden);
	EXPECT_EQ(Occurrences(board, t), 1u);
	EXPECT_EQ(board._items.back().Get(), &t);
	// The old move had 0.8 s, or 48 frames, left. After 60 frames a movement that was still alive
	// would have carried the tile off and shrunk it.
	table.Step(60);
	EXPECT_EQ(t.Object().LocalPosition(), glm::vec3(2.f, -3.f, 0.f)) << "its flight does not carry it off";
	EXPECT_EQ(t.Object().LocalScale(), glm::vec3(0.8f)) << "nor does its shrink";
}

TEST(BoardRefillTest, ResetItemOfAnyOtherTileDropsItIntoTheTopCellOfItsColumnInThirtyFrames)
{
	BoardTable table;
	table.Start();
	wl::CompoundManager &board = table.Board();
	wl::Item &t = Flying(table);
	board.ResetItem(t);
	EXPECT_NE(t._itemType, Type::Bomb);
	// It was collected at (3, 2), so the column stays 2 and the row becomes 0.
	EXPECT_EQ(t._pos, glm::vec2(0, 2));
	EXPECT_EQ(board.GetItem({0, 2}), &t);
	EXPECT_EQ(t.Object().LocalPosition(), glm::vec3(2.f, 1.f, 0.f)) << "one cell above the board";
	EXPECT_EQ(t.Object().LocalScale(), glm::vec3(0.8f));
	EXPECT_TRUE(t.Object().ActiveSelf());
	EXPECT_EQ(Occurrences(board, t), 1u);
	table.Step(29);
	EXPECT_NE(t.Object().LocalPosition(), glm::vec3(2.f, 0.f, 0.f));
	table.Step(1);
	EXPECT_EQ(t.Object().LocalPosition(), glm::vec3(2.f, 0.f, 0.f));
	EXPECT_EQ(t.Object().LocalScale(), glm::vec3(0.8f));
	// 70 frames since the re-deal are again more than the 48 left of the old flight, so nothing
	// pulls the tile away after it has landed.
	table.Step(40);
	EXPECT_EQ(t.Object().LocalPosition(), glm::vec3(2.f, 0.f, 0.f));

	// Each re-deal draws the kind as a new tile does: 40 % red, 30 % each other colour.
	int kinds[5] = {};
	// The same tile is dealt again while its last drop is still running, which must not matter to
	// the draw.
	for(int i = 0; i < 2000; ++i)
	{
		board.ResetItem(t);
		++kinds[static_cast<int>(t._itemType)];
	}
	EXPECT_NEAR(kinds[0] / 2000.0, 0.40, 0.04);
	EXPECT_NEAR(kinds[1] / 2000.0, 0.30, 0.04);
	EXPECT_NEAR(kinds[2] / 2000.0, 0.30, 0.04);
}

const eng::SortingGroup &Group(const wl::Item &t)
{
	const auto *group = t.Object().GetComponent<eng::SortingGroup>();
	// Throwing with the tile's name fails the test at the tile concerned instead of going on with
	// a null pointer.
	if(!group)
		throw std::runtime_error(t.Object().Name() + " has no sorting group");
	return *group;
}

TEST(BoardRefillTest, TheBoardsClipCutsANewTileAboveTheTopRowButNoTileInTheBoard)
{
	BoardTable table;
	table.Start();
	wl::CompoundManager &board = table.Board();
	const auto *clip = board._itemsParent->GetComponent<eng::ClipArea>();
	ASSERT_NE(clip, nullptr);
	// Tiles are 0.8 cells wide, centred on their cells (column, -row); a new tile starts one cell above row 0.
	const float half = 0.8f * 0.5f;
	// A tile in row 0 reaches up to 0.4, and a new one centred at y = 1 reaches down to 0.6. The
	// top edge must lie between the two, or it would cut the top row or let the new tile show too
	// early.
	EXPECT_GE(clip->rect.w, half) << "the top row is not cut";
	EXPECT_LE(clip->rect.w, 1.f - half) << "a new tile starts wholly above the top edge";
	EXPECT_LE(clip->rect.x, -half);
	// The last column and row are centred at _col - 1 and -(_row - 1), and their tiles reach
	// another 0.4 beyond.
	EXPECT_GE(clip->rect.z, static_cast<float>(board._col - 1) + half);
	EXPECT_LE(clip->rect.y, -static_cast<float>(board._row - 1) - half);
	for(const eng::Ref<wl::Item> &t : board._items)
	{
		EXPECT_EQ(Group(*t).sortingOrder, 0) << t->Object().Name();
		EXPECT_TRUE(Group(*t).clipped) << t->Object().Name();
	}
}

TEST(BoardRefillTest, CollectedTilesFlyOverTheBoardOutsideItsClipWhileTheRefillStaysIn)
{
	BoardTable table;
	table.Start();
	table.Lay({"GBGBGB", "BGBGBG", "GBGBGB", "RGBGBG", "RBGBGB", "RGBGBG"});
	wl::CompoundManager &board = table.Board();
	// Both groups are noted before the drag, as the release changes which tiles the cells lead to.
	std::vector<wl::Item *> chain = {table.At(3, 0), table.At(4, 0), table.At(5, 0)};
	std::vector<wl::Item *> above = {table.At(0, 0), table.At(1, 0), table.At(2, 0)};
	table.Drag({{3, 0}, {4, 0}, {5, 0}});
	for(wl::Item *t : chain)
	{
		EXPECT_EQ(Group(*t).sortingOrder, wl::Item::FlightOrder) << "in flight from the release frame";
		EXPECT_FALSE(Group(*t).clipped);
	}
	EXPECT_GT(wl::Item::FlightOrder, 1) << "over a resting tile's picture (order 1)";
	int fresh = 0;
	for(const eng::Ref<wl::Item> &t : board._items)
	{
		// Collected tiles may still be in the list during their flight; they were checked above
		// and follow the other rule.
		if(std::find(chain.begin(), chain.end(), t.Get()) != chain.end())
			continue;
		// Row 0 rests at y = 0 and the new tiles start at 1 or higher, so 0.5 separates them from
		// the tiles already on the board.
		fresh += t->Object().LocalPosition().y > 0.5f;
		EXPECT_EQ(Group(*t).sortingOrder, 0) << t->Object().Name();
		EXPECT_TRUE(Group(*t).clipped) << t->Object().Name();
	}
	EXPECT_EQ(fresh, 3) << "three new tiles above the board";
	for(wl::Item *t : above)
		EXPECT_TRUE(Group(*t).clipped) << "falling " << t->Object().Name();
}

TEST(BoardRefillTest, AReDealtTileIsBackOnTheBoardInItsClip)
{
	BoardTable table;
	table.Start();
	wl::Item &t = Flying(table);
	// The helper only moves and shrinks the tile, so the flight's drawing state is switched on
	// here. The check that follows makes sure there is something for the re-deal to undo.
	t.SetFlying(true);
	ASSERT_FALSE(Group(t).clipped);
	table.Board().ResetItem(t);
	EXPECT_EQ(Group(t).sortingOrder, 0);
	EXPECT_TRUE(Group(t).clipped);
}

} // namespace
