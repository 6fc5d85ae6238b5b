// Board set-up, building a board, refilling a collected tile, and the re-deals.
#include "board/CompoundManager.h"

#include "board/BoardHost.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"

#include <algorithm>

namespace wl {

// Fits the board to the screen, builds it cell by cell and deals new tiles for collected ones. A
// cell is (row, column) while its local position is (column, -row), so cell (2, 3) sits at (3,
// -2). CreateGame needs the resting position stored by OnFirstFrame, because GameStart slides to
// it. The tile list and the cell map are filled together, and CreatItem (a new clone) and
// ResetItem (the same object again) keep them in step.
void CompoundManager::OnFirstFrame()
{
	// A setting that was never stored reads as 0, which IsTutorialBoard takes for a first play.
	_isFirstPlay = GetWorld().GetSettings().GetInt("FirstPlay", 0);
	_canTouch = true;
	eng::Camera &ui = *BoardHost::Of(GetWorld()).UiCamera();
	_gamePos = ui.WorldToScreenPoint(_itemsParent->Position());
	const float x0 = ui.ScreenToWorldPoint(_gamePos).x;
	_fallItem.clear();
	_moveItem.clear();
	const glm::ivec2 screen = GetWorld().ScreenSize();
	// The casts matter: 2340 by 1080 gives 2.17 and the tall layout, where integer division would
	// give 2 and miss it. 1920 by 1080 gives 1.78 and keeps the parent's own x.
	if(static_cast<float>(screen.y) / static_cast<float>(screen.x) > 2.0f)
	{
		_itemsParent->SetLocalScale(glm::vec3(1.05f));
		_itemsParentPosY = -18.6f;
		_itemsParentPosX = -1.58f;
	}
	else
	{
		_itemsParentPosY = -17.95f;
		_itemsParentPosX = x0;
	}
}

bool CompoundManager::IsTutorialBoard() const
{
	const BoardHost &host = BoardHost::Of(GetWorld());
	return host.LevelNum() == 0 && host.NowLevel()->_leveNum == 0 && _isFirstPlay == 0;
}

// Callers still have to set the cell, kind and outline. The scale of 0.8 is the resting size that
// ResetItem and ReleaseStep also restore.
Item &CompoundManager::CloneTile()
{
	Item *t = GetWorld().Instantiate(*_itemPrefab);
	if(!t)
		throw eng::MissingReference("the tile template has no Item");
	t->Object().SetParent(_itemsParent.Get());
	t->Object().SetLocalScale(glm::vec3(0.8f));
	return *t;
}

void CompoundManager::CreateGame()
{
	eng::World &world = GetWorld();
	// The old objects are destroyed while the lists still name them; clearing the lists first
	// would leave them in the scene with no way to reach them.
	for(const eng::Ref<Item> &t : _items)
		if(t)
			world.Destroy(t->Object());
	for(const eng::Ref<EffectItem> &e : _effects)
		if(e)
			world.Destroy(e->Object());
	for(const eng::Ref<eng::LineRenderer> &l : _lines)
		if(l)
			world.Destroy(l->Object());
	_items.clear();
	_dictItem.clear();
	_effects.clear();
	_lines.clear();
	// A fall whose tile went with the old board never lands: waiting for it
	// would keep the board from taking a touch for good.
	_fallItem.clear();
	// Every tile may fall or fly at once: room for that now, not in the first refill.
	_fallItem.reserve(static_cast<size_t>(std::max(0, _row * _col)));
	_moveItem.reserve(static_cast<size_t>(std::max(0, _row * _col)));

	// The parent is lowered before any tile is made, so the new tiles ride up with it.
	GameStart();

	// Segment lines stay active and are shown or hidden by their point count, while the effects
	// below start inactive.
	for(int i = 0; i < PoolSize; ++i)
	{
		eng::LineRenderer *line = world.Instantiate(*_line);
		_lines.emplace_back(line);
		line->Object().SetActive(true);
		line->Object().SetParent(_linesParent.Get());
	}
	for(int i = 0; i < PoolSize; ++i)
	{
		EffectItem *effect = world.Instantiate(*_effectPrefab);
		_effects.emplace_back(effect);
		effect->Object().SetActive(false);
		effect->Object().SetParent(_effectParent.Get());
		effect->Object().SetLocalScale(glm::vec3(0.8f));
	}

	const bool tutorial = IsTutorialBoard();
	const std::vector<Type> &preset = BoardHost::Of(GetWorld()).LevelSetting();
	for(int i = 0; i < _row; ++i)
		for(int j = 0; j < _col; ++j)
		{
			Item &t = CloneTile();
			const glm::vec2 pos(static_cast<float>(i), static_cast<float>(j));
			t.Object().SetName(TileName(pos));
			t._pos = pos;
			t.Object().SetLocalPosition({static_cast<float>(j), static_cast<float>(-i), 0.f});
			if(tutorial)
			{
				// Read before the tile is appended, so n counts cells row by row: with 6 columns,
				// row 1 column 0 gives 6. The preset needs an entry for each cell, as at() throws
				// past its end. Tiles other than 4, 5 and 6 cannot be picked until ReleaseStep
				// turns their colliders on again.
				const size_t n = _items.size();
				t._itemType = preset.at(n);
				if(n != 4 && n != 5 && n != 6)
					t._itemCollier->SetEnabled(false);
			}
			else
				t._itemType = static_cast<Type>(ControllerItem());
			t._thisLine->SetMode(eng::OutlineMode::OutlineHidden);
			t.TypeChange();
			_dictItem[pos] = &t;
			_items.emplace_back(&t);
		}
	world.KeepCopiesForReuse(_itemPrefab->Object(), SpareTiles);
}

// One roll is split by thresholds: 39 gives Red, 40 gives Green, 70 gives Blue. Bomb is never
// returned.
int CompoundManager::ControllerItem()
{
	const int r = GetWorld().GetRandom().Range(0, 100);
	if(r < 40)
		return static_cast<int>(Type::Red);
	if(r < 70)
		return static_cast<int>(Type::Green);
	return static_cast<int>(Type::Blue);
}

namespace {
void RemoveFirst(std::vector<eng::Ref<Item>> &list, const Item &item)
{
	auto it = std::find_if(list.begin(), list.end(), [&](const eng::Ref<Item> &r) { return r == &item; });
	if(it != list.end())
		list.erase(it);
}
} // namespace

// A tile marked _isBomb is replaced by a bomb in its own cell. Otherwise the new tile enters at
// the top of the same column: for cell (3, 2) it takes cell (0, 2), starts at local (2, 1) and
// drops to (2, 0). The map entry of the target cell is overwritten, so a tile still registered
// there would be lost to GetItem.
void CompoundManager::CreatItem(Item &item)
{
	RemoveFirst(_items, item);
	Item &t = CloneTile();
	if(item._isBomb)
	{
		t._pos = item._pos;
		t.Object().SetLocalPosition({item._pos.y, -item._pos.x, 0.f});
		t._itemType = Type::Bomb;
		t.TypeChange();
		_dictItem.insert_or_assign(item._pos, &t);
		t._isBomb = false;
	}
	else
	{
		const glm::vec2 top(0.f, item._pos.y);
		t._pos = top;
		t._itemType = static_cast<Type>(ControllerItem());
		t.TypeChange();
		_dictItem.insert_or_assign(top, &t);
		t.Object().SetLocalPosition({top.y, 1.f, 0.f});
		GetWorld().GetTweens().LocalMove(t.Object(), {top.y, 0.f, 0.f}, 0.5f);
	}
	// Appending means the list no longer follows the grid order once refills have begun.
	_items.emplace_back(&t);
	t._thisLine->SetMode(eng::OutlineMode::OutlineHidden);
	t.Object().SetName(TileName(t._pos));
}

void CompoundManager::ResetItem(Item &item)
{
	RemoveFirst(_items, item);
	// The tile is dealt again as a new one: its flight and shrink end here,
	// or they would carry it away from the cell it is given.
	GetWorld().GetTweens().Kill(item.Object());
	item.SetFlying(false);
	item.Object().SetLocalScale(glm::vec3(0.8f));
	item.Object().SetActive(true);
	if(item._isBomb)
	{
		item.Object().SetLocalPosition({item._pos.y, -item._pos.x, 0.f});
		item._itemType = Type::Bomb;
		item.TypeChange();
		_dictItem.insert_or_assign(item._pos, &item);
		// The mark is used up here; left set, this tile would come back as a bomb at its next
		// reset too.
		item._isBomb = false;
	}
	else
	{
		const glm::vec2 top(0.f, item._pos.y);
		item._pos = top;
		item._itemType = static_cast<Type>(ControllerItem());
		item.TypeChange();
		_dictItem.insert_or_assign(top, &item);
		item.Object().SetLocalPosition({top.y, 1.f, 0.f});
		GetWorld().GetTweens().LocalMove(item.Object(), {top.y, 0.f, 0.f}, 0.5f);
	}
	_items.emplace_back(&item);
	item._thisLine->SetMode(eng::OutlineMode::OutlineHidden);
}

void CompoundManager::ChangeAllItems()
{
	EffectAllSet();
	for(const eng::Ref<Item> &r : _items)
	{
		Item &t = *r;
		// Drawn directly, so the thresholds of ControllerItem do not apply to this re-deal.
		t._itemType = static_cast<Type>(GetWorld().GetRandom().Range(0, 3));
		t.TypeChange();
		t._anim->CrossFade("Show");
	}
	StartSequence(EffectReSet());
}

// A counting sort on kinds: the tiles are counted by kind, then given kinds again in ascending
// order, so the amounts stay the same. Kinds 2, 0, 1, 0 count as 2, 1, 1, 0 and become 0, 0, 1, 2.
// The list is ordered first because kinds are handed out by list index.
void CompoundManager::ChangeItemsRow()
{
	InOrderOfALLSize();
	int counts[4] = {0, 0, 0, 0};
	for(const eng::Ref<Item> &r : _items)
	{
		const int k = static_cast<int>(r->_itemType);
		if(k >= 0 && k < 4)
			++counts[k];
	}
	EffectAllSet();
	size_t index = 0;
	for(int kind = 0; kind < 4; ++kind)
		for(int n = 0; n < counts[kind] && index < _items.size(); ++n, ++index)
		{
			Item &t = *_items[index];
			t._itemType = static_cast<Type>(kind);
			t.TypeChange();
			t._anim->CrossFade("Show");
		}
	StartSequence(EffectReSet());
}

} // namespace wl
