/*
 * Expands one seed into the generator's state and maps its draws to whole numbers and floats. All
 * draws advance the same state, so a repeated run needs the same calls in the same order. An empty
 * integer range returns without drawing.
 */
#include "engine/core/Random.h"

namespace eng {

namespace {
uint64_t SplitMix(uint64_t &x)
{
	uint64_t z = (x += 0x9E3779B97F4A7C15ull);
	z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
	z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
	return z ^ (z >> 31);
}
} // namespace

void Random::Seed(uint64_t value)
{
	seed = value;
	uint64_t x = value;
	state[0] = SplitMix(x);
	state[1] = SplitMix(x);
}

// xoroshiro128+
uint64_t Random::Next()
{
	const uint64_t s0 = state[0];
	uint64_t s1 = state[1];
	const uint64_t result = s0 + s1;
	s1 ^= s0;
	state[0] = ((s0 << 24) | (s0 >> 40)) ^ s1 ^ (s1 << 16);
	state[1] = (s1 << 37) | (s1 >> 27);
	return result;
}

int Random::Range(int minInclusive, int maxExclusive)
{
	if(maxExclusive <= minInclusive)
		return minInclusive;
	// Widened before subtracting, since INT_MAX - INT_MIN overflows an int.
	const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
	// Rejection sampling keeps every value equally likely.
	const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
	// For a span of 10 the limit is UINT64_MAX - 5, a multiple of 10, so each remainder has
	// equally many draws.
	uint64_t r = Next();
	while(r >= limit)
		r = Next();
	return static_cast<int>(minInclusive + static_cast<int64_t>(r % span));
}

float Random::Value()
{
	// 24 random bits over [0, 2^24], both ends reachable.
	const uint64_t r = Next() >> 39; // 25 bits
	const uint64_t v = r % ((1u << 24) + 1);
	return static_cast<float>(v) / static_cast<float>(1u << 24);
}

float Random::Range(float minInclusive, float maxInclusive)
{
	return minInclusive + (maxInclusive - minInclusive) * Value();
}

} // namespace eng
