// The one random source of the game. Every draw goes through it, so a seed
// reproduces a whole game. The generator and the mapping to ranges are our
// own (not the standard distributions), so a seed gives the same game on
// every compiler and platform.
#pragma once

#include <cstdint>

namespace eng {

class Random {
public:
	explicit Random(uint64_t seed = 1) { Seed(seed); }

	void Seed(uint64_t seed);
	uint64_t SeedValue() const { return seed; }

	// Integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
	int Range(int minInclusive, int maxExclusive);
	// Float in [minInclusive, maxInclusive].
	float Range(float minInclusive, float maxInclusive);
	// Float in [0, 1].
	float Value();

private:
	uint64_t Next();

	uint64_t seed = 1;
	uint64_t state[2] = {};
};

} // namespace eng
