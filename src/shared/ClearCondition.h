// ClearCondition: the record of one stage of a level: one AnimParameters per
// slot (0 the wanted item, 1 and 2 the unwanted ones) and whether wanted
// tiles also step the level's win clip.
#pragma once

#include "shared/AnimParameters.h"

#include <vector>

namespace wl {

struct ClearCondition {
	static constexpr const char *RecordName = "ClearCondition";
	static void Describe(eng::TypeBuilder<ClearCondition> &t);

	bool _usePropAnim = false;
	// Two entries on construction; every record the game reads holds three.
	std::vector<AnimParameters> animParameters = std::vector<AnimParameters>(2);
};

} // namespace wl
