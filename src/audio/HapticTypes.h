// HapticTypes: the seven haptic patterns the vibration trigger plays. The
// values are what callers pass to VibratorManager::Trigger as an int.
#pragma once

#include "engine/Reflection.h"

enum class HapticTypes {
	Selection = 0,
	LightImpact = 1,
	MediumImpact = 2,
	HeavyImpact = 3,
	Success = 4,
	Warning = 5,
	Failure = 6,
};

ENG_ENUM_NAMES(HapticTypes, {HapticTypes::Selection, "Selection"}, {HapticTypes::LightImpact, "LightImpact"},
	{HapticTypes::MediumImpact, "MediumImpact"}, {HapticTypes::HeavyImpact, "HeavyImpact"},
	{HapticTypes::Success, "Success"}, {HapticTypes::Warning, "Warning"}, {HapticTypes::Failure, "Failure"})
