/*
 * Records the lifecycle steps that components receive and compares them with the expected order.
 * Probes write their steps to a journal which the fixture points at its own log, while world calls
 * such as SetActive, Destroy, Instantiate and Step cause them. Spawners make a copy from inside
 * their load step, to test copying within copying. Other tests cover references after a destroy
 * and event calls whose target is missing.
 */
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Points at the running test's log and is null between tests, when probes write nothing.
std::vector<std::string> *journal = nullptr;
std::string nextTag; // the tag a new probe takes, so its creation step is already tagged

// Writes every lifecycle step it receives to the journal.
class Probe : public eng::Component {
	ENG_COMPONENT(Probe, eng::Component)
public:
	// Read while the probe is constructed, so nextTag must be set before the component is added.
	std::string tag = nextTag;
	eng::Ref<eng::SceneObject> other;
	void OnCreate() override { Note("create"); }
	void OnEnable() override { Note("enable"); }
	void OnFirstFrame() override { Note("first"); }
	void OnFrame() override { Note("frame"); }
	void OnDisable() override { Note("disable"); }
	void OnAppPause(bool paused) override { Note(paused ? "pause" : "resume"); }
	void OnAppQuit() override { Note("quit"); }
	void Poke() { Note("poke"); }

private:
	void Note(const char *what)
	{
		if(journal)
			journal->push_back(tag + ":" + what);
	}
};

void Probe::Describe(eng::TypeBuilder<Probe> &t)
{
	t.Field("tag", &Probe::tag);
	t.Field("other", &Probe::other);
	t.Operation("Poke", &Probe::Poke);
}
ENG_DEFINE_COMPONENT(Probe)

// In OnLoaded, a copy of `spawn` (when set) is made, under its own object; `loads` counts its OnLoaded calls.
class Spawner : public eng::Component {
	ENG_COMPONENT(Spawner, eng::Component)
public:
	eng::Ref<eng::SceneObject> spawn;
	eng::Ref<eng::SceneObject> other;
	eng::Ref<eng::SceneObject> made;
	int loads = 0;
	// Instantiating here runs inside the Instantiate that is loading this object. A spawner
	// without spawn set makes nothing, which ends the nesting at the bead.
	void OnLoaded() override
	{
		++loads;
		if(eng::SceneObject *t = spawn.Get())
			made = &GetWorld().Instantiate(*t);
	}
};

// The fields made and loads are not described, as OnLoaded fills them in.
void Spawner::Describe(eng::TypeBuilder<Spawner> &t)
{
	t.Field("spawn", &Spawner::spawn);
	t.Field("other", &Spawner::other);
}
ENG_DEFINE_COMPONENT(Spawner)

class LifecycleTest : public ::testing::Test {
protected:
	void SetUp() override { journal = &log; }
	// Runs before the world is destroyed with the fixture, so steps sent during that are not
	// recorded.
	void TearDown() override { journal = nullptr; }
	Probe &AddProbe(eng::SceneObject &o, const std::string &tag)
	{
		nextTag = tag;
		return *o.AddComponent<Probe>();
	}
	std::vector<std::string> log;
	eng::World world;
};

TEST_F(LifecycleTest, StepsRunInTheDocumentedOrder)
{
	eng::SceneObject &a = world.CreateObject("A");
	AddProbe(a, "a");
	eng::SceneObject &b = world.CreateObject("B");
	AddProbe(b, "b");
	world.Step(1 / 60.f);
	world.Step(1 / 60.f);
	world.SendAppPause(true);
	world.SendAppPause(false);
	world.SendAppQuit();
	// Create and enable come as each probe is added. The first step then runs both first-frame
	// calls before any frame call, and the second step has frame calls only.
	const std::vector<std::string> expected = {"a:create", "a:enable", "b:create", "b:enable", "a:first", "b:first",
		"a:frame", "b:frame", "a:frame", "b:frame", "a:pause", "b:pause", "a:resume", "b:resume", "a:quit", "b:quit"};
	EXPECT_EQ(log, expected);
}

TEST_F(LifecycleTest, InactiveObjectIsCreatedWhenFirstActivated)
{
	eng::SceneObject &parent = world.CreateObject("P");
	// The child stays active itself, but an inactive parent is enough to hold back even its
	// creation.
	parent.SetActive(false);
	eng::SceneObject &child = world.CreateObject("C", &parent);
	AddProbe(child, "c");
	world.Step(0.1f);
	EXPECT_TRUE(log.empty());
	parent.SetActive(true);
	world.Step(0.1f);
	parent.SetActive(false);
	world.Step(0.1f);
	// Disable comes from SetActive itself, and the last step adds nothing.
	const std::vector<std::string> expected = {"c:create", "c:enable", "c:first", "c:frame", "c:disable"};
	EXPECT_EQ(log, expected);
}

TEST_F(LifecycleTest, PooledObjectHiddenBeforeItsFirstFrameStartsWhenShown)
{
	eng::SceneObject &pool = world.CreateObject("Pool");
	eng::SceneObject &a = world.CreateObject("A", &pool);
	AddProbe(a, "a");
	eng::SceneObject &b = world.CreateObject("B", &pool);
	AddProbe(b, "b");
	// Both probes were created and enabled when added, but no step has run, so their first frame
	// is still owed. The five steps below must neither deliver nor forget it.
	a.SetActive(false);
	b.SetActive(false);
	for(int i = 0; i < 5; ++i)
		world.Step(0.1f);
	b.SetActive(true);
	world.Step(0.1f);
	a.SetActive(true);
	world.Step(0.1f);
	world.Destroy(b);
	world.Step(0.1f);
	// When b is shown it gets enable, first and frame. When a follows, its first-frame call comes
	// before the frame calls, which run a before b although b was shown earlier.
	const std::vector<std::string> expected = {"a:create", "a:enable", "b:create", "b:enable", "a:disable", "b:disable",
		"b:enable", "b:first", "b:frame", "a:enable", "a:first", "a:frame", "b:frame", "b:disable", "a:frame"};
	EXPECT_EQ(log, expected);
}

TEST_F(LifecycleTest, DestroyedObjectStopsAtOnceAndRefsReadNone)
{
	eng::SceneObject &a = world.CreateObject("A");
	Probe &p = AddProbe(a, "a");
	eng::Ref<Probe> ref(&p);
	eng::Ref<eng::SceneObject> objRef(&a);
	world.Step(0.1f);
	log.clear();
	// The destroy acts at once: the disable step is sent, references read as none and the root is
	// gone before another step runs.
	world.Destroy(a);
	EXPECT_FALSE(ref);
	EXPECT_FALSE(objRef);
	// Using a dead reference throws instead of reaching the destroyed probe.
	EXPECT_THROW(ref->Poke(), eng::MissingReference);
	EXPECT_EQ(world.Roots().size(), 0u);
	world.Step(0.1f);
	const std::vector<std::string> expected = {"a:disable"};
	EXPECT_EQ(log, expected);
}

TEST_F(LifecycleTest, CloneRemapsInnerReferencesAndKeepsOuterOnes)
{
	eng::SceneObject &outside = world.CreateObject("Outside");
	eng::SceneObject &tmpl = world.CreateObject("Tile");
	eng::SceneObject &inner = world.CreateObject("Inner", &tmpl);
	Probe &a = AddProbe(tmpl, "t");
	// This reference points inside the template and must lead to the clone's own child. The one
	// set on the inner probe points outside and must stay as it is.
	a.other = &inner;
	Probe &b = AddProbe(inner, "i");
	b.other = &outside;
	world.MakeTemplate(tmpl);
	// Drops the steps written while the template was being built.
	log.clear();

	eng::SceneObject &clone = world.Instantiate(tmpl);
	auto *ca = clone.GetComponent<Probe>();
	auto *cb = clone.FindChild("Inner")->GetComponent<Probe>();
	ASSERT_NE(ca, nullptr);
	ASSERT_NE(cb, nullptr);
	EXPECT_EQ(ca->other.Get(), clone.FindChild("Inner"));
	EXPECT_EQ(cb->other.Get(), &outside);
	// By now nextTag is "i", so reading "t" shows that the tag was copied from the template. The
	// journal below shows it was in place before the create step.
	EXPECT_EQ(ca->tag, "t");
	// The template itself never takes part.
	world.Step(0.1f);
	const std::vector<std::string> expected = {"t:create", "t:enable", "i:create", "i:enable", "t:first", "i:first",
		"t:frame", "i:frame"};
	EXPECT_EQ(log, expected);
}

TEST_F(LifecycleTest, CopyMadeWhileCopyingRemapsItsOwnReferencesAndTheOuterCopyGoesOn)
{
	// The inner template: an object pointing at its child, and three more children that take part.
	eng::SceneObject &bead = world.CreateObject("Bead");
	eng::SceneObject &hole = world.CreateObject("Hole", &bead);
	bead.AddComponent<Spawner>()->other = &hole;
	for(const char *name : {"Rim", "Shine", "Dot"})
		world.CreateObject(name, &bead).AddComponent<Spawner>();
	world.MakeTemplate(bead);
	// The outer one: its root makes a bead while it is being copied; two children point at each other after it.
	eng::SceneObject &tile = world.CreateObject("Tile");
	eng::SceneObject &left = world.CreateObject("Left", &tile);
	eng::SceneObject &right = world.CreateObject("Right", &tile);
	tile.AddComponent<Spawner>()->spawn = &bead;
	left.AddComponent<Spawner>()->other = &right;
	right.AddComponent<Spawner>()->other = &left;
	world.MakeTemplate(tile);

	// Gathers the load counts of the spawners found under a root. Names that are absent and
	// objects without a spawner are skipped, so the length of the result also shows how many
	// spawners were found.
	const auto loadedOnce = [](eng::SceneObject &root) {
		std::vector<int> loads;
		for(eng::SceneObject *o : {&root, root.FindChild("Left"), root.FindChild("Right"), root.FindChild("Hole"),
				root.FindChild("Rim"), root.FindChild("Shine"), root.FindChild("Dot")})
			if(Spawner *s = o ? o->GetComponent<Spawner>() : nullptr)
				loads.push_back(s->loads);
		return loads;
	};
	// The second round shows that the first left nothing behind that disturbs a later copy.
	for(int round = 0; round < 2; ++round)
	{
		eng::SceneObject &copy = world.Instantiate(tile);
		// Three spawners, on the root, Left and Right, each loaded exactly once.
		EXPECT_EQ(loadedOnce(copy), std::vector<int>(3, 1)) << "round " << round;
		eng::SceneObject *cl = copy.FindChild("Left"), *cr = copy.FindChild("Right");
		ASSERT_TRUE(cl && cr);
		EXPECT_EQ(cl->GetComponent<Spawner>()->other.Get(), cr) << "round " << round;
		EXPECT_EQ(cr->GetComponent<Spawner>()->other.Get(), cl) << "round " << round;
		eng::SceneObject *made = copy.GetComponent<Spawner>()->made.Get();
		ASSERT_NE(made, nullptr);
		EXPECT_NE(made, &bead);
		// Four here: the bead itself, Rim, Shine and Dot. Hole has no spawner.
		EXPECT_EQ(loadedOnce(*made), std::vector<int>(4, 1)) << "round " << round;
		EXPECT_EQ(made->GetComponent<Spawner>()->other.Get(), made->FindChild("Hole")) << "round " << round;
	}
}

TEST_F(LifecycleTest, ExceptionInAStepIsLoggedAndTheFrameGoesOn)
{
	// The capture has to exist before the event is invoked, or the message would not be in it.
	eng::LogCapture capture;
	eng::SceneObject &a = world.CreateObject("A");
	Probe &p = AddProbe(a, "a");
	eng::ContentEvent event;
	event.calls.push_back({p.Id(), "Poke", nullptr});
	// An empty id stands for a missing target. The call must end in a log message and let Invoke
	// return, with the live probe poked once.
	event.calls.push_back({eng::ObjectId{}, "Poke", nullptr});
	event.Invoke();
	EXPECT_EQ(std::count(log.begin(), log.end(), "a:poke"), 1);
	EXPECT_TRUE(capture.Contains("target of Poke is missing"));
}

} // namespace
