#include "engine/physics/PhysicsFixture.h"

#include "engine/core/Log.h"
#include "engine/physics/Collision.h"
#include "engine/physics/CollisionListener.h"
#include "engine/physics/Rigidbody.h"

#include <cmath>
#include <functional>

namespace {

using physics_test::Near;

// Records every collision report it hears, with the step it came in.
class ContactProbe : public eng::Component, public eng::CollisionListener {
	ENG_COMPONENT(ContactProbe, eng::Component)
public:
	struct Heard {
		bool begin;
		uint64_t step;
		eng::Collision collision;
	};
	std::vector<Heard> heard;
	std::function<void(const eng::Collision &)> onBegin;

	void OnCollisionBegin(const eng::Collision &c) override
	{
		heard.push_back({true, Step(), c});
		if(onBegin)
			onBegin(c);
	}
	void OnCollisionContinue(const eng::Collision &c) override { heard.push_back({false, Step(), c}); }
	int Begins() const
	{
		return static_cast<int>(std::count_if(heard.begin(), heard.end(), [](const Heard &h) { return h.begin; }));
	}

private:
	uint64_t Step() const { return GetWorld().System<eng::PhysicsSystem>().StepCount(); }
};

void ContactProbe::Describe(eng::TypeBuilder<ContactProbe> &) {}
ENG_DEFINE_COMPONENT(ContactProbe)

class RigidbodyTest : public physics_test::PhysicsFixture {
protected:
	void Run(int frames, float dt = 1 / 60.f)
	{
		for(int i = 0; i < frames; ++i)
			world.Step(dt);
	}
	// A 10 × 1 × 10 floor whose top lies at y = 0.
	eng::BoxCollider &Floor() { return Box("Floor", {0, -0.5f, 0}, {10, 1, 10}); }
	eng::Rigidbody &Body(eng::Collider &collider) { return *collider.Object().AddComponent<eng::Rigidbody>(); }
};

struct FallCase {
	const char *name;
	bool sphere;
	float restingHeight; // of the object's centre
	friend void PrintTo(const FallCase &c, std::ostream *os) { *os << c.name; }
};

class FallingBodyTest : public RigidbodyTest, public ::testing::WithParamInterface<FallCase> {};

TEST_P(FallingBodyTest, LandsOnAStaticBoxWithOneBeginThenContinuesWithUpwardNormals)
{
	eng::BoxCollider &floor = Floor();
	auto *floorProbe = floor.Object().AddComponent<ContactProbe>();
	eng::Collider *shape = nullptr;
	if(GetParam().sphere)
		shape = &Sphere("Body", {0, 2, 0}, 0.5f);
	else
		shape = &Box("Body", {0, 2, 0});
	eng::Rigidbody &body = Body(*shape);
	auto *probe = shape->Object().AddComponent<ContactProbe>();

	Run(90); // 1.5 s: it falls 1.5 units in about 0.55 s, then rests
	ASSERT_FALSE(probe->heard.empty());
	EXPECT_EQ(probe->Begins(), 1);
	ASSERT_TRUE(probe->heard.front().begin);
	const uint64_t beginStep = probe->heard.front().step;
	EXPECT_NEAR(static_cast<double>(beginStep), 0.553 * 60, 3); // sqrt(2 × 1.5 / 9.81) s
	// Every later step continues the touch.
	for(size_t i = 1; i < probe->heard.size(); ++i)
	{
		EXPECT_FALSE(probe->heard[i].begin);
		EXPECT_EQ(probe->heard[i].step, beginStep + i);
	}
	EXPECT_GT(probe->heard.size(), 20u);

	for(const auto &h : probe->heard)
	{
		EXPECT_EQ(h.collision.collider.Get(), &floor);
		EXPECT_FALSE(h.collision.rigidbody); // the floor has no body
		EXPECT_EQ(h.collision.thisCollider.Get(), shape);
		ASSERT_FALSE(h.collision.contacts.empty());
		for(const eng::ContactPoint &p : h.collision.contacts)
		{
			EXPECT_TRUE(Near(p.normal, {0, 1, 0}, 1e-3f));
			EXPECT_NEAR(p.point.y, 0.f, 0.02f); // on the floor's surface
			EXPECT_LE(p.separation, eng::PhysicsSystem::ContactTolerance);
		}
	}
	// The impact's closing speed, seen from the body: the floor comes up at it.
	const glm::vec3 impact = probe->heard.front().collision.relativeVelocity;
	EXPECT_NEAR(impact.y, std::sqrt(2 * 9.81f * 1.5f), 0.4f);

	// The floor hears the same touches, with the normals turned towards itself.
	ASSERT_EQ(floorProbe->heard.size(), probe->heard.size());
	EXPECT_EQ(floorProbe->Begins(), 1);
	for(const auto &h : floorProbe->heard)
	{
		EXPECT_EQ(h.collision.collider.Get(), shape);
		EXPECT_EQ(h.collision.rigidbody.Get(), &body);
		for(const eng::ContactPoint &p : h.collision.contacts)
			EXPECT_TRUE(Near(p.normal, {0, -1, 0}, 1e-3f));
	}
	EXPECT_NEAR(floorProbe->heard.front().collision.relativeVelocity.y, -impact.y, 1e-4f);

	// At rest on the floor, and the object shows it.
	EXPECT_NEAR(shape->Object().Position().y, GetParam().restingHeight, 0.02f);
	EXPECT_TRUE(Near(body.velocity, glm::vec3(0.f), 0.05f));
}

INSTANTIATE_TEST_SUITE_P(Shapes, FallingBodyTest,
	::testing::Values(FallCase{"Sphere", true, 0.5f}, FallCase{"Box", false, 0.5f}),
	[](const ::testing::TestParamInfo<FallCase> &info) { return std::string(info.param.name); });

TEST_F(RigidbodyTest, ABodyAtRestSleepsAndLeavesItsObjectAlone)
{
	Floor();
	eng::SphereCollider &ball = Sphere("Ball", {0, 0.6f, 0}, 0.5f);
	eng::Rigidbody &body = Body(ball);
	auto *probe = ball.Object().AddComponent<ContactProbe>();
	Run(60 * 4); // Bullet puts a body to sleep after two seconds at rest
	ASSERT_TRUE(body.IsSleeping());
	ball.Object().ClearHasChanged();
	const size_t heard = probe->heard.size();
	const glm::vec3 position = ball.Object().Position();
	Run(30);
	EXPECT_FALSE(ball.Object().HasChanged()); // so a painted object is not rendered again
	EXPECT_EQ(ball.Object().Position(), position);
	EXPECT_EQ(probe->heard.size(), heard); // a sleeping pair's touch is not reported again

	// Woken by code while still touching: the touch continues, it does not begin again.
	body.velocity = {0.5f, 0, 0};
	Run(5);
	EXPECT_FALSE(body.IsSleeping());
	EXPECT_GT(probe->heard.size(), heard);
	EXPECT_EQ(probe->Begins(), 1);
}

TEST_F(RigidbodyTest, APairThatPartsAndTouchesAgainBeginsAgain)
{
	Floor();
	eng::SphereCollider &ball = Sphere("Ball", {0, 1, 0}, 0.5f);
	eng::Rigidbody &body = Body(ball);
	auto *probe = ball.Object().AddComponent<ContactProbe>();
	Run(60);
	ASSERT_EQ(probe->Begins(), 1);
	body.velocity = {0, 6, 0}; // thrown up by code
	Run(120);
	EXPECT_EQ(probe->Begins(), 2);
}

struct StepCase {
	float dt, timeScale;
	int frames;
	uint64_t steps;
};

TEST_F(RigidbodyTest, StepsAreFixedSixtiethsOfScaledGameTime)
{
	const StepCase cases[] = {
		{1 / 60.f, 1, 60, 60},                                 // one step a frame
		{1 / 30.f, 1, 30, 60},                                 // two a frame
		{1 / 120.f, 1, 120, 60},                               // one every other frame
		{1 / 60.f, 0.5f, 60, 30},                              // slowed game time
		{1 / 60.f, 0, 60, 0},                                  // paused game time
		{1.f, 1, 2, 2 * eng::PhysicsSystem::MaxStepsPerFrame}, // a long frame drops the rest
	};
	for(const StepCase &c : cases)
	{
		SCOPED_TRACE(::testing::Message() << "dt " << c.dt << ", scale " << c.timeScale);
		eng::World fresh;
		fresh.SetTimeScale(c.timeScale);
		eng::PhysicsSystem &physics = fresh.System<eng::PhysicsSystem>();
		for(int i = 0; i < c.frames; ++i)
			fresh.Step(c.dt);
		EXPECT_EQ(physics.StepCount(), c.steps);
	}
}

TEST_F(RigidbodyTest, VelocitySetByCodeMovesTheBodyAndDragSlowsIt)
{
	struct Case {
		float drag;
		float speedAfterOneSecond;
	} cases[] = {
		{0.f, 5.f},
		{1.f, 5.f * std::pow(1 + 1 / 60.f, -60.f)},
		{4.f, 5.f * std::pow(1 + 4 / 60.f, -60.f)},
	};
	for(const Case &c : cases)
	{
		SCOPED_TRACE(c.drag);
		eng::World fresh;
		eng::SceneObject &o = fresh.CreateObject("Puck");
		o.AddComponent<eng::SphereCollider>();
		auto *body = o.AddComponent<eng::Rigidbody>();
		body->useGravity = false;
		body->drag = c.drag;
		body->velocity = {5, 0, 0};
		for(int i = 0; i < 60; ++i)
			fresh.Step(1 / 60.f);
		EXPECT_NEAR(body->velocity.x, c.speedAfterOneSecond, 0.01f);
		EXPECT_NEAR(o.Position().y, 0.f, 1e-5f);
		if(c.drag == 0)
		{
			EXPECT_NEAR(o.Position().x, 5.f, 0.01f);
		}
	}
}

TEST_F(RigidbodyTest, ABodyMovedByCodeGoesOnFromItsNewPlace)
{
	eng::SphereCollider &ball = Sphere("Ball", {0, 0, 0}, 0.5f);
	eng::Rigidbody &body = Body(ball);
	body.useGravity = false;
	body.velocity = {1, 0, 0};
	Run(30);
	EXPECT_NEAR(ball.Object().Position().x, 0.5f, 0.01f);
	ball.Object().SetPosition({10, 3, 0});
	Run(30);
	EXPECT_TRUE(Near(ball.Object().Position(), {10.5f, 3, 0}, 0.01f));
	// And ray casts find it where the simulation put it.
	auto hit = Physics().Raycast({10.5f, 10, 0}, {0, -1, 0});
	ASSERT_TRUE(hit);
	EXPECT_EQ(hit->collider.Get(), &ball);
	EXPECT_NEAR(hit->point.y, 3.5f, 0.01f);
}

TEST_F(RigidbodyTest, KinematicBodiesFollowTheirObjectAndPushDynamicOnes)
{
	// A kinematic paddle slides under a resting ball and lifts it.
	eng::BoxCollider &paddle = Box("Paddle", {0, -0.5f, 0}, {4, 1, 4});
	eng::Rigidbody &paddleBody = Body(paddle);
	paddleBody.isKinematic = true;
	eng::SphereCollider &ball = Sphere("Ball", {0, 0.5f, 0}, 0.5f);
	Body(ball);
	Run(30);
	EXPECT_NEAR(paddle.Object().Position().y, -0.5f, 1e-6f); // gravity leaves it alone
	EXPECT_NEAR(ball.Object().Position().y, 0.5f, 0.02f);
	for(int i = 0; i < 60; ++i)
	{
		paddle.Object().SetPosition({0, -0.5f + i / 60.f, 0}); // up 1 unit in a second
		world.Step(1 / 60.f);
	}
	EXPECT_NEAR(ball.Object().Position().y, 1.5f, 0.1f);
}

TEST_F(RigidbodyTest, DisablingTheBodyLeavesAStaticColliderBehind)
{
	Floor();
	eng::SphereCollider &ball = Sphere("Ball", {0, 3, 0}, 0.5f);
	eng::Rigidbody &body = Body(ball);
	Run(10);
	const float y = ball.Object().Position().y;
	ASSERT_LT(y, 3.f);
	body.SetEnabled(false);
	EXPECT_EQ(body.MovedCollider(), nullptr);
	Run(10);
	EXPECT_EQ(ball.Object().Position().y, y);
	auto hit = Physics().Raycast({0, 10, 0}, {0, -1, 0});
	ASSERT_TRUE(hit);
	EXPECT_EQ(hit->collider.Get(), &ball);
	body.SetEnabled(true);
	Run(60);
	EXPECT_NEAR(ball.Object().Position().y, 0.5f, 0.02f);
}

TEST_F(RigidbodyTest, AListenerMayDestroyItsOwnObjectWhenTheTouchBegins)
{
	eng::BoxCollider &floor = Floor();
	auto *floorProbe = floor.Object().AddComponent<ContactProbe>();
	eng::SphereCollider &ball = Sphere("Ball", {0, 1, 0}, 0.5f);
	Body(ball);
	auto *probe = ball.Object().AddComponent<ContactProbe>();
	eng::Ref<eng::SceneObject> ballObject(&ball.Object());
	int ballBegins = 0; // the probe itself is freed with the ball
	probe->onBegin = [this, ballObject, &ballBegins](const eng::Collision &) {
		++ballBegins;
		world.Destroy(*ballObject);
	};
	eng::LogCapture log;
	Run(60);
	EXPECT_FALSE(ballObject);
	EXPECT_EQ(ballBegins, 1);
	// The floor hears the begin only if Bullet lists it first; nothing after.
	EXPECT_LE(floorProbe->heard.size(), 1u);
	EXPECT_EQ(floorProbe->Begins(), static_cast<int>(floorProbe->heard.size()));
	auto hit = Physics().Raycast({0, 10, 0}, {0, -1, 0});
	ASSERT_TRUE(hit);
	EXPECT_EQ(hit->collider.Get(), &floor);
	EXPECT_TRUE(log.Lines().empty());
}

TEST_F(RigidbodyTest, TriggersAreHitByQueriesButStopNothingAndReportNothing)
{
	eng::BoxCollider &floor = Floor();
	floor.isTrigger = true;
	auto *floorProbe = floor.Object().AddComponent<ContactProbe>();
	eng::SphereCollider &ball = Sphere("Ball", {0, 1, 0}, 0.5f);
	Body(ball);
	auto *probe = ball.Object().AddComponent<ContactProbe>();
	Run(60);
	EXPECT_LT(ball.Object().Position().y, -2.f); // fell through
	EXPECT_TRUE(probe->heard.empty());
	EXPECT_TRUE(floorProbe->heard.empty());
	auto hit = Physics().Raycast({3, 10, 0}, {0, -1, 0});
	ASSERT_TRUE(hit);
	EXPECT_EQ(hit->collider.Get(), &floor);

	// Made solid again, it catches the next ball.
	floor.isTrigger = false;
	eng::SphereCollider &second = Sphere("Second", {2, 1, 0}, 0.5f);
	Body(second);
	Run(60);
	EXPECT_NEAR(second.Object().Position().y, 0.5f, 0.02f);
	EXPECT_EQ(floorProbe->Begins(), 1);
}

TEST_F(RigidbodyTest, OnlyTheFirstColliderOfABodyTakesPart)
{
	eng::SphereCollider &first = Sphere("Body", {0, 0, 5}, 0.5f);
	auto *second = first.Object().AddComponent<eng::BoxCollider>();
	second->center = {0, 0, -3};
	eng::Rigidbody &body = Body(first);
	body.useGravity = false;
	eng::LogCapture log;
	world.Step(1 / 60.f);
	EXPECT_EQ(body.MovedCollider(), &first);
	EXPECT_EQ(log.Count("Collider left out: a Rigidbody moves only the first collider of its object"), 1);
	auto hit = Physics().Raycast({0, 0, 0}, {0, 0, 1});
	ASSERT_TRUE(hit);
	EXPECT_EQ(hit->collider.Get(), &first);
	world.Step(1 / 60.f);
	EXPECT_EQ(log.Lines().size(), 1u); // once
}

TEST_F(RigidbodyTest, ANonPositiveMassIsReportedAndReplaced)
{
	Floor();
	eng::SphereCollider &ball = Sphere("Ball", {0, 2, 0}, 0.5f);
	eng::Rigidbody &body = Body(ball);
	body.mass = 0;
	eng::LogCapture log;
	Run(60);
	EXPECT_EQ(log.Count("Rigidbody mass must be above zero; 1 is used"), 1);
	EXPECT_NEAR(ball.Object().Position().y, 0.5f, 0.02f); // it still fell and landed
}

} // namespace

// A ball dropped on a floor rebounds by the two colliders' bounciness
// multiplied: with either at 0 it stays down, with both at 1 it climbs back
// near the height it fell from, with 0.7 in between. Each case has a floor of
// its own, far from the others.
TEST_F(RigidbodyTest, ABallReboundsByTheBouncinessOfBothColliders)
{
	struct Case {
		float ball, floor;
		float lowestPeak, highestPeak; // the highest point after the first contact
		eng::SphereCollider *sphere = nullptr;
		ContactProbe *probe = nullptr;
		float peak = -1.f;
	} cases[] = {
		{0.f, 1.f, -1.f, 0.7f},
		{1.f, 0.f, -1.f, 0.7f},
		{1.f, 1.f, 2.3f, 3.2f},
		{0.7f, 1.f, 1.2f, 2.1f},
	};
	float x = 0;
	for(Case &c : cases)
	{
		Box("Floor", {x, -0.5f, 0}, {10, 1, 10}).bounciness = c.floor;
		c.sphere = &Sphere("Ball", {x, 3.1f, 0}, 0.5f);
		c.sphere->bounciness = c.ball;
		Body(*c.sphere);
		c.probe = c.sphere->Object().AddComponent<ContactProbe>();
		x += 30;
	}
	for(int frame = 0; frame < 240; ++frame)
	{
		world.Step(1.f / 60.f);
		for(Case &c : cases)
			if(c.probe->Begins() > 0)
				c.peak = std::max(c.peak, c.sphere->Object().Position().y);
	}
	for(const Case &c : cases)
	{
		SCOPED_TRACE(::testing::Message() << "ball " << c.ball << ", floor " << c.floor);
		ASSERT_GE(c.probe->Begins(), 1) << "the ball never reached the floor";
		EXPECT_GE(c.peak, c.lowestPeak);
		EXPECT_LE(c.peak, c.highestPeak);
	}
}
