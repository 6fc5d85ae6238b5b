#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <ostream>
#include <set>
#include <vector>

namespace {

// A mix of every kind of draw, so a seed must reproduce all of them.
std::vector<double> Draws(eng::Random &r, int n)
{
	std::vector<double> out;
	for(int i = 0; i < n; ++i)
	{
		out.push_back(r.Range(0, 6));
		out.push_back(r.Range(-2.5f, 7.f));
		out.push_back(r.Value());
	}
	return out;
}

TEST(RandomTest, SeedReproducesTheSequence)
{
	eng::Random a(42);
	eng::Random b(42);
	const std::vector<double> first = Draws(a, 200);
	EXPECT_EQ(first, Draws(b, 200));
	a.Seed(42);
	EXPECT_EQ(a.SeedValue(), 42u);
	EXPECT_EQ(Draws(a, 200), first);
	eng::Random other(43);
	EXPECT_NE(Draws(other, 200), first);
}

struct IntRange {
	int min;
	int max;
};

// Test names show the case, not its bytes.
void PrintTo(const IntRange &c, std::ostream *os)
{
	*os << "[" << c.min << ", " << c.max << ")";
}

class RandomIntRangeTest : public ::testing::TestWithParam<IntRange> {};

TEST_P(RandomIntRangeTest, MaxIsExclusiveAndEveryValueIsReached)
{
	const IntRange c = GetParam();
	eng::Random r(99);
	std::set<int> seen;
	for(int i = 0; i < 4000; ++i)
	{
		const int v = r.Range(c.min, c.max);
		ASSERT_GE(v, c.min);
		ASSERT_LT(v, c.max);
		seen.insert(v);
	}
	EXPECT_EQ(seen.size(), static_cast<size_t>(c.max - c.min));
	EXPECT_EQ(*seen.begin(), c.min);
	EXPECT_EQ(*seen.rbegin(), c.max - 1);
}

INSTANTIATE_TEST_SUITE_P(Ranges, RandomIntRangeTest,
	::testing::Values(IntRange{0, 2}, IntRange{0, 6}, IntRange{-3, 3}, IntRange{5, 6}, IntRange{-10, -1},
		IntRange{0, 36}));

TEST(RandomTest, FullIntRangeStaysInside)
{
	eng::Random r(5);
	bool negative = false;
	bool positive = false;
	for(int i = 0; i < 1000; ++i)
	{
		const int v = r.Range(INT_MIN, INT_MAX);
		ASSERT_LT(v, INT_MAX);
		negative |= v < 0;
		positive |= v > 0;
	}
	EXPECT_TRUE(negative && positive);
}

TEST(RandomTest, EmptyIntRangeReturnsMin)
{
	eng::Random r(3);
	EXPECT_EQ(r.Range(5, 5), 5);
	EXPECT_EQ(r.Range(5, 2), 5);
	EXPECT_EQ(r.Range(-1, -7), -1);
	// An empty range draws nothing: the sequence goes on as if it was never asked.
	eng::Random reference(3);
	EXPECT_EQ(r.Range(0, 1000), reference.Range(0, 1000));
}

TEST(RandomTest, FloatRangeIncludesBothEnds)
{
	// Seeds whose first draw is the very top and the very bottom of the range.
	eng::Random top(73762035);
	EXPECT_EQ(top.Range(2.f, 5.f), 5.f);
	eng::Random bottom(3545882);
	EXPECT_EQ(bottom.Range(2.f, 5.f), 2.f);

	eng::Random r(11);
	float lowest = 5.f;
	float highest = 2.f;
	for(int i = 0; i < 20000; ++i)
	{
		const float v = r.Range(2.f, 5.f);
		ASSERT_GE(v, 2.f);
		ASSERT_LE(v, 5.f);
		lowest = std::min(lowest, v);
		highest = std::max(highest, v);
	}
	EXPECT_LT(lowest, 2.01f);
	EXPECT_GT(highest, 4.99f);
	EXPECT_EQ(r.Range(3.f, 3.f), 3.f);
}

} // namespace
