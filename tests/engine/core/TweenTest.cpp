/*
 * Plays tweens through a world's Step and checks where the target ends, in which frame the
 * completion runs and what the tween list still holds. Each test starts tweens on objects of the
 * fixture's world, advances it by a fixed frame time and reads the target back. Time passes only
 * in Step, so a tween started between two steps first moves in the next one. Completions that
 * capture test locals by reference have to run, if at all, before the test body ends.
 */
#include "engine/core/Tween.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class TweenTest : public ::testing::Test {
protected:
	void Run(int frames, float dt = 0.1f)
	{
		for(int i = 0; i < frames; ++i)
			world.Step(dt);
	}
	eng::World world;
};

TEST_F(TweenTest, MovesLocalMovesAndScalesReachTheirEndAndComplete)
{
	eng::SceneObject &parent = world.CreateObject("Parent");
	parent.SetPosition({10, 0, 0});
	eng::SceneObject &o = world.CreateObject("O", &parent);
	int completions = 0;
	// Move aims at a world position: under a parent at x = 10, the end (0, 5, 0) is local (-10, 5,
	// 0). Five frames of 0.1 s fill the 0.5 s.
	world.GetTweens().Move(o, {0, 5, 0}, 0.5f, [&] { ++completions; });
	Run(5);
	EXPECT_EQ(o.Position(), glm::vec3(0, 5, 0));
	EXPECT_EQ(o.LocalPosition(), glm::vec3(-10, 5, 0));
	world.GetTweens().LocalMove(o, {1, 1, 1}, 0.3f, [&] { ++completions; });
	world.GetTweens().Scale(o, {0.3f, 0.3f, 0.3f}, 0.3f, [&] { ++completions; });
	Run(3);
	EXPECT_EQ(o.LocalPosition(), glm::vec3(1, 1, 1));
	EXPECT_EQ(o.LocalScale(), glm::vec3(0.3f));
	EXPECT_EQ(completions, 3);
	EXPECT_EQ(world.GetTweens().Count(), 0u);
}

TEST_F(TweenTest, DefaultEasingIsEaseOutQuadratic)
{
	eng::SceneObject &o = world.CreateObject("O");
	world.GetTweens().LocalMove(o, {1, 0, 0}, 1.f);
	// Ease-out is 1 - (1 - t)²: t = 0.1 gives 1 - 0.81 = 0.19, and t = 0.5 gives 0.75.
	const float expected[] = {0.19f, 0.36f, 0.51f, 0.64f, 0.75f};
	for(float e : expected)
	{
		Run(1);
		EXPECT_NEAR(o.LocalPosition().x, e, 1e-5f);
	}
}

TEST_F(TweenTest, CompletionRunsInTheFrameTheEndIsReachedNotBefore)
{
	eng::SceneObject &o = world.CreateObject("O");
	uint64_t completedAt = 0;
	// Zero stands for "not yet run"; the frame count read inside the completion is already that of
	// the running step.
	world.GetTweens().LocalMove(o, {1, 0, 0}, 0.5f, [&] { completedAt = world.FrameCount(); });
	Run(4);
	EXPECT_EQ(completedAt, 0u);
	Run(1);
	EXPECT_EQ(completedAt, 5u);
}

TEST_F(TweenTest, ATweenOfNFramesAtSixtyFramesASecondEndsInFrameN)
{
	const struct {
		float seconds;
		uint64_t frames;
	} cases[] = {{0.5f, 30}, {0.7f, 42}, {1.0f, 60}, {2.0f, 120}, {4.0f, 240}};
	for(const auto &c : cases)
	{
		eng::SceneObject &o = world.CreateObject("O");
		// The world is shared by all cases and its frame count runs on, so each end is measured
		// from its own start.
		const uint64_t start = world.FrameCount();
		uint64_t completedAt = 0;
		world.GetTweens().LocalMove(o, {1, 0, 0}, c.seconds, [&] { completedAt = world.FrameCount(); });
		Run(static_cast<int>(c.frames) - 1, 1.f / 60.f);
		EXPECT_EQ(completedAt, 0u) << c.seconds;
		EXPECT_LT(o.LocalPosition().x, 1.f) << c.seconds;
		Run(1, 1.f / 60.f);
		EXPECT_EQ(completedAt, start + c.frames) << c.seconds;
		EXPECT_EQ(o.LocalPosition().x, 1.f) << c.seconds;
	}
}

// A completion naming a board, a tile and a kind (as a collected tile's flight does) is kept in the tween itself,
// and still runs with its values after many more tweens were started beside it.
TEST_F(TweenTest, ACompletionWithSeveralCapturesRunsWithThemAfterOtherTweensWereAdded)
{
	eng::SceneObject &a = world.CreateObject("A");
	eng::SceneObject &b = world.CreateObject("B");
	const eng::Ref<eng::SceneObject> first(&a), second(&b);
	const int kind = 3;
	std::vector<std::string> done;
	world.GetTweens().Move(a, {1, 0, 0}, 0.2f,
		[first, second, kind, &done] { done.push_back(first->Name() + second->Name() + std::to_string(kind)); });
	// Adding these makes the tween storage grow while the first completion waits. They end in the
	// first step, the 0.2 s move in the second.
	for(int i = 0; i < 100; ++i)
		world.GetTweens().Scale(b, glm::vec3(2.f), 0.1f);
	Run(1);
	EXPECT_TRUE(done.empty());
	Run(1);
	EXPECT_EQ(done, std::vector<std::string>{"AB3"});
}

TEST_F(TweenTest, KillRemovesEveryTweenOfATargetWithoutCompletions)
{
	eng::SceneObject &a = world.CreateObject("A");
	eng::SceneObject &b = world.CreateObject("B");
	int completions = 0;
	world.GetTweens().LocalMove(a, {1, 0, 0}, 0.5f, [&] { ++completions; });
	world.GetTweens().Scale(a, {2, 2, 2}, 0.5f, [&] { ++completions; });
	world.GetTweens().LocalMove(b, {1, 0, 0}, 0.5f, [&] { ++completions; });
	Run(1);
	// Kill returns how many tweens it removed: the move and the scale of A. Only B's completion is
	// left to run, and A stays where the first frame put it.
	EXPECT_EQ(world.GetTweens().Kill(a), 2);
	Run(10);
	EXPECT_EQ(completions, 1);
	EXPECT_EQ(b.LocalPosition(), glm::vec3(1, 0, 0));
	EXPECT_LT(a.LocalPosition().x, 1.f);
}

TEST_F(TweenTest, LaterTweenOnTheSamePropertyWinsAndEndsInItsCell)
{
	// A tile that falls twice in one refill gets two moves started in the same frame.
	eng::SceneObject &o = world.CreateObject("O");
	int done = 0;
	world.GetTweens().LocalMove(o, {0, -1, 0}, 0.5f, [&] { ++done; });
	world.GetTweens().LocalMove(o, {0, -2, 0}, 0.5f, [&] { ++done; });
	// Both moves write the same position each frame, and the one started later has the last word;
	// the earlier one still completes.
	Run(5);
	EXPECT_EQ(done, 2);
	EXPECT_EQ(o.LocalPosition(), glm::vec3(0, -2, 0));
}

TEST_F(TweenTest, DestroyedTargetDropsItsTweenWithoutCompletion)
{
	eng::SceneObject &o = world.CreateObject("O");
	int completions = 0;
	world.GetTweens().LocalMove(o, {1, 0, 0}, 0.2f, [&] { ++completions; });
	world.Destroy(o);
	Run(5);
	EXPECT_EQ(completions, 0);
	EXPECT_EQ(world.GetTweens().Count(), 0u);
}

TEST_F(TweenTest, SelfRestartingTweenLoopsFromItsCompletion)
{
	eng::SceneObject &o = world.CreateObject("O");
	int cycles = 0;
	// The lambda names itself, which an auto variable could not do in its own initializer, so the
	// type is spelled out. Resetting the position gives each cycle the same way to go.
	std::function<void()> loop = [&] {
		++cycles;
		o.SetLocalPosition({0, 0, 0});
		world.GetTweens().LocalMove(o, {0, 1, 0}, 0.2f, loop);
	};
	world.GetTweens().LocalMove(o, {0, 1, 0}, 0.2f, loop);
	Run(10);
	// Ends at frames 2, 4, 6, 8, 10: a tween started by a completion first moves in the next frame.
	EXPECT_EQ(cycles, 5);
}

TEST_F(TweenTest, ThrowingCompletionIsLoggedAndOthersStillRun)
{
	eng::LogCapture log;
	eng::SceneObject &o = world.CreateObject("O");
	int completions = 0;
	world.GetTweens().LocalMove(o, {1, 0, 0}, 0.1f, [] { throw eng::MissingReference("reference is null"); });
	// Ends in the same frame as the throwing one, so the exception must be caught per completion.
	world.GetTweens().Scale(o, {2, 2, 2}, 0.1f, [&] { ++completions; });
	Run(1);
	EXPECT_EQ(completions, 1);
	EXPECT_TRUE(log.Contains("Tween completion failed: reference is null"));
}

} // namespace
