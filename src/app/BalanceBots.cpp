#include "app/BalanceBots.h"

#include "board/CompoundManager.h"
#include "board/Item.h"

#include <algorithm>
#include <functional>

namespace balance {

namespace {

using wl::CompoundManager;
using wl::Item;
using wl::Type;

// Paths tried per search: a large board of one kind has more chains than any
// bot needs to look at, and the search must stay the same for a seed.
constexpr int SearchBudget = 20000;

bool Joins(const Item &candidate, Type kind)
{
	return Pickable(candidate) && (candidate._itemType == kind || candidate._itemType == Type::Bomb);
}

bool InChain(const std::vector<Item *> &chain, const Item *tile)
{
	return std::find(chain.begin(), chain.end(), tile) != chain.end();
}

// The neighbours of a tile that may follow it in a chain of `kind`, row by row from the upper left.
std::vector<Item *> Followers(const CompoundManager &board, const Item &tile, Type kind,
	const std::vector<Item *> &chain)
{
	std::vector<Item *> out;
	for(int dr = -1; dr <= 1; ++dr)
		for(int dc = -1; dc <= 1; ++dc)
		{
			if(dr == 0 && dc == 0)
				continue;
			Item *n = board.GetItem(tile._pos + glm::vec2(static_cast<float>(dr), static_cast<float>(dc)));
			if(n && Joins(*n, kind) && !InChain(chain, n))
				out.push_back(n);
		}
	return out;
}

std::vector<Item *> Starts(const CompoundManager &board, Type kind)
{
	std::vector<Item *> out;
	for(const eng::Ref<Item> &r : board._items)
		if(r && r->_itemType == kind && Pickable(*r))
			out.push_back(r.Get());
	return out;
}

// The longest chain of `kind` that `accept` takes (first found among equals), within the search budget.
std::vector<Item *> Longest(const CompoundManager &board, Type kind,
	const std::function<bool(const std::vector<Item *> &)> &accept)
{
	std::vector<Item *> best;
	std::vector<Item *> path;
	int budget = SearchBudget;
	std::function<void(Item &)> walk = [&](Item &t) {
		if(--budget < 0)
			return;
		path.push_back(&t);
		if(path.size() >= 2 && path.size() > best.size() && accept(path))
			best = path;
		for(Item *n : Followers(board, t, kind, path))
			walk(*n);
		path.pop_back();
	};
	for(Item *start : Starts(board, kind))
		walk(*start);
	return best;
}

} // namespace

std::string StyleName(BotStyle style)
{
	switch(style)
	{
		case BotStyle::Greedy: return "greedy";
		case BotStyle::Careless: return "careless";
		case BotStyle::Tutorial: return "tutorial";
	}
	return "greedy";
}

bool ParseStyle(const std::string &name, BotStyle &style)
{
	for(BotStyle s : {BotStyle::Greedy, BotStyle::Careless, BotStyle::Tutorial})
		if(StyleName(s) == name)
		{
			style = s;
			return true;
		}
	return false;
}

bool Pickable(const Item &tile)
{
	return tile._itemCollier && tile._itemCollier->Enabled() && tile.Object().ActiveInHierarchy();
}

bool HasWantedChain(const CompoundManager &board)
{
	for(Item *start : Starts(board, Type::Red))
		if(!Followers(board, *start, Type::Red, {start}).empty())
			return true;
	return false;
}

Collection Collected(CompoundManager &board, const std::vector<Item *> &chain)
{
	Collection c;
	c.tiles = chain;
	for(Item *t : chain)
		if(t->_itemType == Type::Bomb)
			for(Item *around : board.GetItemsAround8(*t))
				if(!InChain(c.tiles, around))
					c.tiles.push_back(around);
	for(const Item *t : c.tiles)
	{
		if(t->_itemType == Type::Bomb)
			++c.bombs;
		else if(static_cast<int>(t->_itemType) < 3)
			++c.perSlot[static_cast<size_t>(t->_itemType)];
	}
	return c;
}

Bot::Bot(BotStyle style, uint64_t seed) : style(style), random(seed) {}

std::vector<Item *> Bot::Choose(CompoundManager &board, const std::array<int, 3> &tallies)
{
	if(style == BotStyle::Careless)
		return Careless(board);
	return Greedy(board, tallies);
}

std::vector<Item *> Bot::Greedy(CompoundManager &board, const std::array<int, 3> &tallies)
{
	const auto safe = [&](const std::vector<Item *> &chain) {
		const Collection c = Collected(board, chain);
		return tallies[1] + c.perSlot[1] < 10 && tallies[2] + c.perSlot[2] < 10;
	};
	if(std::vector<Item *> wanted = Longest(board, Type::Red, safe); !wanted.empty())
		return wanted;
	// Of the unwanted kinds, the one further from ten first: it wins a tie.
	std::array<Type, 2> order = {Type::Green, Type::Blue};
	if(tallies[2] < tallies[1])
		std::swap(order[0], order[1]);
	std::vector<Item *> best;
	for(Type kind : order)
		if(std::vector<Item *> c = Longest(board, kind, safe); c.size() > best.size())
			best = std::move(c);
	if(!best.empty())
		return best;
	// Every chain loses: the shortest one there is.
	for(Type kind : {Type::Red, Type::Green, Type::Blue})
		for(Item *start : Starts(board, kind))
			if(std::vector<Item *> next = Followers(board, *start, kind, {start}); !next.empty())
				return {start, next.front()};
	return {};
}

std::vector<Item *> Bot::Careless(CompoundManager &board)
{
	std::vector<Item *> starts;
	for(Type kind : {Type::Red, Type::Green, Type::Blue})
		for(Item *t : Starts(board, kind))
			if(!Followers(board, *t, kind, {t}).empty())
				starts.push_back(t);
	if(starts.empty())
		return {};
	// Board order, so a seed picks the same tile whatever the map's order.
	std::sort(starts.begin(), starts.end(), [](const Item *a, const Item *b) {
		return a->_pos.x != b->_pos.x ? a->_pos.x < b->_pos.x : a->_pos.y < b->_pos.y;
	});
	Item *first = starts[static_cast<size_t>(random.Range(0, static_cast<int>(starts.size())))];
	const size_t length = static_cast<size_t>(random.Range(2, 7));
	std::vector<Item *> chain = {first};
	while(chain.size() < length)
	{
		const std::vector<Item *> next = Followers(board, *chain.back(), first->_itemType, chain);
		if(next.empty())
			break;
		chain.push_back(next[static_cast<size_t>(random.Range(0, static_cast<int>(next.size())))]);
	}
	return chain;
}

} // namespace balance
