// AudioType: which of the two sound players a player is, the looping music
// player or the effect player.
#pragma once

#include "engine/core/Reflection.h"

namespace wl {

enum class AudioType {
	BGM = 0,
	SFX = 1,
};

} // namespace wl

ENG_ENUM_NAMES(wl::AudioType, {wl::AudioType::BGM, "BGM"}, {wl::AudioType::SFX, "SFX"})
