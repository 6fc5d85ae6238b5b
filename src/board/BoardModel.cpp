// The board controller's declaration, state and small lookups.
#include "board/CompoundManager.h"

#include "board/BoardHost.h"
#include "engine/core/World.h"

#include <algorithm>

namespace wl {

// Lists the board's fields and operations for the engine and answers its basic questions: which
// tile is in a cell, which tiles a bomb reaches, which stage is current. The Add methods keep
// their lists free of repeats by comparing tile identity, and the rest of the board relies on that
// when it adds the same tile again. CheckContent reports unusable settings, and the two GridMap
// functions at the end write the cell map out and adapt it for a clone.
void CompoundManager::Describe(eng::TypeBuilder<CompoundManager> &t)
{
	t.Field("_selectItem", &CompoundManager::_selectItem);
	t.Field("_selectItems", &CompoundManager::_selectItems);
	t.Field("_items", &CompoundManager::_items);
	t.Field("_effects", &CompoundManager::_effects);
	t.Field("_lines", &CompoundManager::_lines);
	// The Required references are used by the board without a null test.
	t.Field("_linesParent", &CompoundManager::_linesParent).Required();
	t.Field("_itemsParent", &CompoundManager::_itemsParent).Required();
	t.Field("_effectParent", &CompoundManager::_effectParent).Required();
	t.Field("_collectPos", &CompoundManager::_collectPos);
	t.Field("_itemPrefab", &CompoundManager::_itemPrefab).Required();
	t.Field("_effectPrefab", &CompoundManager::_effectPrefab).Required();
	t.Field("_line", &CompoundManager::_line).Required();
	t.Field("_row", &CompoundManager::_row);
	t.Field("_col", &CompoundManager::_col);
	t.Field("_bombnum", &CompoundManager::_bombnum);
	t.Field("_bombItem", &CompoundManager::_bombItem);
	t.Field("_gameNum", &CompoundManager::_gameNum);
	t.Field("_gameObj", &CompoundManager::_gameObj);
	t.Field("_fallItem", &CompoundManager::_fallItem);
	t.Field("_moveItem", &CompoundManager::_moveItem);
	t.Field("_dictItem", &CompoundManager::_dictItem);
	t.Field("_gamePos", &CompoundManager::_gamePos);
	t.Field("_itemsParentPosY", &CompoundManager::_itemsParentPosY);
	t.Field("_itemsParentPosX", &CompoundManager::_itemsParentPosX);
	t.Field("_canTouch", &CompoundManager::_canTouch);
	t.Field("_isFirstPlay", &CompoundManager::_isFirstPlay);
	t.Operation("CreateGame", &CompoundManager::CreateGame);
	t.Operation("ChangeAllItems", &CompoundManager::ChangeAllItems);
	t.Operation("ChangeItemsRow", &CompoundManager::ChangeItemsRow);
	t.Operation("ItemsSynthesis", &CompoundManager::ItemsSynthesis);
	t.Operation("GameClear", &CompoundManager::GameClear);
}
ENG_DEFINE_COMPONENT(CompoundManager)

namespace {
template <class List>
bool Holds(const List &list, const Item &item)
{
	return std::any_of(list.begin(), list.end(), [&](const eng::Ref<Item> &r) { return r == &item; });
}
} // namespace

// Uses find because indexing the map would add an empty entry for each cell asked about outside
// the board.
Item *CompoundManager::GetItem(glm::vec2 pos) const
{
	auto it = _dictItem.find(pos);
	return it == _dictItem.end() ? nullptr : it->second.Get();
}

// The result includes the tile itself and can repeat tiles. Two bombs side by side at (2, 2) and
// (2, 3), away from the edges, give 18 entries for 12 different cells.
std::vector<Item *> CompoundManager::GetItemsAround8(Item &item)
{
	// Marks this bomb as being expanded; without it, two neighbouring bombs would call each other
	// without end.
	item._hadSelect = true;
	std::vector<Item *> result;
	for(float r = item._pos.x - 1.f; r <= item._pos.x + 1.f; r += 1.f)
		for(float c = item._pos.y - 1.f; c <= item._pos.y + 1.f; c += 1.f)
		{
			Item *t = GetItem({r, c});
			if(!t)
				continue;
			result.push_back(t);
			if(t->_itemType == Type::Bomb && !t->_hadSelect)
			{
				std::vector<Item *> more = GetItemsAround8(*t);
				result.insert(result.end(), more.begin(), more.end());
			}
		}
	// Cleared on the way out so that a later search can start from or pass through this bomb
	// again.
	item._hadSelect = false;
	return result;
}

// Appending keeps the order of picking, which HoldStep needs for the last tile and DrawSegments
// for joining neighbours.
void CompoundManager::AddItem(Item &item)
{
	if(!Holds(_selectItems, item))
		_selectItems.emplace_back(&item);
}

void CompoundManager::AddBomb(Item &item)
{
	if(!Holds(_bombItem, item))
		_bombItem.emplace_back(&item);
}

void CompoundManager::AddMoveItem(Item &item)
{
	if(!Holds(_moveItem, item))
		_moveItem.emplace_back(&item);
}

LevelItem &CompoundManager::Level() const
{
	return *BoardHost::Of(GetWorld()).NowLevel();
}

// Returns the live record, looked up again at each call, so the result changes as soon as _leveNum
// does. Code that spans a stage change needs its own copy.
ClearCondition &CompoundManager::Stage() const
{
	return Level().Stage();
}

// The checks are independent, so one run reports every problem found. A side of 64 passes; 0 and
// 65 do not.
void CompoundManager::CheckContent(eng::ContentCheck &check) const
{
	// An empty board has nothing to play; each side is kept to what fits a screen.
	if(_row < 1 || _row > MaxSide)
		check.Error("/_row", "from 1 to " + std::to_string(MaxSide) + " rows, found " + std::to_string(_row));
	if(_col < 1 || _col > MaxSide)
		check.Error("/_col", "from 1 to " + std::to_string(MaxSide) + " columns, found " + std::to_string(_col));

	if(!_itemPrefab)
		check.Error("/_itemPrefab", "a tile template");
	if(!_effectPrefab)
		check.Error("/_effectPrefab", "a collection effect template");
	if(!_line)
		check.Error("/_line", "the rubber-band line (also the segment line template)");
}

} // namespace wl

// Written as an array of pairs because a JSON object key must be a string, and a cell is two
// numbers.
eng::Json eng::FieldTraits<wl::GridMap>::Dump(const wl::GridMap &v, const DumpContext &ctx)
{
	Json cells = Json::array();
	for(const auto &[pos, item] : v)
		cells.push_back({{"pos", {pos.x, pos.y}}, {"item", ctx.RefToJson(item.Get())}});
	return cells;
}

// Only the tile references are exchanged; the cells stay. Without this, a cloned board's map would
// still name the tiles of the board it was copied from.
void eng::FieldTraits<wl::GridMap>::Remap(wl::GridMap &v, const CloneMap &map)
{
	for(auto &[pos, item] : v)
		item = eng::Ref<wl::Item>::FromId(map.Remap(item.RawId()));
}
