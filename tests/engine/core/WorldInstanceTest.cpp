// The one object of a kind a world publishes: found through its own world
// only, replaced by a later one, none once destroyed, gone with its world.
#include "engine/core/WorldInstance.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// An interface a published component implements.
class Named {
public:
	virtual ~Named() = default;
	virtual int Number() const = 0;
};

// Published under two types, its own class and the interface; each type has a slot of its own in a
// world.
class Controller : public eng::Component, public Named {
	ENG_COMPONENT(Controller, eng::Component)
public:
	int number = 0;
	int Number() const override { return number; }
};
void Controller::Describe(eng::TypeBuilder<Controller> &) {}
ENG_DEFINE_COMPONENT(Controller)

Controller &Make(eng::World &world, int number)
{
	// Makes the component without publishing it; a test must call Set itself before Find can
	// return it.
	Controller &c = *world.CreateObject("Controller").AddComponent<Controller>();
	c.number = number;
	return c;
}

TEST(WorldInstance, EachWorldFindsOnlyWhatItsOwnObjectsPublished)
{
	eng::World a, b;
	EXPECT_EQ(eng::WorldInstance<Controller>::Find(a), nullptr);
	Controller &first = Make(a, 1);
	// Set is given no world: the component's own object decides whose slot is filled.
	eng::WorldInstance<Controller>::Set(first);
	eng::WorldInstance<Named>::Set(first);
	EXPECT_EQ(eng::WorldInstance<Controller>::Find(a), &first);
	EXPECT_EQ(eng::WorldInstance<Controller>::Find(b), nullptr) << "a world sees another's controller";

	Controller &second = Make(b, 2);
	eng::WorldInstance<Controller>::Set(second);
	eng::WorldInstance<Named>::Set(second);
	EXPECT_EQ(eng::WorldInstance<Controller>::Find(a), &first) << "publishing in one world replaced another's";
	EXPECT_EQ(eng::WorldInstance<Controller>::Find(b), &second);
	ASSERT_NE(eng::WorldInstance<Named>::Find(a), nullptr);
	// Read through the interface, so the number shows which world's controller the slot leads to.
	EXPECT_EQ(eng::WorldInstance<Named>::Find(a)->Number(), 1);
	EXPECT_EQ(eng::WorldInstance<Named>::Find(b)->Number(), 2);
}

TEST(WorldInstance, ALaterObjectReplacesTheFirstAndADestroyedOneReadsNone)
{
	eng::World world;
	Controller &first = Make(world, 1);
	eng::WorldInstance<Named>::Set(first);
	Controller &later = Make(world, 2);
	eng::WorldInstance<Named>::Set(later);
	EXPECT_EQ(eng::WorldInstance<Named>::Find(world)->Number(), 2);
	// The first controller is still alive here, but being replaced took it out of the slot for
	// good, until it is set again.
	world.Destroy(later.Object());
	EXPECT_EQ(eng::WorldInstance<Named>::Find(world), nullptr) << "the slot does not fall back to the first";
	// Checks the slot once more after the destroyed object is released, when a plain pointer would
	// dangle.
	world.FreeDestroyed();
	EXPECT_EQ(eng::WorldInstance<Named>::Find(world), nullptr);
	// Where there must be one, none throws as a null reference does, for the world to log.
	EXPECT_THROW(eng::WorldInstance<Named>::Get(world), eng::MissingReference);
	eng::WorldInstance<Named>::Set(first);
	EXPECT_EQ(eng::WorldInstance<Named>::Get(world).Number(), 1);
}

TEST(WorldInstance, DestroyingOneWorldLeavesTheOthersObjectInPlace)
{
	// Held by pointer so that it can end before the world declared after it.
	auto gone = std::make_unique<eng::World>();
	eng::World kept;
	Controller &keptController = Make(kept, 7);
	eng::WorldInstance<Controller>::Set(keptController);
	// Published last, so a slot shared between worlds would already have lost the kept controller,
	// and the reset would then leave it empty.
	eng::WorldInstance<Controller>::Set(Make(*gone, 8));
	gone.reset();
	ASSERT_EQ(eng::WorldInstance<Controller>::Find(kept), &keptController);
	EXPECT_EQ(eng::WorldInstance<Controller>::Find(kept)->number, 7);
}

} // namespace
