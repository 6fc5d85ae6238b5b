/*
 * Checks a sound device that plays nothing aloud but keeps voices on a game clock and logs what is
 * asked of it. The tests move the clock with UpdateTo, start voices with Play, and use the
 * returned id to query, change or stop them. Each test builds its own device, so no voice or
 * record carries over.
 */
#include "platform/headless/HeadlessSoundDevice.h"
#include "engine/sound/AudioClip.h"

#include <gtest/gtest.h>

namespace {

eng::AudioClip Clip(const std::string &path, float length)
{
	eng::AudioClip clip;
	clip.SetPath(path);
	clip.length = length;
	return clip;
}

struct VoiceCase {
	const char *name;
	// Zero stands for an unknown length: such a voice is still playing 50 seconds on, even without
	// looping.
	float length;
	bool loop;
	// Counted from the voice's start, not from game time 0.
	double checkAt;
	bool playing;
};

class HeadlessVoiceTest : public ::testing::TestWithParam<VoiceCase> {};

TEST_P(HeadlessVoiceTest, VoiceEndsByItsClipLengthInGameTime)
{
	const VoiceCase &c = GetParam();
	eng::HeadlessSoundDevice device;
	device.UpdateTo(1.0); // the voice starts at game time 1
	const uint64_t voice = device.Play(Clip("sounds/a.wav", c.length), 1, c.loop);
	// UpdateTo takes an absolute time. A 2 second clip started at 1 still plays at 2.99 and has
	// ended at exactly 3.0.
	device.UpdateTo(1.0 + c.checkAt);
	EXPECT_EQ(device.IsPlaying(voice), c.playing);
}

// The names become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Voices, HeadlessVoiceTest,
	::testing::Values(VoiceCase{"beforeTheEnd", 2.f, false, 1.99, true}, VoiceCase{"atTheEnd", 2.f, false, 2.0, false},
		VoiceCase{"looping", 2.f, true, 50.0, true}, VoiceCase{"unknownLength", 0.f, false, 50.0, true}),
	[](const auto &info) { return std::string(info.param.name); });

TEST(HeadlessSoundDeviceTest, RecordsEveryRequestInOrder)
{
	eng::HeadlessSoundDevice device;
	const uint64_t a = device.Play(Clip("sounds/music.ogg", 0), 0.7f, true);
	const uint64_t b = device.Play(Clip("sounds/click.wav", 0.1f), 1.f, false);
	EXPECT_NE(a, 0u);
	EXPECT_NE(a, b);
	device.SetVolume(a, 0.f);
	device.Stop(b);
	device.Stop(b); // a second stop is harmless and still written down
	using Kind = eng::SoundRecord::Kind;
	const auto &r = device.Records();
	// One record per request; stopping a voice adds no End record.
	ASSERT_EQ(r.size(), 5u);
	EXPECT_EQ(r[0].kind, Kind::Play);
	EXPECT_EQ(r[0].clip, "sounds/music.ogg");
	EXPECT_FLOAT_EQ(r[0].volume, 0.7f);
	EXPECT_TRUE(r[0].loop);
	EXPECT_EQ(r[2].kind, Kind::SetVolume);
	EXPECT_EQ(r[2].voice, a);
	EXPECT_EQ(r[2].clip, "sounds/music.ogg");
	EXPECT_EQ(r[3].kind, Kind::Stop);
	EXPECT_EQ(r[3].clip, "sounds/click.wav");
	// The first stop already removed the voice, so this record has no clip to name.
	EXPECT_EQ(r[4].clip, "");
	// A voice at volume 0 still counts as playing.
	EXPECT_EQ(device.PlayingVoices(), std::vector<uint64_t>{a});
	EXPECT_EQ(device.VoiceVolume(a), 0.f);
	EXPECT_FALSE(device.IsPlaying(b));
}

TEST(HeadlessSoundDeviceTest, TimeNeverRunsBackwards)
{
	eng::HeadlessSoundDevice device;
	device.UpdateTo(5);
	const uint64_t v = device.Play(Clip("sounds/a.wav", 1), 1, false);
	device.UpdateTo(2); // an earlier time changes nothing
	EXPECT_TRUE(device.IsPlaying(v));
	// Started at 5 with length 1, the voice ends at 6.
	device.UpdateTo(6);
	EXPECT_FALSE(device.IsPlaying(v));
	EXPECT_EQ(device.RecordsOf(eng::SoundRecord::Kind::End).size(), 1u);
}

} // namespace
