// Dragging chains on a laid-out board of the real game: what joins, what
// vibrates, what a cancelled tile looks like, which gates hold the pointer,
// where collected tiles fly, the bomb left behind a long chain and the
// collection effects, counted frame by frame at 1/60 s.
#include "board/BoardTable.h"

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "guide/GuideController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

namespace {

using wl::Type;
using wltest::BoardTable;

using Cells = std::vector<glm::ivec2>;

// Where and when a tile ended its flight. Kept by the test: a landed tile
// may be freed at the end of its frame, its probe with it.
struct Landing {
	// Set by the first hide; until then the place and frame below are only defaults and mean
	// nothing.
	bool landed = false;
	glm::vec3 at{0.f};
	uint64_t frame = 0;
};

// Records into a Landing where a tile was when it was hidden: the end of its flight.
class FlightProbe : public eng::Component {
	ENG_COMPONENT(FlightProbe, eng::Component)
public:
	void OnDisable() override
	{
		// Only the first hide is the landing. A tile can be hidden again after it has been dealt
		// anew, and that must not overwrite the place and frame already noted. A probe with no
		// landing set records nothing.
		if(!landing || landing->landed)
			return;
		landing->landed = true;
		landing->at = Object().Position();
		landing->frame = GetWorld().FrameCount();
	}
	// Not owned: it points at a local of the test and is set by hand right after AddComponent.
	Landing *landing = nullptr;
};
void FlightProbe::Describe(eng::TypeBuilder<FlightProbe> &) {}
ENG_DEFINE_COMPONENT(FlightProbe)

// --- joining and vibration ------------------------------------------------------

// Row 1 holds a bomb at (1, 1); everything else is laid so that only the
// moves of each test matter.
const std::vector<std::string> JoinLayout = {
	"RRGRBR", // 0
	"GXRBXG", // 1
	"RBGBGB", // 2
	"BGBGBG", // 3
	"GBGBGB", // 4
	"BGBGBG", // 5
};

// All steps form one drag, so each expected count builds on the row before. Vibrations and chain
// length rise together on a new tile, and both stand still on a tile that is already in the chain.
TEST(BoardInputTest, EachNewTileTicksOnceAndNeitherABombPressNorARevisitTicks)
{
	BoardTable table;
	table.Start();
	table.Lay(JoinLayout);
	wl::CompoundManager &board = table.Board();

	table.Press(1, 1); // a bomb starts nothing
	EXPECT_EQ(table.Vibrations(), 0);
	EXPECT_FALSE(board._selectItem);
	table.Release(1, 1);

	struct Step {
		glm::ivec2 cell;
		int vibrations;
		size_t chain;
	};
	// The counts start from 0 because the bomb press above added nothing. (0, 0) and (0, 1) give
	// 2, going back to (0, 0) leaves 2, the bomb at (1, 1) makes 3, two more revisits leave 3, and
	// (1, 2) makes 4.
	const Step steps[] = {
		{{0, 0}, 1, 1}, // the first pick
		{{0, 1}, 2, 2}, // a join
		{{0, 0}, 2, 2}, // back over the first tile
		{{1, 1}, 3, 3}, // a bomb joins the red chain
		{{0, 1}, 3, 3}, // over an earlier tile again
		{{1, 1}, 3, 3}, // over the bomb again
		{{1, 2}, 4, 4}, // a red tile next to the bomb, the chain's last tile
	};
	bool first = true;
	for(const Step &s : steps)
	{
		// Only the first row presses. The others move the held pointer, as a new press would not
		// be part of the same drag.
		if(first)
			table.Press(s.cell.x, s.cell.y);
		else
			table.MoveTo(s.cell.x, s.cell.y);
		first = false;
		EXPECT_EQ(table.Vibrations(), s.vibrations) << "over " << s.cell.x << "," << s.cell.y;
		EXPECT_EQ(board._selectItems.size(), s.chain) << "over " << s.cell.x << "," << s.cell.y;
	}
	EXPECT_EQ(table.Chain(), (Cells{{0, 0}, {0, 1}, {1, 1}, {1, 2}}));
	// The drag crossed the bomb twice, yet the bomb list holds it once.
	ASSERT_EQ(board._bombItem.size(), 1u);
	EXPECT_EQ(board._bombItem[0].Get(), table.At(1, 1));
}

// Cells are (row, column) in JoinLayout. The path must itself be a chain the board accepts; only
// the step onto the next cell is under test.
struct JoinCase {
	const char *name;
	Cells path;      // pressed on the first, moved over the others
	glm::ivec2 next; // then moved over this one
	bool joins;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name on a
// failure instead of the raw bytes of the struct.
void PrintTo(const JoinCase &c, std::ostream *os)
{
	*os << c.name;
}

class JoinRule : public ::testing::TestWithParam<JoinCase> {};

TEST_P(JoinRule, ATileJoinsOnlyNextToTheLastTileAndOfTheChainsKindOrABomb)
{
	const JoinCase &c = GetParam();
	BoardTable table;
	table.Start();
	table.Lay(JoinLayout);
	table.Press(c.path[0].x, c.path[0].y);
	for(size_t i = 1; i < c.path.size(); ++i)
		table.MoveTo(c.path[i].x, c.path[i].y);
	// Stop here if the path did not form, since the last move would then say nothing about the
	// join rule.
	ASSERT_EQ(table.Chain(), c.path);
	// The path has already ticked for its own tiles, so only the difference made by the last move
	// is compared.
	const int before = table.Vibrations();
	table.MoveTo(c.next.x, c.next.y);

	Cells expected = c.path;
	if(c.joins)
		expected.push_back(c.next);
	EXPECT_EQ(table.Chain(), expected);
	EXPECT_EQ(table.Vibrations(), before + (c.joins ? 1 : 0));
	const wl::Item &t = *table.At(c.next.x, c.next.y);
	EXPECT_EQ(t._isSelect, c.joins);
	EXPECT_EQ(t._thisLine->Mode(), c.joins ? eng::OutlineMode::OutlineAll : eng::OutlineMode::OutlineHidden);
	// None of the paths crosses a bomb, so only the next tile can enter this list: one entry if it
	// is a bomb and joins, otherwise none.
	EXPECT_EQ(table.Board()._bombItem.size(), c.joins && t._itemType == Type::Bomb ? 1u : 0u);
	// The segment lines join the chain's tiles in order.
	for(size_t i = 0; i + 1 < expected.size(); ++i)
	{
		const eng::LineRenderer &line = *table.Board()._lines[i];
		ASSERT_EQ(line.PositionCount(), 2) << i;
		EXPECT_EQ(line.GetPosition(0), table.At(expected[i].x, expected[i].y)->Object().Position()) << i;
		EXPECT_EQ(line.GetPosition(1), table.At(expected[i + 1].x, expected[i + 1].y)->Object().Position()) << i;
	}
	// The line after the last segment must hold no points. After a refused join this is the very
	// line that would have led to the refused tile, so points left here would draw a link that
	// does not exist.
	EXPECT_EQ(table.Board()._lines[expected.size() - 1]->PositionCount(), 0);
	// Off the tiles, the rubber band starts at the chain's last tile.
	table.Game().Runner().Move(table.On(5, 5) + glm::vec2(300.f, -300.f));
	table.Step();
	const glm::ivec2 last = expected.back();
	// After a refusal the band must still hang from the old last tile, not from the tile the
	// pointer has just passed over.
	ASSERT_EQ(table.Board()._line->PositionCount(), 2);
	EXPECT_EQ(table.Board()._line->GetPosition(0), table.At(last.x, last.y)->Object().Position());
}

// Each refusal breaks one condition only. The refusals by distance use tiles of the chain's own
// kind, such as red (0, 0) and red (1, 2), two columns apart; the refusals by kind use touching
// cells, such as red (0, 1) and green (0, 2). In next_to_an_earlier_tile_only, (0, 0) touches (0,
// 1) but is two columns from the last tile (1, 2), so it stays out.
INSTANTIATE_TEST_SUITE_P(Cases, JoinRule,
	::testing::Values(JoinCase{"a_knight_move_away", {{0, 0}}, {1, 2}, false},
		JoinCase{"diagonal_neighbour_of_its_kind", {{0, 1}}, {1, 2}, true},
		JoinCase{"beside_of_its_kind", {{0, 0}}, {0, 1}, true}, JoinCase{"two_columns_away", {{0, 1}}, {0, 3}, false},
		JoinCase{"two_rows_away", {{0, 0}}, {2, 0}, false},
		JoinCase{"beside_but_another_kind", {{0, 1}}, {0, 2}, false},
		JoinCase{"below_but_another_kind", {{0, 0}}, {1, 0}, false}, JoinCase{"bomb_joins_red", {{0, 1}}, {1, 1}, true},
		JoinCase{"bomb_joins_blue", {{0, 4}}, {1, 4}, true},
		JoinCase{"bomb_joins_green_diagonally", {{2, 2}}, {1, 1}, true},
		JoinCase{"blue_diagonal_up", {{1, 3}}, {0, 4}, true},
		JoinCase{"next_to_an_earlier_tile_only", {{0, 1}, {1, 2}}, {0, 0}, false},
		JoinCase{"blue_diagonal_of_the_last", {{1, 3}, {2, 3}}, {3, 2}, true}));

// --- cancel --------------------------------------------------------------------

TEST(BoardInputTest, AOneTileReleaseRestoresTheTilesLookAndStartsNoPopup)
{
	BoardTable table;
	table.Start();
	table.Lay(JoinLayout);
	wl::Item &t = *table.At(0, 0);
	table.Press(0, 0);
	// Off the tiles, the rubber band runs from the tile to the finger.
	table.Game().Runner().Move(table.On(0, 0) + glm::vec2(0.f, 600.f));
	// Three frames are 0.05 s, well inside the clip's 0.24 s, so the release has to cut the clip
	// short rather than find it finished.
	table.Step(3);
	ASSERT_TRUE(t._anim->IsPlaying()) << "the selection clip lasts 0.24 s";
	ASSERT_TRUE(t._isSelect);
	ASSERT_EQ(t._thisLine->Mode(), eng::OutlineMode::OutlineAll);
	const eng::LineRenderer &band = *table.Board()._line;
	ASSERT_EQ(band.PositionCount(), 2);
	EXPECT_TRUE(band.Object().ActiveSelf());
	EXPECT_EQ(band.GetPosition(0), t.Object().Position());
	// The expected end of the band is the finger's screen point taken through the UI camera. Only
	// its x and y are used, because the band's depth comes from the tile.
	const glm::vec3 finger =
		table.Game().Game()._uiCamera->ScreenToWorldPoint(glm::vec3(table.On(0, 0) + glm::vec2(0.f, 600.f), 0.f));
	EXPECT_NEAR(band.GetPosition(1).x, finger.x, 1e-4f);
	EXPECT_NEAR(band.GetPosition(1).y, finger.y, 1e-4f);
	EXPECT_EQ(band.GetPosition(1).z, t.Object().Position().z) << "the band lies at the tiles' depth";
	EXPECT_EQ(band.startColor, t._thisLine->OutlineColor());
	// As if something had grown the tile meanwhile.
	t.Object().SetLocalScale(glm::vec3(1.f));

	// The scale was just forced to 1, so reading 0.8 below proves that the release itself puts the
	// resting scale back.
	table.Release(0, 0);
	EXPECT_FALSE(table.Board()._selectItem);
	EXPECT_TRUE(table.Board()._selectItems.empty());
	EXPECT_FALSE(t._isSelect);
	EXPECT_FALSE(t._anim->IsPlaying());
	EXPECT_EQ(t._thisLine->Mode(), eng::OutlineMode::OutlineHidden);
	EXPECT_EQ(t.Object().LocalScale(), glm::vec3(0.8f));
	EXPECT_EQ(table.Board()._line->PositionCount(), 0);
	EXPECT_FALSE(wltest::GameSession::Shown(*table.Game().Hud()._hearten));
	// A chain of one tile is cancelled, not collected, so no effect is placed for it.
	EXPECT_EQ(table.ActiveEffects(), 0);
	// Together with the three frames before the release this is about 0.13 s, still inside the
	// 0.24 s clip. A clip that had been left running could write the scale again in these frames.
	table.Step(5);
	EXPECT_EQ(t.Object().LocalScale(), glm::vec3(0.8f)) << "the clip was stopped";
}

// --- gates ---------------------------------------------------------------------

TEST(BoardInputTest, WithTouchOffAHeldPointerPicksNothingButAChainIsStillReleased)
{
	BoardTable table;
	table.Start();
	table.Lay(JoinLayout);
	wl::CompoundManager &board = table.Board();
	// The flag is set directly, and the whole drag below is made with touch off, so not even its
	// first press may select a tile.
	board._canTouch = false;
	table.Press(0, 0);
	table.MoveTo(0, 1);
	EXPECT_FALSE(board._selectItem);
	EXPECT_EQ(table.Vibrations(), 0);
	table.Release(0, 1);

	board._canTouch = true;
	table.Press(0, 0);
	table.MoveTo(0, 1);
	ASSERT_EQ(board._selectItems.size(), 2u);
	// Touch goes off in the middle of a drag. The flag holds back further joins, but the chain of
	// two already picked must still be ended by the release, or it would stay selected.
	board._canTouch = false;
	table.MoveTo(1, 2); // would join, but touch is off
	EXPECT_EQ(board._selectItems.size(), 2u);
	table.Release(1, 2);
	// Two effects, one for each tile picked while touch was on; (1, 2) was passed over too late to
	// count.
	EXPECT_EQ(table.ActiveEffects(), 2) << "the release collected the chain";
	// The cell is looked up again after the release, so this is the tile that now fills it, not
	// the one that was collected.
	EXPECT_TRUE(table.Game().World().GetTweens().IsTweening(table.At(0, 0)->Object())) << "the new tile drops in";
}

TEST(BoardInputTest, OverTheUiAHeldPointerPicksNothingButTheReleaseStillCollects)
{
	BoardTable table;
	table.Start();
	table.Lay(JoinLayout);
	wl::CompoundManager &board = table.Board();
	wl::GuideController &guide = *wl::GuideController::THIS(table.Game().World());
	// A hard guide on the start button: the overlay catches every touch on the board.
	eng::RectTransform *elsewhere = table.Game().Hud()._gameStartButtons->Object().GetComponent<eng::RectTransform>();
	guide.Guide(elsewhere, false, 1.f, 0.f);
	table.Press(0, 0);
	table.MoveTo(0, 1);
	EXPECT_FALSE(board._selectItem);
	EXPECT_EQ(table.Vibrations(), 0);
	table.Release(0, 1);

	// With its image disabled the overlay no longer catches the pointer, so a chain can be started
	// on the board.
	guide.m_Image->SetEnabled(false);
	table.Press(0, 0);
	table.MoveTo(0, 1);
	ASSERT_EQ(board._selectItems.size(), 2u);
	// The overlay comes back while the pointer is held. As with the touch flag, it blocks joining
	// but not the release.
	guide.Guide(elsewhere, false, 1.f, 0.f);
	table.MoveTo(1, 2);
	EXPECT_EQ(board._selectItems.size(), 2u) << "held over the overlay, nothing joins";
	table.Release(1, 2);
	EXPECT_EQ(table.ActiveEffects(), 2) << "the release over the overlay collected the chain";
	// The second Guide call had brought the image back, so it is the collected chain that turned
	// it off here.
	EXPECT_FALSE(guide.m_Image->Enabled()) << "a collected chain ends the guide";
}

TEST(BoardInputTest, WhileTilesFallAHeldPointerPicksNothing)
{
	BoardTable table;
	table.Start();
	// Row 3 begins with three reds. Dragging the first two leaves (3, 2) as a tile that could join
	// the old chain by kind and by distance, so only the fall keeps it out.
	table.Lay({"GBGBGB", "BGBGBG", "GBGBGB", "RRRBGB", "GBGBGB", "BGBGBG"});
	wl::CompoundManager &board = table.Board();
	table.Drag({{3, 0}, {3, 1}});
	// The rest of the test means something only while tiles are on their way down.
	ASSERT_FALSE(board._fallItem.empty());
	const int vibrations = table.Vibrations();
	// (3, 2) is red and next to the chain's last tile, which has just flown off.
	table.Press(3, 2);
	// Five frames are well short of the thirty a new tile takes to drop, so the fall is still
	// going on.
	table.Step(5);
	// The two entries are the tiles already collected: the list keeps them during the fall, and
	// the held pointer must not add a third.
	EXPECT_EQ(board._selectItems.size(), 2u) << "nothing joins while tiles fall";
	EXPECT_FALSE(table.At(3, 2)->_isSelect);
	EXPECT_EQ(table.Vibrations(), vibrations);
	table.Release(3, 2);
}

// --- the bomb left behind ----------------------------------------------------------

struct RewardCase {
	const char *name;
	const char *row3; // the rest of the board has no red and no bomb
	int length;       // dragged from (3, 0) rightwards
	bool bomb;        // a bomb is left in the last cell
};

void PrintTo(const RewardCase &c, std::ostream *os)
{
	*os << c.name;
}

class BombReward : public ::testing::TestWithParam<RewardCase> {};

TEST_P(BombReward, AChainLongerThanTheThresholdWithoutABombLeavesOneWhereTheDragEnded)
{
	const RewardCase &c = GetParam();
	BoardTable table;
	table.Start();
	// The lengths 4, 5 and 6 are chosen around this number. If the scene's value changes, the
	// cases have to change with it.
	ASSERT_EQ(table.Board()._bombnum, 5) << "the cases are written for the scene's threshold of 5";
	table.Lay({"GBGBGB", "BGBGBG", "GBGBGB", c.row3, "BGBGBG", "GBGBGB"});
	const glm::ivec2 last{3, c.length - 1};
	// Remembered before the drag, to tell later whether the very same tile still stands in row 2.
	wl::Item *above = table.At(2, last.y);
	Cells cells;
	for(int col = 0; col < c.length; ++col)
		cells.push_back({3, col});
	table.Drag(cells);

	// In the frame of the release the bomb is in its cell and its column has not moved.
	wl::Item *inCell = table.At(last.x, last.y);
	ASSERT_NE(inCell, nullptr);
	EXPECT_EQ(inCell->_itemType == Type::Bomb, c.bomb);
	if(c.bomb)
	{
		// A tile's local position is (column, -row, 0), so the bomb left by six reds at (3, 5)
		// stands at (5, -3, 0).
		EXPECT_EQ(inCell->Object().LocalPosition(), glm::vec3(last.y, -last.x, 0.f));
		// The mark that asks for a bomb is used up once the tile has become one; left set, it
		// would ask for another at the next deal.
		EXPECT_FALSE(inCell->_isBomb);
		// The bomb fills the last cell at once, so there is no gap below this tile and its column
		// has nothing to fall into.
		EXPECT_EQ(table.At(2, last.y), above) << "the column above the new bomb stays";
		EXPECT_EQ(above->_pos, glm::vec2(2, last.y));
	}
	// Forty frames outlast the thirty-frame drop of the new tiles, so the board is full and the
	// chain is over when the bombs are counted.
	table.Step(40);
	ASSERT_FALSE(table.Board()._selectItem);
	// New tiles are never drawn as bombs, so any bomb counted here is the one left by the chain.
	// The bomb in RRXRRR has been spent by then, which makes its count 0.
	int bombs = 0;
	for(const eng::Ref<wl::Item> &t : table.Board()._items)
		bombs += t->_itemType == Type::Bomb;
	EXPECT_EQ(bombs, c.bomb ? 1 : 0);
}

// The rule is strictly more than the threshold: five reds leave nothing, six leave a bomb. Six
// tiles with a bomb among them leave none although they are long enough.
INSTANTIATE_TEST_SUITE_P(Cases, BombReward,
	::testing::Values(RewardCase{"exactly_the_threshold", "RRRRRG", 5, false},
		RewardCase{"one_more", "RRRRRR", 6, true}, RewardCase{"one_more_with_a_bomb_in_it", "RRXRRR", 6, false},
		RewardCase{"shorter", "RRRRGB", 4, false}));

// --- flights -------------------------------------------------------------------------

struct FlightCase {
	const char *name;
	char kind;
	bool toRole; // the first stage of level 0 sends blue to the role, red and green to their props
};

void PrintTo(const FlightCase &c, std::ostream *os)
{
	*os << c.name;
}

class Flight : public ::testing::TestWithParam<FlightCase> {};

TEST_P(Flight, ACollectedTileLandsOnScreenOverItsTargetAfterOneSecondAndCounts)
{
	const FlightCase &c = GetParam();
	BoardTable table;
	table.Start();
	std::vector<std::string> rows = {"GBGBGB", "BGBGBG", "GBGBGB", "BGBGBG", "GBGBGB", "BGBGBG"};
	// The pair sits at (4, 0) and (4, 1), and the cell beside it gets another kind, green for a
	// red pair and red otherwise, so the row does not carry the pair's kind on.
	rows[4][0] = rows[4][1] = c.kind;
	rows[4][2] = c.kind == 'R' ? 'G' : 'R';
	table.Lay(rows);
	const Type kind = BoardTable::Kind(c.kind);
	const int slot = wl::SlotOf(kind);
	// The tiles are held by pointer from here on, because after the release a lookup of their
	// cells no longer leads to the collected tiles.
	wl::Item *a = table.At(4, 0);
	wl::Item *b = table.At(4, 1);
	Landing probes[2];
	a->Object().AddComponent<FlightProbe>()->landing = &probes[0];
	b->Object().AddComponent<FlightProbe>()->landing = &probes[1];
	const float z[] = {a->Object().Position().z, b->Object().Position().z};
	const wl::AnimParameters &record = table.Game().Game()._nowlevel->Stage().animParameters[static_cast<size_t>(slot)];
	// The case's idea of the target must agree with the level's own record, or the aim computed
	// below would be the wrong one.
	ASSERT_EQ(record._gotoRole, c.toRole);
	const int tally = table.Game().Game().Tally(slot);

	table.Press(4, 0);
	table.MoveTo(4, 1);
	table.Game().Runner().Release(table.On(4, 1));
	// The runner's release runs no frame by itself, so the first step below handles it. This is
	// that frame's number; the 60th step is therefore frame released + 59.
	const uint64_t released = table.Game().World().FrameCount() + 1;
	// It shrinks to 0.3 on the way, in 42 frames (0.7 s).
	table.Step(41);
	// Frames are numbered from 0 at the release, so 41 steps end with frame 40. The 42nd step
	// completes 42 / 60 = 0.7 s and the scale is exactly 0.3.
	EXPECT_GT(a->Object().LocalScale().x, 0.3f) << "frame 40";
	table.Step(1);
	EXPECT_EQ(a->Object().LocalScale(), glm::vec3(0.3f)) << "frame 41";
	EXPECT_EQ(b->Object().LocalScale(), glm::vec3(0.3f));
	// 41 + 1 + 17 = 59 steps so far, one short of the full second.
	table.Step(17);
	EXPECT_FALSE(probes[0].landed) << "still flying after 59 frames";
	// The tally moves when a tile lands, not when the chain is released.
	EXPECT_EQ(table.Game().Game().Tally(slot), tally);
	table.Step(1);
	ASSERT_TRUE(probes[0].landed && probes[1].landed) << "landed after 60 frames";
	EXPECT_EQ(probes[0].frame, released + 59);
	EXPECT_EQ(table.Game().Game().Tally(slot), tally + 2);

	// Where the target shows through the main camera, the tile shows through
	// the UI camera (two units higher for the role); its depth is kept.
	eng::Camera &ui = *table.Game().Game()._uiCamera;
	eng::Camera &main = *eng::Camera::Main(table.Game().World());
	// With one and the same camera the comparison of screen points below would prove nothing about
	// the change of view.
	ASSERT_NE(&ui, &main);
	const glm::vec3 aim =
		c.toRole ? table.Game().Game()._nowlevel->_role->Position() : record._propAnim->Object().Position();
	const glm::vec2 targetOnScreen = glm::vec2(main.WorldToScreenPoint(aim));
	for(int i = 0; i < 2; ++i)
	{
		const glm::vec3 at = probes[i].at;
		EXPECT_NEAR(at.z, z[i], 1e-4f) << i;
		// A tile bound for the role ends two units above it. Those two units are taken off before
		// projecting, so both kinds of target are compared at the same point.
		const glm::vec2 onScreen = glm::vec2(ui.WorldToScreenPoint(at - glm::vec3(0.f, c.toRole ? 2.f : 0.f, 0.f)));
		// Half a pixel allows for rounding on the way through two cameras.
		EXPECT_NEAR(onScreen.x, targetOnScreen.x, 0.5f) << i;
		EXPECT_NEAR(onScreen.y, targetOnScreen.y, 0.5f) << i;
	}
}

INSTANTIATE_TEST_SUITE_P(Cases, Flight,
	::testing::Values(FlightCase{"red_to_its_prop", 'R', false}, FlightCase{"green_to_its_prop", 'G', false},
		FlightCase{"blue_to_the_role", 'B', true}));

TEST(BoardInputTest, TilesThatABombAddsFlyAndCountInTheirOwnKindsTally)
{
	BoardTable table;
	table.Start();
	// A red pair and a bomb; the bomb's neighbourhood holds two greens and three blues.
	table.Lay({"RRXGBG", "GBBBGB", "GBGBGB", "BGBGBG", "GBGBGB", "BGBGBG"});
	wl::GameManager &gm = table.Game().Game();
	// In the order red, green, blue, the same order in which the gains are checked at the end.
	const int before[] = {gm._winNum, gm._failNum, gm._otherFailNum};
	wl::UiManager &hud = table.Game().Hud();
	// The counters start hidden, so finding them shown later is the work of the collection. The
	// casts give the three pointers one common type for the loop.
	for(eng::Component *counter : {static_cast<eng::Component *>(hud._win.Get()),
			static_cast<eng::Component *>(hud._fail.Get()), static_cast<eng::Component *>(hud._otherFail.Get())})
		counter->Object().SetActive(false);
	eng::LogCapture log;
	table.Drag({{0, 0}, {0, 1}, {0, 2}});
	// The bomb's 3 × 3 (cut by the board's top): (0,1..3) and (1,1..3).
	EXPECT_EQ(table.Board()._selectItems.size(), 7u);
	EXPECT_EQ(log.Count("Bomb at 0, 2"), 1) << "the bomb's cell is logged";
	// Each kind collected shows its counter at once.
	EXPECT_TRUE(wltest::GameSession::Shown(*hud._win));
	EXPECT_TRUE(wltest::GameSession::Shown(*hud._fail));
	EXPECT_TRUE(wltest::GameSession::Shown(*hud._otherFail));
	table.Step(60);
	// Two reds, one green and three blues make six of the seven tiles; the bomb itself counts in
	// none of these tallies.
	EXPECT_EQ(gm._winNum - before[0], 2);
	EXPECT_EQ(gm._failNum - before[1], 1);
	EXPECT_EQ(gm._otherFailNum - before[2], 3);
}

// --- collection effects ------------------------------------------------------------

TEST(BoardInputTest, EveryCollectedTileGetsAnEffectInTheChainColourForHalfASecond)
{
	BoardTable table;
	table.Start();
	table.Lay({"RRXGBG", "GBBBGB", "GBGBGB", "BGBGBG", "GBGBGB", "BGBGBG"});
	wl::CompoundManager &board = table.Board();
	table.Press(0, 0);
	table.MoveTo(0, 1);
	table.MoveTo(0, 2);
	// Read before the release, while the first red tile is still the selected one.
	const eng::Color chainColour = board._selectItem->_thisLine->OutlineColor();
	// The blue tile's own colour must differ, or the check could not tell the chain's colour from
	// that of each tile.
	ASSERT_NE(chainColour, table.At(1, 1)->_thisLine->OutlineColor());
	// Noted before the release, because the tiles start to fly off with it. The list holds the
	// three dragged tiles and the four that the bomb will add.
	std::vector<glm::vec3> where;
	for(const glm::ivec2 cell : Cells{{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 1}, {1, 2}, {1, 3}})
		where.push_back(table.At(cell.x, cell.y)->Object().Position());
	table.Release(0, 2);

	ASSERT_EQ(board._selectItems.size(), 7u);
	EXPECT_EQ(table.ActiveEffects(), 7);
	std::vector<glm::vec3> placed;
	for(size_t i = 0; i < 7; ++i)
	{
		const wl::EffectItem &e = *board._effects[i];
		EXPECT_TRUE(e.Object().ActiveSelf()) << i;
		placed.push_back(e.Object().Position());
		ASSERT_FALSE(e._ps.empty());
		for(const eng::Ref<eng::ParticleEmitter> &ps : e._ps)
			EXPECT_EQ(ps->startColor, chainColour) << "effect " << i;
	}
	// The test does not fix which effect goes to which tile, so both lists are sorted by x, then
	// y, then z and compared as sets.
	auto sorted = [](std::vector<glm::vec3> v) {
		std::sort(v.begin(), v.end(),
			[](const glm::vec3 &p, const glm::vec3 &q) { return std::tie(p.x, p.y, p.z) < std::tie(q.x, q.y, q.z); });
		return v;
	};
	EXPECT_EQ(sorted(placed), sorted(where)) << "one effect where each collected tile was";

	table.Step(29); // frame 29 after the release
	EXPECT_EQ(table.ActiveEffects(), 7);
	EXPECT_EQ(board._effects[0]->Object().Position(), placed[0]) << "an effect does not follow the flight";
	// One more placed while they wait goes with them.
	board.EffectSet(0);
	EXPECT_EQ(table.ActiveEffects(), 8);
	// The clearing is one sweep over the pool, not a timer for each effect: the one placed a frame
	// ago disappears with the seven that had their full half second.
	table.Step(1);
	EXPECT_EQ(table.ActiveEffects(), 0) << "cleared 30 frames (0.5 s) after the release";
}

TEST(BoardInputTest, AFullEffectPoolPlacesNothingMore)
{
	BoardTable table;
	table.Start();
	table.Lay({"RRGBGB", "BGBGBG", "GBGBGB", "BGBGBG", "GBGBGB", "BGBGBG"});
	wl::CompoundManager &board = table.Board();
	ASSERT_EQ(board._effects.size(), 50u);
	const glm::vec3 parked(100.f, 100.f, 0.f);
	// Every effect but number 20 is made busy and parked far off, so the search for a free one has
	// to pass twenty busy ones and finds a single place for two tiles.
	for(size_t i = 0; i < 50; ++i)
		if(i != 20)
		{
			board._effects[i]->Object().SetActive(true);
			board._effects[i]->Object().SetPosition(parked);
		}
	const glm::vec3 first = table.At(0, 0)->Object().Position();
	table.Drag({{0, 0}, {0, 1}});
	EXPECT_EQ(table.ActiveEffects(), 50);
	EXPECT_EQ(board._effects[20]->Object().Position(), first) << "the one free effect took the first tile";
	// A busy effect that had been taken for the second tile would no longer be at the parking
	// place.
	for(size_t i = 0; i < 50; ++i)
		EXPECT_EQ(board._effects[i]->Object().Position(), i == 20 ? first : parked) << i;
	table.Step(29);
	EXPECT_EQ(table.ActiveEffects(), 50);
	// The sweep also switches off the effects that the test itself had turned on.
	table.Step(1);
	EXPECT_EQ(table.ActiveEffects(), 0) << "the whole pool is cleared";
}

// --- draws and re-deals --------------------------------------------------------------

TEST(BoardDrawTest, NewTilesAreRedTwoFifthsOfTheTimeAndGreenAndBlueThreeTenthsEach)
{
	BoardTable table;
	table.Start();
	wl::CompoundManager &board = table.Board();
	int counts[5] = {};
	const int draws = 20000;
	for(int i = 0; i < draws; ++i)
		++counts[board.ControllerItem()];
	// With 20000 draws the share of red scatters by about 0.0035, so 0.015 is more than four
	// standard deviations. The smaller samples below get wider limits for the same reason.
	EXPECT_NEAR(counts[0] / double(draws), 0.40, 0.015);
	EXPECT_NEAR(counts[1] / double(draws), 0.30, 0.015);
	EXPECT_NEAR(counts[2] / double(draws), 0.30, 0.015);
	EXPECT_EQ(counts[3] + counts[4], 0);

	// The refill draws the same way.
	int refills[5] = {};
	wl::Item &seed = *table.At(5, 0);
	for(int i = 0; i < 3000; ++i)
	{
		board.CreatItem(seed);
		// The tile just created is the last of the list.
		++refills[static_cast<int>(board._items.back()->_itemType)];
	}
	EXPECT_NEAR(refills[0] / 3000.0, 0.40, 0.03);
	EXPECT_NEAR(refills[1] / 3000.0, 0.30, 0.03);
	EXPECT_NEAR(refills[2] / 3000.0, 0.30, 0.03);

	// And so does a new board.
	int built[5] = {};
	for(int i = 0; i < 100; ++i)
	{
		board.CreateGame();
		for(const eng::Ref<wl::Item> &t : board._items)
			++built[static_cast<int>(t->_itemType)];
	}
	// 100 boards of 36 tiles make 3600. This holds only because each new board starts its list
	// afresh, without the tiles added by the refill loop.
	EXPECT_NEAR(built[0] / 3600.0, 0.40, 0.03);
	EXPECT_NEAR(built[1] / 3600.0, 0.30, 0.03);
	EXPECT_NEAR(built[2] / 3600.0, 0.30, 0.03);
}

TEST(BoardDrawTest, ChangeAllItemsDealsAThirdOfEachColourWithAnEffectOnEveryTile)
{
	BoardTable table;
	table.Start();
	// Twelve bombs and no green or blue at the start, so any leftover of the old deal would show
	// in the checks below.
	table.Lay({"XXXXXX", "XXXXXX", "RRRRRR", "RRRRRR", "RRRRRR", "RRRRRR"});
	wl::CompoundManager &board = table.Board();
	board.ChangeAllItems();
	EXPECT_EQ(table.ActiveEffects(), 36);
	// The pool was free, so effect i belongs to tile i of the list.
	for(size_t i = 0; i < 36; ++i)
	{
		const wl::Item &t = *board._items[i];
		const wl::EffectItem &e = *board._effects[i];
		EXPECT_EQ(e.Object().Position(), t.Object().Position()) << i;
		for(const eng::Ref<eng::ParticleEmitter> &ps : e._ps)
			EXPECT_EQ(ps->startColor, t._mR->Material()->MainColor()) << i;
		EXPECT_NE(t._itemType, Type::Bomb) << i;
		EXPECT_TRUE(t._anim->IsPlaying("Show")) << i;
		EXPECT_EQ(t._thisLine->OutlineColor(),
			table.Game().Game()._nowlevel->Stage().animParameters[static_cast<size_t>(t._itemType)]._color)
			<< "the look follows the new kind";
	}
	table.Step(29);
	EXPECT_EQ(table.ActiveEffects(), 36);
	table.Step(1);
	EXPECT_EQ(table.ActiveEffects(), 0);

	int counts[5] = {};
	for(int i = 0; i < 300; ++i)
	{
		board.ChangeAllItems();
		for(const eng::Ref<wl::Item> &t : board._items)
			++counts[static_cast<int>(t->_itemType)];
	}
	// 300 deals of 36 tiles make 10800. The limit of 0.025 is narrow enough to tell an even third
	// from the 40 % red of a normal draw.
	for(int k = 0; k < 3; ++k)
		EXPECT_NEAR(counts[k] / 10800.0, 1.0 / 3.0, 0.025) << k;
}

struct BandCase {
	const char *name;
	// The four counts must add up to 36, one full board.
	int red, green, blue, bombs;
};

void PrintTo(const BandCase &c, std::ostream *os)
{
	*os << c.name;
}

class Bands : public ::testing::TestWithParam<BandCase> {};

TEST_P(Bands, ChangeItemsRowRegroupsTheKindsInReadingOrderKeepingTheirCounts)
{
	const BandCase &c = GetParam();
	BoardTable table;
	table.Start();
	wl::CompoundManager &board = table.Board();
	// Scatter the kinds over the board, and the list out of reading order.
	std::vector<Type> kinds;
	kinds.insert(kinds.end(), c.red, Type::Red);
	kinds.insert(kinds.end(), c.green, Type::Green);
	kinds.insert(kinds.end(), c.blue, Type::Blue);
	kinds.insert(kinds.end(), c.bombs, Type::Bomb);
	ASSERT_EQ(kinds.size(), 36u);
	for(int i = 0; i < 36; ++i)
	{
		wl::Item &t = *table.At(i / 6, i % 6);
		// 7 and 36 have no common factor, so i * 7 + 3 modulo 36 meets each index exactly once: 3,
		// 10, 17 and so on. The kinds are scattered but their counts stay as given.
		t._itemType = kinds[static_cast<size_t>((i * 7 + 3) % 36)];
		t.TypeChange();
	}
	// The regrouping cannot rely on the list's order; it has to bring the list into reading order
	// itself.
	std::reverse(board._items.begin(), board._items.end());
	board.ChangeItemsRow();

	std::vector<Type> expected;
	expected.insert(expected.end(), c.red, Type::Red);
	expected.insert(expected.end(), c.green, Type::Green);
	expected.insert(expected.end(), c.blue, Type::Blue);
	expected.insert(expected.end(), c.bombs, Type::Bomb);
	// For 9, 12, 11 and 4 the reds fill cells 0 to 8, the greens 9 to 20, the blues 21 to 31 and
	// the bombs 32 to 35, which are (5, 2) to (5, 5).
	for(int i = 0; i < 36; ++i)
	{
		const wl::Item &t = *table.At(i / 6, i % 6);
		EXPECT_EQ(t._itemType, expected[static_cast<size_t>(i)]) << "cell " << i / 6 << "," << i % 6;
		EXPECT_TRUE(t._anim->IsPlaying("Show")) << i;
		EXPECT_EQ(board._items[static_cast<size_t>(i)].Get(), &t) << "the list is in reading order";
	}
	EXPECT_EQ(table.ActiveEffects(), 36);
	table.Step(30);
	EXPECT_EQ(table.ActiveEffects(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, Bands,
	::testing::Values(BandCase{"twenty_ten_six", 20, 10, 6, 0}, BandCase{"with_bombs_last", 9, 12, 11, 4},
		BandCase{"no_red", 0, 30, 5, 1}));

} // namespace
