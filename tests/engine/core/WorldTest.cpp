// The world's bookkeeping of objects: active flags kept along the hierarchy,
// the frame's step list, and copies destroyed for reuse.
#include "engine/core/World.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// Components are created by the world and get no link to the fixture, so they reach its log
// through this pointer. While it is null nothing is written.
std::vector<std::string> *journal = nullptr;

// Writes its lifecycle steps to the journal; `count` is content, `frames` its own count of OnFrame.
class Counter : public eng::Component {
	ENG_COMPONENT(Counter, eng::Component)
public:
	int count = 0;
	eng::Ref<eng::SceneObject> other;
	// Left out of Describe, so a copy does not take it over and starts again at 0.
	int frames = 0;
	void OnCreate() override { Note("create"); }
	void OnEnable() override { Note("enable"); }
	void OnFirstFrame() override { Note("first"); }
	void OnFrame() override
	{
		++frames;
		Note("frame");
	}
	void OnDisable() override { Note("disable"); }

private:
	void Note(const char *what)
	{
		// An entry is the object's name and the step, such as "Tile:create", so the order across
		// several objects can be compared as one list.
		if(journal)
			journal->push_back(Object().Name() + ":" + what);
	}
};

void Counter::Describe(eng::TypeBuilder<Counter> &t)
{
	// Described fields are what a copy takes from its original, and a described reference can be
	// redirected to the copy's own objects.
	t.Field("count", &Counter::count);
	t.Field("other", &Counter::other);
}
ENG_DEFINE_COMPONENT(Counter)

// Keeps Counter's OnFrame without defining its own.
class QuietCounter : public Counter {
	// Shows that a frame step inherited from a base class is still found and called.
	ENG_COMPONENT(QuietCounter, Counter)
};
void QuietCounter::Describe(eng::TypeBuilder<QuietCounter> &) {}
ENG_DEFINE_COMPONENT(QuietCounter)

// Has no OnFrame at all.
class Marker : public eng::Component {
	ENG_COMPONENT(Marker, eng::Component)
public:
	int value = 0;
};
void Marker::Describe(eng::TypeBuilder<Marker> &t)
{
	t.Field("value", &Marker::value);
}
ENG_DEFINE_COMPONENT(Marker)

class WorldTest : public ::testing::Test {
protected:
	void SetUp() override { journal = &log; }
	// The log is destroyed before the world, as members go in reverse order. Clearing the pointer
	// first keeps a step that runs while the world is torn down from writing to a dead vector.
	void TearDown() override { journal = nullptr; }
	eng::World world;
	std::vector<std::string> log;
};

TEST_F(WorldTest, ActiveInHierarchyFollowsOwnFlagsParentsAndMoves)
{
	eng::SceneObject &a = world.CreateObject("A");
	eng::SceneObject &b = world.CreateObject("B", &a);
	eng::SceneObject &c = world.CreateObject("C", &b);
	eng::SceneObject &other = world.CreateObject("Other");
	// The rows build on each other: each change applies to the state the previous row left, so
	// their order matters. The three flags are the expected results for A, B and C.
	struct Step {
		const char *what;
		std::function<void()> change;
		bool a, b, c;
	};
	const std::vector<Step> steps = {
		{"all active", [] {}, true, true, true},
		{"A off", [&] { a.SetActive(false); }, false, false, false},
		{"C off under an inactive A", [&] { c.SetActive(false); }, false, false, false},
		{"A on, C still off", [&] { a.SetActive(true); }, true, true, false},
		{"C on", [&] { c.SetActive(true); }, true, true, true},
		{"Other off, B moved under it",
			[&] {
				// Only B and the C below it follow the new parent; A keeps its state because it
				// has lost B as a child.
				other.SetActive(false);
				b.SetParent(&other);
			},
			true, false, false},
		{"Other on", [&] { other.SetActive(true); }, true, true, true},
		{"B back to the top level, Other off",
			[&] {
				// B leaves first, so switching Other off no longer reaches it.
				b.SetParent(nullptr);
				other.SetActive(false);
			},
			true, true, true},
		{"B destroyed", [&] { world.Destroy(b); }, true, false, false},
	};
	for(const Step &s : steps)
	{
		// B and C can still be read after the last row because no step runs that would release the
		// destroyed objects.
		s.change();
		EXPECT_EQ(a.ActiveInHierarchy(), s.a) << s.what;
		EXPECT_EQ(b.ActiveInHierarchy(), s.b) << s.what;
		EXPECT_EQ(c.ActiveInHierarchy(), s.c) << s.what;
	}
}

TEST_F(WorldTest, ACopyTakesTheActiveFlagsOfItsNewParent)
{
	eng::SceneObject &hidden = world.CreateObject("Hidden");
	hidden.SetActive(false);
	eng::SceneObject &tmpl = world.CreateObject("T");
	world.CreateObject("Inner", &tmpl).AddComponent<Counter>();
	// This flag is the object's own, unlike the inactivity that Hidden passes down, so it has to
	// survive every later change of parent.
	world.CreateObject("Off", &tmpl).SetActive(false);
	world.MakeTemplate(tmpl);
	eng::SceneObject &copy = world.Instantiate(tmpl, &hidden);
	EXPECT_FALSE(copy.ActiveInHierarchy());
	EXPECT_FALSE(copy.FindChild("Inner")->ActiveInHierarchy());
	EXPECT_FALSE(copy.FindChild("Inner")->GetComponent<Counter>()->IsActiveAndEnabled());
	// Nothing in the copy is touched: switching on the parent alone must reach the grandchild's
	// component.
	hidden.SetActive(true);
	EXPECT_TRUE(copy.FindChild("Inner")->GetComponent<Counter>()->IsActiveAndEnabled());
	EXPECT_FALSE(copy.FindChild("Off")->ActiveInHierarchy()) << "its own flag came from the original";
	eng::SceneObject &top = world.Instantiate(tmpl);
	EXPECT_TRUE(top.FindChild("Inner")->ActiveInHierarchy());
	EXPECT_FALSE(top.FindChild("Off")->ActiveInHierarchy());
	// A child of the template can be copied by itself; with no parent at all, its own flag keeps
	// it inactive.
	EXPECT_FALSE(world.Instantiate(*tmpl.FindChild("Off")).ActiveInHierarchy());
}

TEST_F(WorldTest, OnlyTypesWithAFrameStepLeaveOutNoneThatHaveOne)
{
	// The flag must follow the inheritance chain: a type wrongly marked as having no frame step
	// would never get OnFrame.
	EXPECT_TRUE(Counter::StaticTypeInfo().hasOnFrame);
	EXPECT_TRUE(QuietCounter::StaticTypeInfo().hasOnFrame);
	EXPECT_FALSE(Marker::StaticTypeInfo().hasOnFrame);
	eng::SceneObject &o = world.CreateObject("O");
	o.AddComponent<Marker>();
	QuietCounter &q = *o.AddComponent<QuietCounter>();
	world.Step(1.f / 60.f);
	world.Step(1.f / 60.f);
	EXPECT_EQ(q.frames, 2);
}

TEST_F(WorldTest, ACopyDestroyedForReuseIsFilledInAgainAsANewCopy)
{
	eng::SceneObject &outside = world.CreateObject("Outside");
	eng::SceneObject &tmpl = world.CreateObject("Tile");
	eng::SceneObject &inner = world.CreateObject("Inner", &tmpl);
	tmpl.SetLocalPosition({1.f, 2.f, 3.f});
	Counter &tc = *tmpl.AddComponent<Counter>();
	tc.count = 7;
	tc.other = &inner;
	// The two references differ on purpose. The outer one points inside the template and must lead
	// to the copy's own Inner; this one points outside and must keep naming the same object.
	inner.AddComponent<Counter>()->other = &outside;
	world.MakeTemplate(tmpl);

	// Placed under a parent so that the test can see the copy leave its child list when destroyed.
	eng::SceneObject &first = world.Instantiate(tmpl, &outside);
	Counter &fc = *first.GetComponent<Counter>();
	world.Step(1.f / 60.f);
	// Its life changes what it holds.
	fc.count = 99;
	first.SetName("Used");
	first.SetLocalPosition({9.f, 9.f, 9.f});
	first.FindChild("Inner")->SetActive(false);
	// Taken during the first life. They must stay none even when the same addresses hold a living
	// object again.
	const eng::Ref<eng::SceneObject> oldObject(&first);
	const eng::Ref<Counter> oldCounter(&fc);

	world.DestroyForReuse(first);
	EXPECT_FALSE(oldObject) << "a reference reads none at once, as after Destroy";
	EXPECT_FALSE(oldCounter);
	EXPECT_TRUE(outside.Children().empty());
	// Ends the frame, after which the destroyed copy may be filled in again.
	world.Step(1.f / 60.f);

	// From here the log holds the second life only.
	log.clear();
	eng::SceneObject &again = world.Instantiate(tmpl);
	EXPECT_EQ(&again, &first) << "the kept memory is used";
	EXPECT_FALSE(oldObject) << "old references stay none";
	EXPECT_FALSE(oldCounter);
	EXPECT_EQ(again.Name(), "Tile");
	EXPECT_EQ(again.LocalPosition(), glm::vec3(1.f, 2.f, 3.f));
	EXPECT_EQ(again.Parent(), nullptr);
	ASSERT_NE(again.FindChild("Inner"), nullptr);
	EXPECT_TRUE(again.FindChild("Inner")->ActiveSelf());
	EXPECT_TRUE(again.FindChild("Inner")->ActiveInHierarchy());
	Counter &ac = *again.GetComponent<Counter>();
	EXPECT_EQ(ac.count, 7);
	EXPECT_EQ(ac.frames, 0) << "nothing of the earlier life stays";
	EXPECT_EQ(ac.other.Get(), again.FindChild("Inner"));
	EXPECT_EQ(again.FindChild("Inner")->GetComponent<Counter>()->other.Get(), &outside);
	world.Step(1.f / 60.f);
	// Each object is created and enabled before the next one; the first-frame steps of both
	// follow, and then their frame steps.
	const std::vector<std::string> expected = {"Tile:create", "Tile:enable", "Inner:create", "Inner:enable",
		"Tile:first", "Inner:first", "Tile:frame", "Inner:frame"};
	EXPECT_EQ(log, expected);
	// Found after every object made before it, as a new copy is.
	eng::SceneObject &later = world.CreateObject("Later");
	later.AddComponent<Counter>();
	world.Instantiate(tmpl);
	const std::vector<Counter *> found = world.FindComponents<Counter>();
	// Two Counters from the reused copy, one on Later and two from the newest copy; the template's
	// own two are not found. Index 2 being Later shows that reused memory does not keep its old
	// place.
	ASSERT_EQ(found.size(), 5u);
	EXPECT_EQ(found[0], &ac);
	EXPECT_EQ(found[2], later.GetComponent<Counter>());
}

TEST_F(WorldTest, AKeptCopyWaitsForTheEndOfTheFrameAndForAnUnchangedOriginal)
{
	eng::SceneObject &tmpl = world.CreateObject("Tile");
	tmpl.AddComponent<Counter>();
	world.MakeTemplate(tmpl);
	eng::SceneObject &first = world.Instantiate(tmpl);
	world.DestroyForReuse(first);
	eng::SceneObject &sameFrame = world.Instantiate(tmpl);
	EXPECT_NE(&sameFrame, &first) << "its memory may still be read until the frame ends";
	world.Step(1.f / 60.f);
	world.DestroyForReuse(sameFrame);
	world.Step(1.f / 60.f);
	// Changes the template while destroyed copies are being kept, so these no longer have the
	// components a new copy needs.
	tmpl.AddComponent<Marker>();
	eng::SceneObject &changed = world.Instantiate(tmpl);
	EXPECT_NE(&changed, &sameFrame) << "a copy of another shape is not filled in";
	EXPECT_NE(changed.GetComponent<Marker>(), nullptr);

	// A plain object is destroyed as by Destroy.
	eng::SceneObject &plain = world.CreateObject("Plain");
	world.DestroyForReuse(plain);
	EXPECT_TRUE(plain.IsDestroyed());
	world.Step(1.f / 60.f);
	EXPECT_EQ(world.Find("Plain"), nullptr);
}

TEST_F(WorldTest, CopiesKeptAheadNeverTakePartAndAreUsedFromTheNextFrameOn)
{
	eng::SceneObject &tmpl = world.CreateObject("Tile");
	tmpl.AddComponent<Counter>()->count = 3;
	world.MakeTemplate(tmpl);
	// Drops what making the original wrote, so that the next check sees only the effect of keeping
	// copies.
	log.clear();
	const std::vector<eng::SceneObject *> rootsBefore = world.Roots();
	// The number is the total to hold, not how many to add.
	world.KeepCopiesForReuse(tmpl, 2);
	world.KeepCopiesForReuse(tmpl, 2); // already two: none more
	EXPECT_TRUE(log.empty()) << "no lifecycle step runs on a kept copy";
	EXPECT_EQ(world.Roots(), rootsBefore);
	EXPECT_TRUE(world.FindComponents<Counter>(true).empty());
	world.Step(1.f / 60.f);

	std::vector<eng::SceneObject *> made;
	// One more than was kept, so that filled-in and newly made copies run side by side and must
	// log the same steps.
	for(int i = 0; i < 3; ++i)
		made.push_back(&world.Instantiate(tmpl));
	EXPECT_EQ(made[0]->GetComponent<Counter>()->count, 3);
	world.Step(1.f / 60.f);
	const std::vector<std::string> expected = {"Tile:create", "Tile:enable", "Tile:create", "Tile:enable",
		"Tile:create", "Tile:enable", "Tile:first", "Tile:first", "Tile:first", "Tile:frame", "Tile:frame",
		"Tile:frame"};
	EXPECT_EQ(log, expected);
	// Two came from the kept ones, the third is new: destroying them all for reuse keeps three.
	for(eng::SceneObject *o : made)
		world.DestroyForReuse(*o);
	world.Step(1.f / 60.f);
	std::vector<eng::SceneObject *> again;
	for(int i = 0; i < 3; ++i)
		again.push_back(&world.Instantiate(tmpl));
	// The order in which kept copies are handed out is left open; sorted, the lists are equal only
	// if the same three addresses came back.
	std::sort(made.begin(), made.end());
	std::sort(again.begin(), again.end());
	EXPECT_EQ(again, made);
}

} // namespace
