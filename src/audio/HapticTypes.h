// HapticTypes: the seven haptic patterns the vibration trigger plays. The
// values are what callers pass to VibratorManager::Trigger as an int.
#pragma once

#include "engine/core/Reflection.h"

namespace wl {

enum class HapticTypes {
	Selection = 0,
	LightImpact = 1,
	MediumImpact = 2,
	HeavyImpact = 3,
	Success = 4,
	Warning = 5,
	Failure = 6,
};

} // namespace wl

ENG_ENUM_NAMES(wl::HapticTypes, {wl::HapticTypes::Selection, "Selection"},
	{wl::HapticTypes::LightImpact, "LightImpact"}, {wl::HapticTypes::MediumImpact, "MediumImpact"},
	{wl::HapticTypes::HeavyImpact, "HeavyImpact"}, {wl::HapticTypes::Success, "Success"},
	{wl::HapticTypes::Warning, "Warning"}, {wl::HapticTypes::Failure, "Failure"})
