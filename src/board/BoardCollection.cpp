// Collection effects, the row orders, the refill and the merge.
#include "board/CompoundManager.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <algorithm>

namespace wl {

namespace {
// An effect counts as free while its object is inactive, so a caller claims it by activating it;
// the result is null when none is free.
EffectItem *FreeEffect(const std::vector<eng::Ref<EffectItem>> &effects)
{
	for(const eng::Ref<EffectItem> &e : effects)
		if(e && !e->Object().ActiveSelf())
			return e.Get();
	return nullptr;
}
} // namespace

void CompoundManager::EffectSet(int _num)
{
	EffectItem *effect = FreeEffect(_effects);
	if(!effect)
		return;
	effect->Object().SetPosition(_selectItems.at(static_cast<size_t>(_num))->Object().Position());
	const eng::Color color = ChainColor();
	// Coloured before activation, so the emitters do not start in a colour left from earlier use.
	for(const eng::Ref<eng::ParticleEmitter> &ps : effect->_ps)
		ps->startColor = color;
	effect->Object().SetActive(true);
}

// Gives each tile an effect in its own material colour while free ones last; with 20 free effects
// and 25 tiles, the last five get none.
void CompoundManager::EffectAllSet()
{
	for(const eng::Ref<Item> &r : _items)
	{
		EffectItem *effect = FreeEffect(_effects);
		if(!effect)
			continue;
		effect->Object().SetPosition(r->Object().Position());
		const eng::Color color = r->_mR->Material()->MainColor();
		for(const eng::Ref<eng::ParticleEmitter> &ps : effect->_ps)
			ps->startColor = color;
		effect->Object().SetActive(true);
	}
}

// Frees the whole pool after half a second, including effects activated during the wait.
eng::Sequence CompoundManager::EffectReSet()
{
	co_await eng::WaitSeconds{0.5f};
	for(const eng::Ref<EffectItem> &e : _effects)
		if(e)
			e->Object().SetActive(false);
}

// Sorts the chain by row, smallest first. Each i is compared against the whole list: rows 3, 1, 2
// become 1, 3, 2 after i = 1 and 1, 2, 3 after i = 2.
void CompoundManager::InOrderOfSize()
{
	const size_t n = _selectItems.size();
	for(size_t i = 0; i < n; ++i)
		for(size_t j = 0; j < n; ++j)
			if(_selectItems[i]->_pos.x < _selectItems[j]->_pos.x)
				std::swap(_selectItems[i], _selectItems[j]);
}

// Row decides first and column breaks ties: (1,0), (0,2), (0,1) become (0,1), (0,2), (1,0).
void CompoundManager::InOrderOfALLSize()
{
	const size_t n = _items.size();
	for(size_t i = 0; i < n; ++i)
		for(size_t j = 0; j < n; ++j)
		{
			const glm::vec2 a = _items[i]->_pos;
			const glm::vec2 b = _items[j]->_pos;
			if(a.x < b.x || (a.x == b.x && a.y < b.y))
				std::swap(_items[i], _items[j]);
		}
}

eng::Sequence CompoundManager::DropDownOtherItrm()
{
	// Must come before the sort, while back() is still the last tile in chain order. The loop
	// below does not shift the column above a marked tile on its account.
	if(static_cast<int>(_selectItems.size()) > _bombnum && _bombItem.empty())
		_selectItems.back()->_isBomb = true;
	_bombItem.clear();
	InOrderOfSize();

	eng::World &world = GetWorld();
	// Iterate over a copy: CreatItem does not touch the chain, but a copy keeps the walk obvious.
	const std::vector<eng::Ref<Item>> chain = _selectItems;
	for(const eng::Ref<Item> &ref : chain)
	{
		Item &s = *ref;
		if(!s._isBomb)
		{
			const int c = static_cast<int>(s._pos.y);
			const int r = static_cast<int>(s._pos.x);
			// Goes upward from the gap, so for r = 3 the tiles in rows 2, 1, 0 move to 3, 2, 1.
			// The reverse order would overwrite dictionary entries of tiles yet to move.
			for(int n = r - 1; n >= 0; --n)
			{
				Item *found = GetItem({static_cast<float>(n), static_cast<float>(c)});
				if(!found)
					throw eng::MissingReference("the refill found an empty cell above a collected tile");
				Item &t = *found;
				t._pos.x += 1.f;
				_dictItem.insert_or_assign(t._pos, &t);
				if(!t._isSelect)
				{
					_fallItem.emplace_back(&t);
					eng::Ref<Item> tile(&t);
					eng::Ref<CompoundManager> board(this);
					// Column becomes x and row becomes negative y, so row 2, column 4 lands at (4,
					// -2, 0). The callback runs later, hence references that can be tested. A tile
					// that falls twice is listed twice, and each callback erases one entry.
					world.GetTweens().LocalMove(t.Object(), {t._pos.y, -t._pos.x, 0.f}, 0.5f, [board, tile] {
						if(!board)
							return;
						auto &falling = board->_fallItem;
						auto it = std::find(falling.begin(), falling.end(), tile);
						if(it != falling.end())
							falling.erase(it);
					});
				}
				t.Object().SetName(TileName(t._pos));
			}
		}
		CreatItem(s);
	}

	eng::Ref<CompoundManager> self(this);
	co_await eng::WaitUntil{[self] { return self->_fallItem.empty(); }};

	// Comes before the clear below, as the release walks _selectItems.
	ReleaseCollectedTiles();
	_selectItem = nullptr;
	_selectItems.clear();
}

void CompoundManager::ReleaseCollectedTiles()
{
	// The chain's tiles are read for the last time here. Bombs never fly and
	// tiles whose flight already ended are hidden: release them now; tiles
	// still in flight are released by their arrival.
	for(const eng::Ref<Item> &r : _selectItems)
		if(r && (r->_itemType == Type::Bomb || !r->Object().ActiveSelf()))
			GetWorld().DestroyForReuse(r->Object());
}

void CompoundManager::ItemsSynthesis()
{
	// Offered to buttons and clip events, which may come between chains.
	if(_selectItems.empty() || !_selectItems.back())
	{
		eng::Log::Warning("ItemsSynthesis: there is no chain to merge");
		return;
	}
	Item &last = *_selectItems.back();
	const int n = static_cast<int>(_selectItems.size());
	int kind = static_cast<int>(last._itemType);
	// Three to seven tiles raise the kind by one, capped at Bomb; with fewer the kind stays,
	// though TypeChange still runs.
	if(n >= 3 && n <= 7)
		kind = std::min(kind + 1, static_cast<int>(Type::Bomb));
	else if(n >= 8)
	{
		// From eight tiles on, kind 0 becomes 2, 1 becomes 3, 2 also becomes 3, and 3 stays.
		if(kind + 2 < 4)
			kind += 2;
		else if(kind + 1 <= 3)
			kind += 1;
	}
	last._itemType = static_cast<Type>(kind);
	last.TypeChange();
}

} // namespace wl
