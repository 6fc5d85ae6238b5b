/*
 * Checks how a sound source drives its voices, using a headless device that records what it is
 * told. A source has one main voice, started by Play from its clip, and any number of one-shots
 * layered over it; volume, mute and Stop act on all of them. World steps move time on, which ends
 * voices whose clip has run out. The last two tests run with no device, or with one taken away
 * while a voice plays.
 */
#include "engine/sound/SoundSource.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "platform/headless/HeadlessSoundDevice.h"

#include <gtest/gtest.h>

namespace {

using Kind = eng::SoundRecord::Kind;

// Builds a clip from a path and a length in seconds. The tests recognise clips in the device's
// records by that path.
std::shared_ptr<eng::AudioClip> Clip(const std::string &path, float length)
{
	auto clip = std::make_shared<eng::AudioClip>();
	clip->SetPath(path);
	clip->name = path;
	clip->length = length;
	return clip;
}

class SoundSourceTest : public ::testing::Test {
protected:
	void SetUp() override { world.SetSoundDevice(&device); }
	// A source that waits to be told to play.
	eng::SoundSource &AddSource(const std::string &name)
	{
		auto *s = world.CreateObject(name).AddComponent<eng::SoundSource>();
		// With this off, tests can assign a clip and decide themselves when the first voice
		// starts.
		s->playOnAwake = false;
		return *s;
	}
	eng::World world;
	eng::HeadlessSoundDevice device{&world};
	std::shared_ptr<eng::AudioClip> music = Clip("sounds/music.ogg", 30);
	std::shared_ptr<eng::AudioClip> click = Clip("sounds/click.wav", 0.2f);
};

TEST_F(SoundSourceTest, PlayReplacesWhatTheMainVoicePlayed)
{
	eng::SoundSource &s = AddSource("Music");
	s.clip = music;
	s.loop = true;
	s.Play();
	auto other = Clip("sounds/other.ogg", 10);
	s.clip = other;
	s.Play();
	const auto plays = device.RecordsOf(Kind::Play);
	ASSERT_EQ(plays.size(), 2u);
	EXPECT_EQ(plays[0].clip, "sounds/music.ogg");
	EXPECT_TRUE(plays[0].loop);
	EXPECT_EQ(plays[0].volume, 1.f);
	// Assigning a new clip stops nothing; the second Play does, and its Stop record names the
	// first voice.
	const auto stops = device.RecordsOf(Kind::Stop);
	ASSERT_EQ(stops.size(), 1u);
	EXPECT_EQ(stops[0].voice, plays[0].voice);
	ASSERT_EQ(device.PlayingVoices().size(), 1u);
	EXPECT_EQ(device.VoiceClip(device.PlayingVoices()[0]), "sounds/other.ogg");
}

TEST_F(SoundSourceTest, OneShotsPlayOverTheMainVoiceAtTheirScale)
{
	eng::SoundSource &s = AddSource("Effects");
	s.clip = music;
	s.Play();
	s.SetVolume(0.5f);
	s.PlayOneShot(click, 1.f);
	s.PlayOneShot(click, 0.5f);
	EXPECT_EQ(device.PlayingVoices().size(), 3u);
	EXPECT_TRUE(device.RecordsOf(Kind::Stop).empty());
	const auto plays = device.RecordsOf(Kind::Play);
	ASSERT_EQ(plays.size(), 3u);
	EXPECT_FALSE(plays[1].loop);
	// A one-shot starts at the source's volume times its own scale: 0.5 * 1 = 0.5, then 0.5 * 0.5
	// = 0.25.
	EXPECT_FLOAT_EQ(plays[1].volume, 0.5f);
	EXPECT_FLOAT_EQ(plays[2].volume, 0.25f);
}

TEST_F(SoundSourceTest, VolumeChangesReachEveryPlayingVoice)
{
	eng::SoundSource &s = AddSource("Effects");
	s.clip = music;
	s.Play();
	s.PlayOneShot(click, 0.5f);
	// The main voice started first and is voices[0]; the one-shot is voices[1]. Its scale of 0.5
	// outlives later changes, so a volume of 0.8 gives it 0.4.
	const auto voices = device.PlayingVoices();
	s.SetVolume(0.8f);
	EXPECT_FLOAT_EQ(device.VoiceVolume(voices[0]), 0.8f);
	EXPECT_FLOAT_EQ(device.VoiceVolume(voices[1]), 0.4f);
	s.SetMute(true);
	EXPECT_EQ(device.VoiceVolume(voices[0]), 0.f);
	EXPECT_EQ(device.VoiceVolume(voices[1]), 0.f);
	// Muting silences the voices but keeps the set volume, which returns unchanged.
	s.SetMute(false);
	EXPECT_FLOAT_EQ(device.VoiceVolume(voices[0]), 0.8f);
	// Volumes above 1 are clamped to 1.
	s.SetVolume(3.f);
	EXPECT_EQ(s.Volume(), 1.f);
}

TEST_F(SoundSourceTest, MusicKeepsPlayingAtVolumeZero)
{
	eng::SoundSource &s = AddSource("Music");
	s.clip = music;
	s.loop = true;
	s.Play();
	s.SetVolume(0);
	for(int i = 0; i < 100; ++i)
		world.Step(1.f); // far beyond the clip's length
	EXPECT_TRUE(s.IsPlaying());
	ASSERT_EQ(device.PlayingVoices().size(), 1u);
	EXPECT_EQ(device.VoiceVolume(device.PlayingVoices()[0]), 0.f);
	EXPECT_TRUE(device.RecordsOf(Kind::Stop).empty());
	// A single record for the one SetVolume call: the hundred frames sent no repeats.
	const auto changes = device.RecordsOf(Kind::SetVolume);
	ASSERT_EQ(changes.size(), 1u);
	EXPECT_EQ(changes[0].volume, 0.f);
	// Heard again when the volume comes back.
	s.SetVolume(1);
	EXPECT_EQ(device.VoiceVolume(device.PlayingVoices()[0]), 1.f);
}

TEST_F(SoundSourceTest, AOneShotEndsWhenItsClipHasPlayedOut)
{
	eng::SoundSource &s = AddSource("Effects");
	s.PlayOneShot(click);
	EXPECT_TRUE(s.IsPlaying());
	world.Step(0.1f);
	EXPECT_TRUE(s.IsPlaying());
	// The steps add up to 0.25 seconds, past the clip's 0.2. The voice then ends by itself, which
	// the device records as End and not as Stop.
	world.Step(0.15f); // the world's sound system updates the device every frame
	EXPECT_FALSE(s.IsPlaying());
	EXPECT_EQ(device.RecordsOf(Kind::End).size(), 1u);
}

TEST_F(SoundSourceTest, StopEndsTheMainVoiceAndTheOneShots)
{
	eng::SoundSource &s = AddSource("Effects");
	s.clip = music;
	s.Play();
	s.PlayOneShot(click);
	s.Stop();
	EXPECT_FALSE(s.IsPlaying());
	EXPECT_TRUE(device.PlayingVoices().empty());
	EXPECT_EQ(device.RecordsOf(Kind::Stop).size(), 2u);
}

TEST_F(SoundSourceTest, PlayOnAwakeStartsOnEnableAndDisablingStops)
{
	eng::SceneObject &o = world.CreateObject("Music");
	// The object is inactive while clip and loop are set, so that activating it is what starts the
	// sound. playOnAwake keeps its default here.
	o.SetActive(false);
	auto *s = o.AddComponent<eng::SoundSource>();
	s->clip = music;
	s->loop = true;
	EXPECT_TRUE(device.Records().empty());
	o.SetActive(true);
	EXPECT_TRUE(s->IsPlaying());
	o.SetActive(false);
	EXPECT_FALSE(s->IsPlaying());
	EXPECT_TRUE(device.PlayingVoices().empty());
}

TEST_F(SoundSourceTest, PlayWithoutAClipPlaysNothingAndOneShotWithoutOneIsLogged)
{
	eng::LogCapture log;
	eng::SoundSource &s = AddSource("Effects");
	s.Play();
	s.PlayOneShot(nullptr);
	EXPECT_FALSE(s.IsPlaying());
	// Neither call may reach the device, not even to start and stop a voice.
	EXPECT_TRUE(device.Records().empty());
	EXPECT_TRUE(log.Contains("SoundSource.PlayOneShot: no clip given"));
}

// Without a device the source still tracks how long its voices last, so game code that waits for
// IsPlaying behaves the same.
TEST(SoundSourceWithoutDeviceTest, KeepsTimeSilently)
{
	eng::World world;
	auto *s = world.CreateObject("Effects").AddComponent<eng::SoundSource>();
	s->playOnAwake = false;
	s->PlayOneShot(Clip("sounds/click.wav", 0.2f));
	s->SetVolume(0.5f);
	EXPECT_TRUE(s->IsPlaying());
	world.Step(0.25f);
	EXPECT_FALSE(s->IsPlaying());
	s->clip = Clip("sounds/music.ogg", 0); // unknown length plays until stopped
	s->Play();
	world.Step(100);
	EXPECT_TRUE(s->IsPlaying());
	s->Stop();
	EXPECT_FALSE(s->IsPlaying());
}

TEST(SoundSourceWithoutDeviceTest, VoicesOfADetachedDeviceCountAsEnded)
{
	eng::World world;
	auto device = std::make_unique<eng::HeadlessSoundDevice>(&world);
	world.SetSoundDevice(device.get());
	auto *s = world.CreateObject("Music").AddComponent<eng::SoundSource>();
	s->playOnAwake = false;
	s->clip = Clip("sounds/music.ogg", 30);
	// Looping rules out that the voice ended by running out; only the lost device can make
	// IsPlaying false.
	s->loop = true;
	s->Play();
	world.SetSoundDevice(nullptr);
	// The order matters: the world lets go of the device first, then it is freed. The calls after
	// this must work without touching it.
	device.reset(); // the source must not reach the freed device
	EXPECT_FALSE(s->IsPlaying());
	s->SetVolume(0.2f);
	s->Stop();
}

} // namespace
