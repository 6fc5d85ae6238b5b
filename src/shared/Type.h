// Type: the kind of a tile. Red, Green and Blue are also the three slots of
// a stage (0 the wanted item, 1 and 2 the unwanted ones); a bomb joins any
// chain; End only counts the kinds and is never carried by a tile.
#pragma once

#include "engine/core/Reflection.h"

#include <cstdint>

namespace wl {

enum class Type : int32_t { Red = 0, Green = 1, Blue = 2, Bomb = 3, End = 4 };

// The slot index of a kind (0, 1, 2) as used by the per-slot records and tallies.
inline int SlotOf(Type t)
{
	return static_cast<int>(t);
}

} // namespace wl

ENG_ENUM_NAMES(wl::Type, {wl::Type::Red, "Red"}, {wl::Type::Green, "Green"}, {wl::Type::Blue, "Blue"},
	{wl::Type::Bomb, "Bomb"}, {wl::Type::End, "End"})
