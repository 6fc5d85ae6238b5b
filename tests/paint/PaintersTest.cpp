// The score display and the collision painter, frame by frame at 1/60 s.
#include "PaintRig.h"

#include "engine/particles/ParticleEmitter.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/ui/Text.h"
#include "paint/CollisionPainter.h"
#include "paint/ParticlePainter.h"
#include "paint/Scores.h"

#include <set>

namespace {

using painttest::PaintRig;

// Scores finds its numbers through static PaintTarget state, so these tests fake painted surfaces
// by clearing the tally texture and then read the percentages back from the four texts.
class ScoresTest : public PaintRig {
protected:
	// A set-up target, and a tally whose reading the recording device gives as
	// `paint` (the tally's 256² texture keeps the colour it is cleared to).
	void PaintedAs(const eng::Color &paint)
	{
		wl::PaintTarget::TallyScore(world); // makes the tally textures
		// RT256 is dereferenced here, so the tally call above has to come first.
		device.Clear(*wl::PaintTarget::RT256, paint);
	}

	// Builds the display with one text per player. Without the fourth, texts[3] stays null and
	// player4 is handed that null.
	wl::Scores &Display(bool withFourth = true)
	{
		eng::SceneObject &o = world.CreateObject("Scores");
		auto *s = o.AddComponent<wl::Scores>();
		for(int i = 0; i < 4; ++i)
		{
			if(i == 3 && !withFourth)
				continue;
			auto *text = world.CreateObject("P" + std::to_string(i + 1)).AddComponent<eng::Text>();
			// A placeholder that is not a percentage, so a text the display never wrote can be
			// told from one showing "0%".
			text->text = "-";
			texts[i] = text;
		}
		s->player1 = texts[0];
		s->player2 = texts[1];
		s->player3 = texts[2];
		s->player4 = texts[3];
		return *s;
	}

	std::vector<std::string> Shown() const
	{
		std::vector<std::string> out;
		for(eng::Text *t : texts)
			out.push_back(t ? t->text : "(none)");
		return out;
	}

	eng::Text *texts[4] = {nullptr, nullptr, nullptr, nullptr};
};

TEST_F(ScoresTest, SharesAreWholePercentsOfTheTotal)
{
	Target("Quad").SetupOnStart = true;
	Display();
	Frames(1);
	PaintedAs(eng::Color(64.f / 255.f, 64.f / 255.f, 128.f / 255.f, 0.f)); // in proportion (1, 1, 2, 0)
	wl::PaintTarget::TallyScore(world);
	// The reading is sixteen times the cleared colour: x is about 4.02 and z about 8.03 of a total
	// near 16.06, which gives 25% and 50%.
	EXPECT_NEAR(wl::PaintTarget::scores.x, 16.f * 64.f / 255.f, 1e-4f);
	EXPECT_NEAR(wl::PaintTarget::scores.z, 16.f * 128.f / 255.f, 1e-4f);
	EXPECT_EQ(wl::PaintTarget::scores.w, 0.f);
	// The display tallied on frame 1 and waits a second, so sixty more frames reach frame 61,
	// where it picks up the new colour.
	Frames(60);
	EXPECT_EQ(Shown(), (std::vector<std::string>{"25%", "25%", "50%", "0%"}));
}

// With nothing painted the total is zero, and the shares must still come out as "0%" rather than
// as the result of a division by zero.
TEST_F(ScoresTest, NothingPaintedShowsZeroEverywhereAndAbsentTextsAreSkipped)
{
	Target("Quad").SetupOnStart = true;
	Display(false);
	Frames(1);
	EXPECT_EQ(Shown(), (std::vector<std::string>{"0%", "0%", "0%", "(none)"}));
}

TEST_F(ScoresTest, SharesRoundToTheNearestPercent)
{
	// Shares of one third and two thirds: 33% and 67%.
	Target("Quad").SetupOnStart = true;
	Display();
	Frames(1);
	// 85 of 255 is 33.3% and 170 of 255 is 66.7%. The second tells rounding from truncation, which
	// would show 66%.
	PaintedAs(eng::Color(85.f / 255.f, 0.f, 0.f, 170.f / 255.f));
	Frames(60);
	EXPECT_EQ(Shown(), (std::vector<std::string>{"33%", "0%", "0%", "67%"}));
}

TEST_F(ScoresTest, TalliesAtMostOncePerSecondOfRealTimeWhateverTheTimeScale)
{
	Target("Quad").SetupOnStart = true;
	wl::Scores &s = Display();
	// At a quarter speed, sixty frames are only 0.25 s of scaled time, so a display on the scaled
	// clock would miss the update expected on frame 61.
	world.SetTimeScale(0.25f);
	Frames(1); // the first tally: nothing painted
	EXPECT_EQ(Shown()[0], "0%");
	// The first tally falls at 1/60 s, and the next is due one second later.
	EXPECT_NEAR(s.nextUpdateTime, 61.f / 60.f, 1e-5f);
	PaintedAs(eng::Color(1, 0, 0, 0));
	// PaintedAs runs a tally of its own, so the records are cleared after it to leave only the
	// display's mip builds in the counts below.
	device.ResetRecords();
	Frames(59); // frame 60
	EXPECT_EQ(Shown()[0], "0%");
	EXPECT_EQ(device.MipBuilds(), 0u);
	Frames(1); // frame 61: one second after the first tally
	EXPECT_EQ(Shown()[0], "100%");
	EXPECT_EQ(device.MipBuilds(), 1u);
	// The second interval repeats the first: nothing up to frame 120, then a tally on frame 121.
	Frames(59);
	EXPECT_EQ(device.MipBuilds(), 1u);
	Frames(1);
	EXPECT_EQ(device.MipBuilds(), 2u);
}

// --- collision painter ------------------------------------------------------------------

class CollisionPainterTest : public PaintRig {
protected:
	// A paintable floor (a box collider 10 × 1 × 10, top at y = 0) and a ball above it.
	wl::CollisionPainter &Ball(float height, bool randomChannel = false)
	{
		wl::PaintTarget &floor = Target("Floor", glm::vec3(0, -0.5f, 0));
		floor.Object().AddComponent<eng::BoxCollider>()->size = glm::vec3(5.f, 1.f, 10.f);
		// Kept so that tests can inspect the floor's splat queue, since Ball returns only the
		// painter.
		floorTarget = &floor;
		eng::SceneObject &ball = world.CreateObject("Ball");
		ball.SetPosition(glm::vec3(0.f, height, 0.f));
		ball.AddComponent<eng::SphereCollider>()->radius = 0.25f;
		ball.AddComponent<eng::Rigidbody>();
		auto *painter = ball.AddComponent<wl::CollisionPainter>();
		painter->brush = painttest::SteadyBrush(2);
		painter->RandomChannel = randomChannel;
		return *painter;
	}
	wl::PaintTarget *floorTarget = nullptr;
};

TEST_F(CollisionPainterTest, ABallPaintsTheFloorFromTheStepItLandsAndWhileItRests)
{
	// With a radius of 0.25 the ball's underside starts 0.35 above the floor, so it has to fall
	// before it can paint.
	Ball(0.6f);
	int firstPaintFrame = -1;
	size_t splatsSeen = 0;
	for(int frame = 1; frame <= 60; ++frame)
	{
		Frames(1);
		// The target composites at its own frame step; count what was queued at any point.
		const bool painted = floorTarget->m_Splats.size() > 0 || device.BlitCount() > 0;
		if(painted && firstPaintFrame < 0)
			firstPaintFrame = frame;
		splatsSeen = device.BlitCount();
	}
	// Also fails if nothing was ever painted, because firstPaintFrame is then still -1.
	ASSERT_GT(firstPaintFrame, 1) << "nothing touches before the ball falls";
	EXPECT_GT(splatsSeen, 10u) << "resting on the floor paints at every step";
}

TEST_F(CollisionPainterTest, EachContactStampsAtThePointAlongTheSurfaceNormal)
{
	// From this height the ball is still clear of the floor after one frame, so the queue holds
	// only what the direct HandleCollision calls add.
	wl::CollisionPainter &painter = Ball(5.f);
	Frames(1);
	eng::Collision touch;
	touch.collider = floorTarget->Object().GetComponent<eng::BoxCollider>();
	touch.contacts = {{glm::vec3(0.5f, 0.f, 0.5f), glm::vec3(0, 1, 0), 0.f},
		{glm::vec3(-0.5f, 0.f, 0.f), glm::vec3(0, 1, 0), 0.f}};
	painter.HandleCollision(touch);
	ASSERT_EQ(floorTarget->m_Splats.size(), 2u);
	// The probe lies 0.1 above the first contact. The paint matrix takes the contact to the origin
	// and divides by the 0.5 scale, so 0.1 becomes 0.2 on y.
	const glm::vec3 local = glm::vec3(floorTarget->m_Splats[0].paintMatrix * glm::vec4(0.5f, 0.1f, 0.5f, 1.f));
	EXPECT_NEAR(local.x, 0.f, 1e-4f);
	EXPECT_NEAR(local.y, 0.2f, 1e-4f); // along the normal, scale 0.5
	EXPECT_NEAR(local.z, 0.f, 1e-4f);
	EXPECT_EQ(floorTarget->m_Splats[1].channelMask, glm::vec4(0, 0, 1, 0));
	// A touch with something that is not a target paints nothing.
	eng::Collision other;
	// The painter's own ball carries no PaintTarget. The contacts are the same as before, so only
	// the collider's object can make the difference.
	other.collider = painter.Object().GetComponent<eng::SphereCollider>();
	other.contacts = touch.contacts;
	painter.HandleCollision(other);
	EXPECT_EQ(floorTarget->m_Splats.size(), 2u);
}

TEST_F(CollisionPainterTest, RandomChannelDrawsAChannelPerContact)
{
	wl::CollisionPainter &painter = Ball(5.f, true);
	Frames(1);
	eng::Collision touch;
	touch.collider = floorTarget->Object().GetComponent<eng::BoxCollider>();
	// Forty contacts make a missed channel very unlikely: with even draws the chance is about 4 ×
	// 0.75^40, or 0.004%.
	touch.contacts.assign(40, eng::ContactPoint{glm::vec3(0.f), glm::vec3(0, 1, 0), 0.f});
	painter.HandleCollision(touch);
	std::set<int> channels;
	for(const wl::Paint &p : floorTarget->m_Splats)
		for(int c = 0; c < 4; ++c)
			if(p.channelMask[c] == 1.f)
				channels.insert(c);
	EXPECT_EQ(channels.size(), 4u);
}

} // namespace

namespace {

class ParticlePainterTest : public PaintRig {
protected:
	// Emits exactly four drops in one burst from rest, so gravity alone sets when they strike and
	// they all travel together.
	wl::ParticlePainter &Fountain(glm::vec3 at)
	{
		eng::SceneObject &o = world.CreateObject("Drops");
		o.SetPosition(at);
		auto *e = o.AddComponent<eng::ParticleEmitter>();
		e->startSpeed = 0.f;
		// Far longer than any flight here, so drops vanish by striking and not by age.
		e->startLifetime = 10.f;
		e->burstCount = 4;
		e->emissionRate = 0.f;
		e->looping = false;
		e->duration = 100.f;
		e->gravity = glm::vec3(0, 0, 10); // towards the quads, which face -z
		e->collideWithWorld = true;
		// The restart has to follow the field writes above, so that the burst is emitted with
		// them.
		e->Stop(); // it started on creation with the default fields
		e->Play();
		auto *p = o.AddComponent<wl::ParticlePainter>();
		p->brush = painttest::SteadyBrush(3);
		return *p;
	}
};

TEST_F(ParticlePainterTest, EveryParticleThatStrikesATargetStampsASplatWhereItStruck)
{
	wl::PaintTarget &t = Target("Quad", glm::vec3(0, 0, 1));
	wl::ParticlePainter &painter = Fountain(glm::vec3(0.2f, 0.3f, 0.f));
	// The drops travel 1 unit: 10 n (n + 1) / 2 / 3600 >= 1 first at n = 27.
	Frames(26);
	// After 26 steps the drops have gone 0.975, just short of the quad; the 27th takes them to
	// 1.05.
	EXPECT_TRUE(t.m_Splats.empty());
	Frames(1);
	ASSERT_EQ(t.m_Splats.size(), 4u);
	for(const wl::Paint &p : t.m_Splats)
	{
		const glm::vec3 local(p.paintMatrix * glm::vec4(0.2f, 0.3f, 1.f, 1.f));
		EXPECT_NEAR(glm::length(local), 0.f, 1e-3f);
		// The splat's y runs along the surface normal, out of the quad towards the drops (-z).
		const glm::vec3 out(p.paintMatrix * glm::vec4(0.2f, 0.3f, 0.9f, 1.f));
		// The probe is 0.1 in front of the quad, which the 0.5 scale turns into 0.2.
		EXPECT_NEAR(out.y, 0.2f, 1e-3f);
		EXPECT_EQ(p.channelMask, glm::vec4(0, 0, 0, 1));
	}
	EXPECT_EQ(painter.part.Get(), painter.Object().GetComponent<eng::ParticleEmitter>());
	EXPECT_EQ(painter.collisionEvents.size(), 4u);
}

TEST_F(ParticlePainterTest, ParticlesStrikingSomethingElsePaintNothingAndKeepTheChannel)
{
	eng::SceneObject &wall = world.CreateObject("Wall");
	// The wall is 1 deep, so its near face is at z = 1, as far away as the quad in the other
	// tests; 40 frames are enough to reach it.
	wall.SetPosition(glm::vec3(0, 0, 1.5f));
	wall.AddComponent<eng::BoxCollider>()->size = glm::vec3(4, 4, 1);
	wl::ParticlePainter &painter = Fountain(glm::vec3(0.f));
	painter.RandomChannel = true;
	// A value no draw among the four channels could give, so any redraw would show.
	painter.brush.splatChannel = 7;
	Frames(40);
	EXPECT_EQ(painter.Object().GetComponent<eng::ParticleEmitter>()->ParticleCount(), 0); // they struck
	EXPECT_EQ(painter.brush.splatChannel, 7);
}

TEST_F(ParticlePainterTest, RandomChannelDrawsOneChannelForAllTheStrikesOfACall)
{
	wl::PaintTarget &t = Target("Quad", glm::vec3(0, 0, 1));
	wl::ParticlePainter &painter = Fountain(glm::vec3(0.f));
	painter.RandomChannel = true;
	Frames(27);
	ASSERT_EQ(t.m_Splats.size(), 4u);
	// The four drops strike in the same step and are handled in one call, so they share one draw,
	// unlike the ball's contacts, which each draw their own.
	for(const wl::Paint &p : t.m_Splats)
		EXPECT_EQ(p.channelMask, t.m_Splats[0].channelMask);
	// The drawn channel is left in the brush, so its mask still matches the splats afterwards.
	EXPECT_EQ(t.m_Splats[0].channelMask, painter.brush.getMask());
}

} // namespace
