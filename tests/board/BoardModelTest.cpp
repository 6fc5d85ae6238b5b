// The board's lookups and orders on a hand-built board (no scene needed).
#include "board/CompoundManager.h"
#include "board/Item.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "level/GameManager.h"
#include "shared/LevelItem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using wl::CompoundManager;
using wl::Item;
using wl::Type;

class BoardModelTest : public ::testing::Test {
protected:
	void SetUp() override { board = world.CreateObject("Board").AddComponent<CompoundManager>(); }

	// A tile registered in the board map at (row, column), named by a tag.
	Item &Put(int row, int column, Type kind = Type::Red, const std::string &tag = "")
	{
		eng::SceneObject &o = world.CreateObject(tag.empty() ? wl::TileName({row, column}) : tag);
		Item &t = *o.AddComponent<Item>();
		// The tile goes into both the map, which serves the lookups by cell, and the list, which
		// the sorting works on. A second tile put on the same cell would take over the map entry
		// while both stayed in the list.
		t._pos = {static_cast<float>(row), static_cast<float>(column)};
		t._itemType = kind;
		board->_dictItem[t._pos] = &t;
		board->_items.emplace_back(&t);
		return t;
	}
	void Fill(int rows, int columns)
	{
		for(int r = 0; r < rows; ++r)
			for(int c = 0; c < columns; ++c)
				Put(r, c);
	}
	// Comparing names instead of pointers makes a failure readable and shows order and repeats.
	static std::vector<std::string> Names(const std::vector<Item *> &items)
	{
		std::vector<std::string> names;
		for(Item *t : items)
			names.push_back(t->Object().Name());
		return names;
	}

	eng::World world;
	CompoundManager *board = nullptr;
};

TEST_F(BoardModelTest, NeighbourhoodOfACornerHoldsTheTileAndItsThreeNeighboursInRowOrder)
{
	Fill(6, 6);
	Item &corner = *board->GetItem({0, 0});
	EXPECT_EQ(Names(board->GetItemsAround8(corner)),
		(std::vector<std::string>{"Item - 0X0", "Item - 0X1", "Item - 1X0", "Item - 1X1"}));
	// The mark used during the search must be cleared again, or the next search would treat this
	// tile as already visited.
	EXPECT_FALSE(corner._hadSelect);
}

TEST_F(BoardModelTest, NeighbouringBombsChainTheirNeighbourhoodsAndClearTheirMarks)
{
	// Row 0: a, B1, B2, d ; row 1: e, f, g, h. B1 and B2 are neighbouring bombs.
	Put(0, 0, Type::Red, "a");
	Item &b1 = Put(0, 1, Type::Bomb, "B1");
	Item &b2 = Put(0, 2, Type::Bomb, "B2");
	Put(0, 3, Type::Red, "d");
	Put(1, 0, Type::Red, "e");
	Put(1, 1, Type::Green, "f");
	Put(1, 2, Type::Blue, "g");
	Put(1, 3, Type::Red, "h");
	// B1's own 3 × 3 is a, B1, B2, e, f, g. On reaching B2 the search goes into its neighbourhood,
	// B1, B2, d, f, g, h, before it carries on with e. The marks keep the two bombs from calling
	// each other without end. Repeats such as f and g stay in the result.
	const std::vector<std::string> expected = {"a", "B1", "B2", "B1", "B2", "d", "f", "g",
		"h", // B2's neighbourhood right behind B2
		"e", "f", "g"};
	EXPECT_EQ(Names(board->GetItemsAround8(b1)), expected);
	EXPECT_FALSE(b1._hadSelect);
	EXPECT_FALSE(b2._hadSelect);
}

TEST_F(BoardModelTest, LookupsOutsideTheBoardFindNothing)
{
	Fill(6, 6);
	// The last point lies between two rows: a lookup needs the exact cell and does not round.
	const glm::vec2 outside[] = {{-1, 0}, {0, -1}, {6, 0}, {0, 6}, {2.5f, 2}};
	for(const glm::vec2 &p : outside)
		EXPECT_EQ(board->GetItem(p), nullptr) << p.x << "," << p.y;
}

TEST_F(BoardModelTest, ListsTakeATileOnlyOnce)
{
	Item &a = Put(0, 0);
	Item &b = Put(0, 1, Type::Bomb);
	board->AddItem(a);
	board->AddItem(b);
	board->AddItem(a);
	board->AddBomb(b);
	board->AddBomb(b);
	board->AddMoveItem(a);
	board->AddMoveItem(a);
	EXPECT_EQ(board->_selectItems.size(), 2u);
	EXPECT_EQ(board->_bombItem.size(), 1u);
	EXPECT_EQ(board->_moveItem.size(), 1u);
}

// Equal rows do not keep their order here. a (1) swaps with b (0), then with d (0), which puts c
// before a; at the end e (2) swaps with f (1). A stable sort would give b, d, a, c, f, e, so
// replacing the method changes the result.
TEST_F(BoardModelTest, RowOrderIsTheAllPairsExchange)
{
	// Rows 1, 0, 1, 0, 2, 1 tagged a to f give b, d, c, a, f, e.
	const int rows[] = {1, 0, 1, 0, 2, 1};
	const char *tags[] = {"a", "b", "c", "d", "e", "f"};
	for(int i = 0; i < 6; ++i)
		board->AddItem(Put(rows[i], i, Type::Red, tags[i]));
	board->InOrderOfSize();
	std::vector<std::string> order;
	for(const auto &t : board->_selectItems)
		order.push_back(t->Object().Name());
	EXPECT_EQ(order, (std::vector<std::string>{"b", "d", "c", "a", "f", "e"}));
}

TEST_F(BoardModelTest, ReadingOrderSortsAFullBoard)
{
	// Put the tiles in in a scrambled order.
	for(int i = 0; i < 36; ++i)
	{
		// 7 and 36 have no common factor, so the 36 steps 0, 7, 14, 21, 28, 35, 6 and so on fill
		// each cell once.
		const int cell = (i * 7) % 36;
		Put(cell / 6, cell % 6);
	}
	board->InOrderOfALLSize();
	for(int i = 0; i < 36; ++i)
		EXPECT_EQ(board->_items[static_cast<size_t>(i)]->_pos, glm::vec2(i / 6, i % 6)) << i;
}

struct SynthesisCase {
	int length;
	Type last;
	Type expected;
};

class ItemsSynthesisTest : public BoardModelTest, public ::testing::WithParamInterface<SynthesisCase> {};

TEST_P(ItemsSynthesisTest, RaisesTheLastKindByTheChainLength)
{
	const SynthesisCase c = GetParam();
	// A stand-in current level, so the look refresh finds the slot records.
	eng::SceneObject &holder = world.CreateObject("Stand-ins");
	holder.SetActive(false);
	auto *gm = holder.AddComponent<wl::GameManager>();
	auto *level = holder.AddComponent<wl::LevelItem>();
	level->_clearConditions.resize(1);
	level->_clearConditions[0].animParameters.resize(3);
	// The three slots get different blues, 0, 0.5 and 1, so a look taken from the wrong slot is
	// noticed.
	for(int slot = 0; slot < 3; ++slot)
		level->_clearConditions[0].animParameters[static_cast<size_t>(slot)]._color = eng::Color(0.f, 0.f, slot / 2.f);
	gm->_nowlevel = level;
	gm->Publish();

	for(int i = 0; i < c.length; ++i)
	{
		// Only the last tile has the kind of the case, all before it are red, and after six tiles
		// the chain goes on in the next row.
		Item &t = Put(i / 6, i % 6, i + 1 == c.length ? c.last : Type::Red);
		board->AddItem(t);
		// Four entries, because a bomb takes its colour from index 3. The colour matches none of
		// the slots.
		t._color.assign(4, eng::Color(0.9f, 0.8f, 0.7f, 1.f));
		t._thisLine = t.Object().AddComponent<eng::Outline>();
		t._sR = t.Object().AddComponent<eng::SpriteRenderer>();
		t._sBgR = t.Object().AddComponent<eng::SpriteRenderer>();
	}
	Item &last = *board->_selectItems.back();
	board->ItemsSynthesis();
	EXPECT_EQ(last._itemType, c.expected);
	// The look follows the new kind: a bomb's own colour, or its slot's.
	const eng::Color outline = c.expected == Type::Bomb
		? last._color[3]
		: level->_clearConditions[0].animParameters[static_cast<size_t>(c.expected)]._color;
	EXPECT_EQ(last._thisLine->OutlineColor(), outline);
}

// Green shows the steps: a chain of 2 leaves it green, 5 raises it to blue and 9 to a bomb. Length
// 9 raises red only to blue, and a bomb stays a bomb.
INSTANTIATE_TEST_SUITE_P(Table, ItemsSynthesisTest,
	::testing::Values(SynthesisCase{5, Type::Bomb, Type::Bomb}, SynthesisCase{9, Type::Green, Type::Bomb},
		SynthesisCase{9, Type::Blue, Type::Bomb}, SynthesisCase{3, Type::Blue, Type::Bomb},
		SynthesisCase{5, Type::Green, Type::Blue}, SynthesisCase{9, Type::Red, Type::Blue},
		SynthesisCase{2, Type::Green, Type::Green}));

TEST_F(BoardModelTest, MergingWithoutAChainIsRefusedWithALogLine)
{
	// The tile is on the board but was never added to the chain, so the merge has no last tile to
	// raise and must leave this one alone.
	Item &t = Put(0, 0, Type::Green);
	eng::LogCapture log;
	board->ItemsSynthesis();
	EXPECT_EQ(log.Count("no chain"), 1);
	EXPECT_EQ(t._itemType, Type::Green);
	EXPECT_TRUE(board->_selectItems.empty());
}

TEST(TileNameTest, WholeNumbersPrintWithoutADecimalPart)
{
	EXPECT_EQ(wl::TileName({2, 5}), "Item - 2X5");
	EXPECT_EQ(wl::TileName({3, 5}), "Item - 3X5");
	EXPECT_EQ(wl::TileName({10, 0}), "Item - 10X0");
	EXPECT_EQ(wl::FormatNumber(2.5f), "2.5");
}

} // namespace
