// BalanceBots: the players of the balance report. Each picks the next chain
// to drag from the board as it stands, the way a player of its style would:
//
//   greedy    the longest chain that starts on the wanted kind (bombs may
//             join it) and that does not bring an unwanted tally to ten;
//             else the longest such safe chain of an unwanted kind (of
//             two as long, the kind further from ten); else the shortest
//             chain there is.
//   careless  a random valid chain: a random first tile, then random
//             neighbours that may join, up to a random length of 2 to 6.
//   tutorial  the first board of a first play (only the scripted cells take
//             touch), played as the greedy bot would.
//
// Bots only pick tiles whose collider takes touch, and they draw from their
// own seeded random source, never from the world's.
#pragma once

#include "engine/core/Random.h"
#include "shared/Type.h"

#include <array>
#include <string>
#include <vector>

namespace wl {
class CompoundManager;
class Item;
} // namespace wl

namespace balance {

enum class BotStyle { Greedy, Careless, Tutorial };

std::string StyleName(BotStyle style);
// false when the name is none of "greedy", "careless", "tutorial".
bool ParseStyle(const std::string &name, BotStyle &style);

// What collecting a chain would take off the board: the chain, then the
// tiles its bombs add (chained bombs included), in the order the board
// collects them.
struct Collection {
	std::vector<wl::Item *> tiles;
	std::array<int, 3> perSlot = {0, 0, 0};
	int bombs = 0;
};
Collection Collected(wl::CompoundManager &board, const std::vector<wl::Item *> &chain);

// A tile that takes touch (the tutorial locks all but a few cells).
bool Pickable(const wl::Item &tile);
// Whether a chain of two or more can start on the wanted kind.
bool HasWantedChain(const wl::CompoundManager &board);

class Bot {
public:
	Bot(BotStyle style, uint64_t seed);

	// The next chain to drag, given the tallies so far; empty when the board holds no chain at all.
	std::vector<wl::Item *> Choose(wl::CompoundManager &board, const std::array<int, 3> &tallies);

private:
	std::vector<wl::Item *> Greedy(wl::CompoundManager &board, const std::array<int, 3> &tallies);
	std::vector<wl::Item *> Careless(wl::CompoundManager &board);

	BotStyle style;
	eng::Random random;
};

} // namespace balance
