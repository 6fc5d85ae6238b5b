#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A component that only owns sequences.
class Owner : public eng::Component {
	ENG_COMPONENT(Owner, eng::Component)
public:
	std::vector<std::string> steps;
	bool flag = false;

	eng::Sequence WaitFlag()
	{
		steps.push_back("start");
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
		co_await WaitTime(0.05f);
		steps.push_back("outer-end@" + std::to_string(GetWorld().FrameCount()));
	}
	eng::Sequence Throws()
	{
		co_await eng::NextFrame{};
		eng::Ref<eng::SceneObject> none;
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
	const Case cases[] = {{0.05f, 1.f, "time@5"}, {0.05f, 0.5f, "time@10"}, {0.f, 1.f, "time@1"},
		{0.011f, 1.f, "time@2"}};
	for(const Case &c : cases)
	{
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
	EXPECT_EQ(owner->steps, (std::vector<std::string>{"outer", "start", "time@5", "outer-end@5"}));
}

TEST_F(SequenceTest, StopsWhenItsOwnerIsDeactivatedOrDestroyed)
{
	owner->StartSequence(owner->WaitFlag());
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
	EXPECT_TRUE(owner->steps.empty());
	EXPECT_TRUE(log.Contains("Timed sequence not started"));
}

TEST_F(SequenceTest, AMissingReferenceInsideASequenceIsLoggedAndTheFrameGoesOn)
{
	eng::LogCapture log;
	owner->StartSequence(owner->Throws());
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

} // namespace
