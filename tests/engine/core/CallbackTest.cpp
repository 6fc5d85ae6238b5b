/*
 * Checks how a callback stores, moves and releases what its lambda captured. Captures are small or
 * large to reach both kinds of storage, and a shared pointer's use count shows how many copies are
 * alive after each move, clear or reset.
 */
#include "engine/core/Callback.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace {

TEST(Callback, SmallCapturesStayInPlaceLargeOnesGoToTheHeapAndBothRunWithTheirValues)
{
	int sum = 0;
	const std::array<int, 4> small{1, 2, 3, 4};
	eng::Callback inPlace([&sum, small] {
		for(int v : small)
			sum += v;
	});
	EXPECT_TRUE(inPlace.IsInline());
	std::array<int, 64> large{};
	large.fill(100);
	eng::Callback onHeap([&sum, large] { sum += large[63]; });
	EXPECT_TRUE(static_cast<bool>(onHeap));
	EXPECT_FALSE(onHeap.IsInline());
	inPlace();
	onHeap();
	// The small capture adds 1 + 2 + 3 + 4 = 10 and the large one 100.
	EXPECT_EQ(sum, 110);
}

TEST(Callback, MovingCarriesTheCapturesAndEveryCaptureIsReleasedOnce)
{
	const auto held = std::make_shared<int>(7);
	std::vector<eng::Callback> list;
	int seen = 0;
	for(int i = 0; i < 20; ++i) // the list moves its callbacks as it grows
		list.emplace_back([held, &seen, i] { seen += *held + i; });
	// Twenty captures plus the local pointer.
	EXPECT_EQ(held.use_count(), 21);
	for(eng::Callback &c : list)
		c();
	// The indices 0 to 19 add up to 190.
	EXPECT_EQ(seen, 20 * 7 + 190);

	eng::Callback moved = std::move(list[3]);
	EXPECT_FALSE(static_cast<bool>(list[3]));
	list[3](); // empty: does nothing
	moved = std::move(list[4]);
	EXPECT_EQ(held.use_count(), 20); // the callback moved over was released
	list.clear();
	// Only the local pointer and the capture in moved are left.
	EXPECT_EQ(held.use_count(), 2);
	moved = nullptr;
	EXPECT_EQ(held.use_count(), 1);
}

TEST(Callback, AnEmptyFunctionOrNullPointerMakesAnEmptyCallback)
{
	const std::function<void()> none;
	void (*nothing)() = nullptr;
	// An empty source must not be wrapped as a callable target, or the callback would test true.
	EXPECT_FALSE(static_cast<bool>(eng::Callback(none)));
	EXPECT_FALSE(static_cast<bool>(eng::Callback(nothing)));
	EXPECT_FALSE(static_cast<bool>(eng::Callback()));
	int calls = 0;
	const std::function<void()> some = [&calls] { ++calls; };
	eng::Callback c(some);
	c();
	EXPECT_EQ(calls, 1);
}

} // namespace
