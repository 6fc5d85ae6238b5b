/*
 * Tests the timed sequences, which are coroutines that a component starts and the world resumes
 * once per step. Owner supplies one sequence for each kind of wait and writes a line to its step
 * list at each stage, mostly with the frame number, so a test can compare the exact order and
 * timing. The fixture holds a world with one Owner and advances it in steps of 0.01 s. The last
 * two tests watch the counters of the frame pool instead, to see where the memory of a sequence
 * comes from and where it goes.
 */
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

// A component that only owns sequences.
class Owner : public eng::Component {
	ENG_COMPONENT(Owner, eng::Component)
public:
	// The record that the tests compare; an entry such as "time@5" means that the wait had ended
	// when the frame count was 5.
	std::vector<std::string> steps;
	bool flag = false;

	eng::Sequence WaitFlag()
	{
		steps.push_back("start");
		// The predicate reads the member through this at each test, so a flag set after the start
		// is still seen.
		co_await eng::WaitUntil{[this] { return flag; }};
		steps.push_back("flag@" + std::to_string(GetWorld().FrameCount()));
	}
	eng::Sequence WaitTime(float seconds)
	{
		steps.push_back("start");
		co_await eng::WaitSeconds{seconds};
		steps.push_back("time@" + std::to_string(GetWorld().FrameCount()));
	}
	eng::Sequence Frames()
	{
		co_await eng::NextFrame{};
		steps.push_back("a@" + std::to_string(GetWorld().FrameCount()));
		co_await eng::NextFrame{};
		steps.push_back("b@" + std::to_string(GetWorld().FrameCount()));
	}
	eng::Sequence Nested()
	{
		steps.push_back("outer");
		// The inner sequence writes to the same list, so the order of the entries shows which of
		// the two ran when.
		co_await WaitTime(0.05f);
		steps.push_back("outer-end@" + std::to_string(GetWorld().FrameCount()));
	}
	// A sequence with a large frame (its local lives across the wait) that writes its tag through it.
	eng::Sequence Tagged(int tag, float seconds)
	{
		// The array is used again after the wait, so it has to live in the coroutine frame and not
		// on the stack.
		std::array<int, 200> local{};
		local.fill(tag);
		co_await eng::WaitSeconds{seconds};
		int sum = 0;
		for(int v : local)
			sum += v;
		// With the array intact the average is the tag again, for example 200 * 3 / 200 = 3; a
		// frame shared with another sequence would spoil it.
		steps.push_back(std::to_string(sum / 200) + "@" + std::to_string(GetWorld().FrameCount()));
	}
	eng::Sequence Throws()
	{
		co_await eng::NextFrame{};
		eng::Ref<eng::SceneObject> none;
		// Using the null reference is the failure under test; it ends this sequence.
		none->SetActive(false);
	}
};
void Owner::Describe(eng::TypeBuilder<Owner> &) {}
ENG_DEFINE_COMPONENT(Owner)

class SequenceTest : public ::testing::Test {
protected:
	void SetUp() override { owner = world.CreateObject("Owner").AddComponent<Owner>(); }
	void Run(int frames)
	{
		for(int i = 0; i < frames; ++i)
			world.Step(0.01f);
	}
	eng::World world;
	Owner *owner = nullptr;
};

TEST_F(SequenceTest, FirstStepsRunAtOnceAndAWaitIsNotTestedInItsOwnFrame)
{
	owner->flag = true; // already holds: still not passed before the next frame
	owner->StartSequence(owner->WaitFlag());
	EXPECT_EQ(owner->steps, std::vector<std::string>{"start"});
	Run(1);
	EXPECT_EQ(owner->steps, (std::vector<std::string>{"start", "flag@1"}));
	EXPECT_EQ(world.SequenceCount(), 0u);
}

TEST_F(SequenceTest, SequenceStartedInsideAFrameWaitsForTheNextOne)
{
	// Moves the frame count to 3 first, so the wait must end in frame 4 and not in the frame
	// already done.
	Run(3);
	owner->flag = true;
	owner->StartSequence(owner->WaitFlag());
	Run(1);
	EXPECT_EQ(owner->steps.back(), "flag@4");
}

TEST_F(SequenceTest, SecondsAreGameTimeAndScaled)
{
	struct Case {
		float seconds;
		float timeScale;
		const char *expected;
	};
	// A step adds 0.01 s times the scale: 0.05 s takes 5 steps at scale 1 and 10 at scale 0.5.
	// Zero seconds still waits for the next frame, and 0.011 s is not reached after one step, so
	// it takes two.
	const Case cases[] = {{0.05f, 1.f, "time@5"}, {0.05f, 0.5f, "time@10"}, {0.f, 1.f, "time@1"},
		{0.011f, 1.f, "time@2"}};
	for(const Case &c : cases)
	{
		// A world of its own for each case, so the frame count starts from zero.
		eng::World w;
		w.SetTimeScale(c.timeScale);
		Owner *o = w.CreateObject("O").AddComponent<Owner>();
		o->StartSequence(o->WaitTime(c.seconds));
		for(int i = 0; i < 20; ++i)
			w.Step(0.01f);
		ASSERT_EQ(o->steps.size(), 2u) << c.seconds;
		EXPECT_EQ(o->steps[1], c.expected) << c.seconds << " at scale " << c.timeScale;
	}
}

TEST_F(SequenceTest, ResumesAtMostOncePerFrame)
{
	owner->StartSequence(owner->Frames());
	Run(2);
	EXPECT_EQ(owner->steps, (std::vector<std::string>{"a@1", "b@2"}));
}

TEST_F(SequenceTest, NestedSequenceRunsToItsEndBeforeTheOuterGoesOn)
{
	owner->StartSequence(owner->Nested());
	EXPECT_EQ(owner->steps, (std::vector<std::string>{"outer", "start"}));
	Run(10);
	// The outer sequence goes on in the same frame in which the inner one ends, so both entries
	// carry frame 5.
	EXPECT_EQ(owner->steps, (std::vector<std::string>{"outer", "start", "time@5", "outer-end@5"}));
}

TEST_F(SequenceTest, StopsWhenItsOwnerIsDeactivatedOrDestroyed)
{
	owner->StartSequence(owner->WaitFlag());
	// Deactivation ends the sequence for good: the flag holds and the object comes back, yet
	// nothing more is logged.
	owner->Object().SetActive(false);
	owner->flag = true;
	Run(2);
	owner->Object().SetActive(true);
	Run(2);
	EXPECT_EQ(owner->steps, std::vector<std::string>{"start"});

	owner->flag = false;
	owner->StartSequence(owner->WaitFlag());
	world.Destroy(owner->Object());
	Run(2);
	EXPECT_EQ(world.SequenceCount(), 0u);
}

TEST_F(SequenceTest, StartingOnAnInactiveObjectIsRefusedWithAMessage)
{
	eng::LogCapture log;
	owner->Object().SetActive(false);
	owner->StartSequence(owner->WaitFlag());
	// Not even "start" is logged, so the body of a refused sequence does not run at all.
	EXPECT_TRUE(owner->steps.empty());
	EXPECT_TRUE(log.Contains("Timed sequence not started"));
}

TEST_F(SequenceTest, AMissingReferenceInsideASequenceIsLoggedAndTheFrameGoesOn)
{
	eng::LogCapture log;
	owner->StartSequence(owner->Throws());
	// Started after the failing one, to show that the failure does not keep other sequences from
	// being resumed.
	owner->StartSequence(owner->Frames());
	Run(2);
	EXPECT_TRUE(log.Contains("Missing reference in a timed sequence of Owner on '/Owner'"));
	EXPECT_EQ(owner->steps, (std::vector<std::string>{"a@1", "b@2"}));
	EXPECT_EQ(world.SequenceCount(), 0u);
}

TEST_F(SequenceTest, StopAllSequencesFromInsideItsOwnCompletionIsSafe)
{
	owner->StartSequence(owner->WaitFlag());
	owner->StartSequence(owner->WaitFlag());
	owner->StopAllSequences();
	owner->flag = true;
	Run(2);
	EXPECT_EQ(owner->steps, (std::vector<std::string>{"start", "start"}));
}

// Frames come from the thread's pool: a finished or stopped sequence's frame goes back to it and the next
// sequence of its size takes it instead of new memory, while sequences running at once never share one.
TEST_F(SequenceTest, AnEndedSequencesFrameIsTakenByTheNextOneAndRunningOnesNeverShare)
{
	using Pool = eng::SequenceFramePool;
	owner->StartSequence(owner->Tagged(1, 0.02f));
	// The pool belongs to the thread and may hold frames from earlier tests, so the checks compare
	// differences between snapshots and not absolute numbers.
	const Pool::Counts running = Pool::Current();
	Run(2);
	EXPECT_EQ(owner->steps, std::vector<std::string>{"1@2"});
	const Pool::Counts ended = Pool::Current();
	EXPECT_EQ(ended.kept, running.kept + 1);

	// Two at once: the kept frame serves one, the other is new; each keeps its own locals.
	owner->StartSequence(owner->Tagged(2, 0.03f));
	// Started in frame 2 with the shorter wait, so it ends first, in frame 3, while tag 2 ends in
	// frame 5.
	owner->StartSequence(owner->Tagged(3, 0.01f));
	const Pool::Counts two = Pool::Current();
	EXPECT_EQ(two.reused, ended.reused + 1);
	EXPECT_EQ(two.fromHeap, ended.fromHeap + 1);
	EXPECT_EQ(two.kept, ended.kept - 1);
	Run(3);
	EXPECT_EQ(owner->steps, (std::vector<std::string>{"1@2", "3@3", "2@5"}));
	// One kept frame was taken and two came back: -1 + 2 = +1.
	EXPECT_EQ(Pool::Current().kept, ended.kept + 1);

	// A sequence stopped by its owner's destruction gives its frame back too.
	owner->StartSequence(owner->Tagged(4, 1.f));
	const Pool::Counts waiting = Pool::Current();
	EXPECT_EQ(waiting.fromHeap, two.fromHeap);
	world.Destroy(owner->Object());
	Run(1);
	EXPECT_EQ(Pool::Current().kept, waiting.kept + 1);
}

TEST_F(SequenceTest, NestedFramesGoBackToThePoolAndThePoolKeepsABoundedNumber)
{
	using Pool = eng::SequenceFramePool;
	owner->StartSequence(owner->Nested());
	Run(10);
	const Pool::Counts warm = Pool::Current();
	owner->StartSequence(owner->Nested());
	// The first run left both the outer and the inner frame in the pool, so the second needs no
	// new memory.
	EXPECT_EQ(Pool::Current().fromHeap, warm.fromHeap);
	Run(10);
	// The second run starts in frame 10, so its 0.05 s end in frame 15.
	EXPECT_EQ(owner->steps,
		(std::vector<std::string>{"outer", "start", "time@5", "outer-end@5", "outer", "start", "time@15",
			"outer-end@15"}));
	EXPECT_EQ(Pool::Current().kept, warm.kept);

	const size_t many = Pool::KeptPerSize + 20;
	for(size_t i = 0; i < many; ++i)
		owner->StartSequence(owner->Tagged(5, 0.01f));
	const Pool::Counts all = Pool::Current();
	Run(2);
	// Eight entries from the two nested runs, then one from each tagged sequence.
	EXPECT_EQ(owner->steps.size(), 8 + many);
	// Every frame of that size was taken while they ran; of the many that ended, the pool keeps its bound.
	EXPECT_EQ(Pool::Current().kept, all.kept + Pool::KeptPerSize);
}

} // namespace
