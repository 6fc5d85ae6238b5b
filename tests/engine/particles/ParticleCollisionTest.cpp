// Particles that strike colliders: where, when, and what the emitter keeps of it.
#include "engine/physics/PhysicsFixture.h"

#include "engine/particles/ParticleEmitter.h"

namespace {

class ParticleCollisionTest : public physics_test::PhysicsFixture {
protected:
	// Three still particles at height 2 that fall at 10 units/s² onto a box whose top is at y = 0.
	eng::ParticleEmitter &Drops(bool collide)
	{
		floor = &Box("Floor", glm::vec3(0, -0.5f, 0), glm::vec3(4, 1, 4));
		eng::SceneObject &o = world.CreateObject("Drops");
		o.SetPosition(glm::vec3(0, 2, 0));
		auto *e = o.AddComponent<eng::ParticleEmitter>();
		e->startSpeed = 0.f;
		e->startLifetime = 10.f;
		e->burstCount = 3;
		e->emissionRate = 0.f;
		e->looping = false;
		e->duration = 100.f;
		e->gravity = glm::vec3(0, -10, 0);
		e->collideWithWorld = collide;
		e->Stop(); // it started on creation with the default fields
		e->Play();
		return *e;
	}
	eng::BoxCollider *floor = nullptr;
};

// Per frame v += g dt, then y += v dt: after n frames the drop is 10 n (n + 1) / 2 / 3600 lower,
// which first reaches 2 at n = 38.
TEST_F(ParticleCollisionTest, ParticlesDieWhereTheyStrikeAndLeaveARecordEach)
{
	eng::ParticleEmitter &e = Drops(true);
	for(int frame = 1; frame <= 37; ++frame)
		world.Step(1.f / 60.f);
	EXPECT_EQ(e.ParticleCount(), 3);
	EXPECT_TRUE(e.Collisions().empty());
	world.Step(1.f / 60.f);
	EXPECT_EQ(e.ParticleCount(), 0);
	ASSERT_EQ(e.Collisions().size(), 3u);
	for(const eng::ParticleCollisionEvent &c : e.Collisions())
	{
		EXPECT_EQ(c.collider.Get(), floor);
		EXPECT_TRUE(physics_test::Near(c.intersection, glm::vec3(0, 0, 0), 1e-4f));
		EXPECT_TRUE(physics_test::Near(c.normal, glm::vec3(0, 1, 0), 1e-4f));
		EXPECT_NEAR(c.velocity.y, -10.f * 38.f / 60.f, 1e-3f);
	}
	std::vector<eng::ParticleCollisionEvent> onFloor;
	EXPECT_EQ(e.CollisionEvents(*floor, onFloor), 3u);
	world.Step(1.f / 60.f);
	EXPECT_TRUE(e.Collisions().empty()); // records are of the last step only
	EXPECT_EQ(e.CollisionEvents(*floor, onFloor), 0u);
	EXPECT_TRUE(onFloor.empty());
}

TEST_F(ParticleCollisionTest, WithoutCollisionsParticlesFallThrough)
{
	eng::ParticleEmitter &e = Drops(false);
	for(int frame = 1; frame <= 60; ++frame)
		world.Step(1.f / 60.f);
	EXPECT_EQ(e.ParticleCount(), 3);
	EXPECT_TRUE(e.Collisions().empty());
	EXPECT_LT(e.Particles()[0].position.y, -1.f);
}

TEST_F(ParticleCollisionTest, AConeKeepsStartDirectionsNearTheObjectsUp)
{
	eng::SceneObject &o = world.CreateObject("Fountain");
	auto *e = o.AddComponent<eng::ParticleEmitter>();
	e->burstCount = 50;
	e->maxParticles = 50;
	e->emissionRate = 0.f;
	e->coneAngle = 20.f;
	e->startSpeed = 1.f;
	e->Stop();
	e->Play();
	ASSERT_EQ(e->ParticleCount(), 50);
	float widest = 0.f;
	for(const eng::Particle &p : e->Particles())
		widest =
			std::max(widest, glm::degrees(std::acos(std::clamp(glm::dot(p.velocity, glm::vec3(0, 1, 0)), -1.f, 1.f))));
	EXPECT_LE(widest, 20.f + 1e-3f);
	EXPECT_GT(widest, 10.f);
}

} // namespace
