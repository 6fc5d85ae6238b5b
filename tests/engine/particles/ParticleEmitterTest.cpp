/*
 * Plays a particle emitter in a world and checks when it emits, how many particles it holds and
 * where they are. AddEmitter sets up an emitter that waits for Play; a test adjusts its fields,
 * plays it, steps the world and reads the particles back. Play emits the burst at once, while
 * emission by rate, ageing and movement need a Step. Start directions come from the world's random
 * generator, so equal seeds give equal runs.
 */
#include "engine/particles/ParticleEmitter.h"
#include "engine/core/World.h"
#include "engine/particles/ParticleSimulation.h"

#include <gtest/gtest.h>

namespace {

class ParticleEmitterTest : public ::testing::Test {
protected:
	// An emitter that does not start by itself, with no emission by rate.
	eng::ParticleEmitter &AddEmitter(eng::World &w, const std::string &name = "Effect")
	{
		eng::SceneObject &o = w.CreateObject(name);
		// Kept inactive while the fields are set: an active emitter would start on creation with
		// its default fields.
		o.SetActive(false);
		auto *e = o.AddComponent<eng::ParticleEmitter>();
		e->playOnAwake = false;
		e->emissionRate = 0;
		e->burstCount = 5;
		// Five steps of dt; the tests count on this to know which particles are still alive.
		e->startLifetime = 0.5f;
		o.SetActive(true);
		return *e;
	}
	static constexpr float dt = 0.1f;
	eng::World world;
};

TEST_F(ParticleEmitterTest, StartColourReachesNewParticlesOnly)
{
	eng::ParticleEmitter &e = AddEmitter(world);
	e.looping = true;
	e.duration = 0.25f;
	const eng::Color red(1, 0, 0), blue(0, 0, 1);
	e.startColor = red;
	e.Play();
	ASSERT_EQ(e.ParticleCount(), 5);
	e.startColor = blue;
	// Two steps cross into the next cycle, whose burst takes the new colour.
	world.Step(dt);
	world.Step(dt);
	// The third step goes from 0.2 to 0.3 s, past the 0.25 s cycle. The red burst is then 0.3 s
	// old and lives on beside the blue one.
	world.Step(dt);
	int reds = 0, blues = 0;
	for(const eng::Particle &p : e.Particles())
		(p.color == red ? reds : blues) += 1;
	EXPECT_EQ(reds, 5);
	EXPECT_EQ(blues, 5);
	for(const eng::Particle &p : e.Particles())
	{
		if(p.color == blue)
		{
			// Born within the last step, so younger than one whole step.
			EXPECT_LT(p.age, 0.1f);
		}
	}
}

TEST_F(ParticleEmitterTest, PlayEmitsTheBurstAndStopLetsParticlesLiveOut)
{
	eng::ParticleEmitter &e = AddEmitter(world);
	e.emissionRate = 10;
	EXPECT_FALSE(e.IsPlaying());
	e.Play();
	EXPECT_TRUE(e.IsPlaying());
	EXPECT_TRUE(e.IsEmitting());
	EXPECT_EQ(e.ParticleCount(), 5);
	world.Step(dt); // +1 by rate
	EXPECT_EQ(e.ParticleCount(), 6);
	e.Stop();
	EXPECT_FALSE(e.IsPlaying());
	world.Step(dt);
	EXPECT_EQ(e.ParticleCount(), 6); // no new ones, none old enough to die
	// With the two steps before, this makes 0.7 s since the burst and at least 0.6 s since the
	// particle added by rate, beyond the 0.5 s lifetime.
	for(int i = 0; i < 5; ++i)
		world.Step(dt);
	EXPECT_EQ(e.ParticleCount(), 0);
	// Play again after Stop starts a new run.
	e.Play();
	EXPECT_EQ(e.ParticleCount(), 5);
}

TEST_F(ParticleEmitterTest, PlayWhileEmittingDoesNotRestart)
{
	eng::ParticleEmitter &e = AddEmitter(world);
	e.Play();
	// A second burst would make the count ten.
	e.Play();
	EXPECT_EQ(e.ParticleCount(), 5);
}

TEST_F(ParticleEmitterTest, ARunThatDoesNotLoopEndsWhenItsLastParticleDies)
{
	eng::ParticleEmitter &e = AddEmitter(world);
	e.looping = false;
	// Over within the second step, at 0.2 s. Emission ends there, but the run counts as playing
	// until its particles die, which four more steps bring about.
	e.duration = 0.15f;
	e.Play();
	world.Step(dt);
	world.Step(dt);
	EXPECT_FALSE(e.IsEmitting());
	EXPECT_TRUE(e.IsPlaying());
	EXPECT_EQ(e.ParticleCount(), 5); // the one burst, still alive
	for(int i = 0; i < 4; ++i)
		world.Step(dt);
	EXPECT_EQ(e.ParticleCount(), 0);
	EXPECT_FALSE(e.IsPlaying());
}

TEST_F(ParticleEmitterTest, DeactivatingClearsAndActivatingPlaysWhenPlayOnAwake)
{
	eng::ParticleEmitter &e = AddEmitter(world);
	e.playOnAwake = true;
	e.startColor = eng::Color(0, 1, 0);
	e.Play();
	e.Object().SetActive(false);
	EXPECT_EQ(e.ParticleCount(), 0);
	EXPECT_FALSE(e.IsPlaying());
	// A new colour tells the burst played on activation from the one that was cleared.
	e.startColor = eng::Color(1, 1, 0);
	e.Object().SetActive(true);
	EXPECT_TRUE(e.IsPlaying());
	ASSERT_EQ(e.ParticleCount(), 5);
	EXPECT_EQ(e.Particles()[0].color, eng::Color(1, 1, 0));
}

TEST_F(ParticleEmitterTest, ClearRemovesParticlesButKeepsPlaying)
{
	eng::ParticleEmitter &e = AddEmitter(world);
	e.Play();
	e.Clear();
	EXPECT_EQ(e.ParticleCount(), 0);
	EXPECT_TRUE(e.IsEmitting());
}

TEST_F(ParticleEmitterTest, ParticlesStartAtTheEmitterAndFall)
{
	eng::ParticleEmitter &e = AddEmitter(world);
	e.Object().SetPosition({1, 2, 3});
	e.startSpeed = 0;
	e.startSize = 0.3f;
	e.gravity = {0, -10, 0};
	e.Play();
	// No step has run yet, so positions and sizes can be compared exactly.
	for(const eng::Particle &p : e.Particles())
	{
		EXPECT_EQ(p.position, glm::vec3(1, 2, 3));
		EXPECT_EQ(p.size, 0.3f);
	}
	// Particles live in world space: moving the emitter leaves them.
	e.Object().SetPosition({0, 0, 0});
	world.Step(dt);
	for(const eng::Particle &p : e.Particles())
	{
		EXPECT_FLOAT_EQ(p.position.x, 1.f);
		// Speed changes before position: after 0.1 s it is -1, which moves the particle by -0.1 in
		// the same step. The other order would leave it at 2.
		EXPECT_NEAR(p.position.y, 2.f - 10.f * dt * dt, 1e-5f);
	}
}

TEST_F(ParticleEmitterTest, SpeedGivesEveryParticleThatSpeed)
{
	eng::ParticleEmitter &e = AddEmitter(world);
	e.startSpeed = 2;
	e.burstCount = 20;
	e.Play();
	world.Step(dt);
	for(const eng::Particle &p : e.Particles())
		EXPECT_NEAR(glm::length(p.velocity), 2.f, 1e-4f);
}

TEST_F(ParticleEmitterTest, TheSameSeedRepeatsTheSameParticles)
{
	eng::World other;
	// Both worlds are seeded before Play, since the burst already draws its directions there.
	world.GetRandom().Seed(42);
	other.GetRandom().Seed(42);
	eng::ParticleEmitter &a = AddEmitter(world);
	eng::ParticleEmitter &b = AddEmitter(other);
	a.Play();
	b.Play();
	world.Step(dt);
	other.Step(dt);
	ASSERT_EQ(a.ParticleCount(), b.ParticleCount());
	for(int i = 0; i < a.ParticleCount(); ++i)
		EXPECT_EQ(a.Particles()[i].position, b.Particles()[i].position);
	// And particles do not all fly the same way.
	EXPECT_NE(a.Particles()[0].position, a.Particles()[1].position);
}

TEST_F(ParticleEmitterTest, ThePoolIsNotReallocatedWhileSimulatingAndCapsEmission)
{
	eng::ParticleEmitter &e = AddEmitter(world);
	e.maxParticles = 8;
	e.emissionRate = 1000;
	// Longer than the 2 s simulated, so no particle dies and makes room. The burst gives 5, and
	// the rate would add 100 a step, but only 3 more fit.
	e.startLifetime = 10;
	e.Play();
	// Taken right after Play, with 5 of 8 places used, so the room for the rest must already be
	// reserved.
	const eng::Particle *pool = e.Particles().data();
	for(int i = 0; i < 20; ++i)
	{
		world.Step(dt);
		EXPECT_EQ(e.Particles().data(), pool);
	}
	EXPECT_EQ(e.ParticleCount(), 8);
}

TEST_F(ParticleEmitterTest, DestroyedEmitterLeavesTheSimulation)
{
	eng::ParticleEmitter &e = AddEmitter(world);
	auto &simulation = world.System<eng::ParticleSimulation>();
	// The emitter is counted though it was never played.
	EXPECT_EQ(simulation.EmitterCount(), 1u);
	world.Destroy(e.Object());
	world.Step(dt);
	EXPECT_EQ(simulation.EmitterCount(), 0u);
}

} // namespace
