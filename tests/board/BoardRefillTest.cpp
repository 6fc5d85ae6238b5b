// Re-dealing a collected tile in place: the tile object itself is given its
// new cell and kind, whatever its flight was doing.
#include "board/BoardTable.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using wl::Type;
using wltest::BoardTable;

// A tile of (3, 2) sent on its way as a collected tile flies and shrinks.
wl::Item &Flying(BoardTable &table)
{
	wl::Item &t = *table.At(3, 2);
	eng::World &world = table.Game().World();
	world.GetTweens().Move(t.Object(), t.Object().Position() + glm::vec3(4.f, 9.f, 0.f), 1.0f);
	world.GetTweens().Scale(t.Object(), glm::vec3(0.3f), 0.7f);
	table.Step(12);
	t.Object().SetActive(false);
	return t;
}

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
	table.Step(40);
	EXPECT_EQ(t.Object().LocalPosition(), glm::vec3(2.f, 0.f, 0.f));

	// Each re-deal draws the kind as a new tile does: 40 % red, 30 % each other colour.
	int kinds[5] = {};
	for(int i = 0; i < 2000; ++i)
	{
		board.ResetItem(t);
		++kinds[static_cast<int>(t._itemType)];
	}
	EXPECT_NEAR(kinds[0] / 2000.0, 0.40, 0.04);
	EXPECT_NEAR(kinds[1] / 2000.0, 0.30, 0.04);
	EXPECT_NEAR(kinds[2] / 2000.0, 0.30, 0.04);
}

} // namespace
