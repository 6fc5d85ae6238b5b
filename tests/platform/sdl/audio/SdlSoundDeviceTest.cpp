// The SDL2_mixer sound device, heard through SDL's disk audio driver: what it
// writes while voices play is what a speaker would have received.
#include "platform/sdl/SdlSoundDevice.h"
#include "engine/core/Log.h"
#include "engine/sound/AudioClip.h"
#include "platform/sdl/audio/DiskAudio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using audiotest::AudioDriver;
using audiotest::Peak;
using audiotest::Rms;
using sdl::SdlSoundDevice;

// Mono output in small buffers, so a change is heard within a few milliseconds.
const SdlSoundDevice::Options Mono{44100, 1, 512, 8};
// Samples that may already be mixed when a change is made: a few buffers.
const size_t Slack = 4 * 512;
const size_t Tenth = 4410; // a tenth of a second of samples

eng::AudioClip Tone(const std::string &name, double frequency, double seconds, double amplitude)
{
	eng::AudioClip clip;
	clip.name = name;
	clip.file = audiotest::WriteTone(name, frequency, seconds, amplitude).string();
	clip.length = static_cast<float>(seconds);
	return clip;
}

// What was written in the next `tenths` tenths of a second, after the slack.
std::vector<int16_t> Listen(const AudioDriver &driver, int tenths)
{
	const size_t from = driver.Written() + Slack;
	driver.WaitFor(from, static_cast<size_t>(tenths) * Tenth);
	return driver.Read(from);
}

TEST(SdlSoundDevice, PlayingVoiceIsHeardAndFollowsItsVolume)
{
	AudioDriver driver("disk", "volume");
	SdlSoundDevice device(Mono);
	ASSERT_TRUE(device.HasDevice());
	const eng::AudioClip tone = Tone("tone440", 440, 1.0, 0.5);
	const uint64_t voice = device.Play(tone, 1.f, true);
	ASSERT_NE(voice, 0u);

	const double full = Rms(Listen(driver, 3));
	EXPECT_NEAR(full, 0.5 * 32767 / std::sqrt(2.0), 600); // a sine's RMS

	device.SetVolume(voice, 0.f);
	const std::vector<int16_t> muted = Listen(driver, 3);
	ASSERT_GE(muted.size(), 3 * Tenth);
	EXPECT_EQ(Peak(muted), 0);
	EXPECT_TRUE(device.IsPlaying(voice)); // music goes on silently

	device.SetVolume(voice, 0.5f);
	EXPECT_NEAR(Rms(Listen(driver, 3)) / full, 0.5, 0.05);
}

TEST(SdlSoundDevice, OneShotsPlayOverTheMusicAndEachOtherThenEnd)
{
	AudioDriver driver("disk", "overlap");
	SdlSoundDevice device(Mono);
	ASSERT_TRUE(device.HasDevice());
	const uint64_t music = device.Play(Tone("music220", 220, 1.0, 0.3), 0.5f, true);
	const double musicAlone = Rms(Listen(driver, 2));
	ASSERT_GT(musicAlone, 1000);

	const eng::AudioClip shotA = Tone("shot660", 660, 0.6, 0.3);
	const eng::AudioClip shotB = Tone("shot990", 990, 0.6, 0.3);
	const uint64_t a = device.Play(shotA, 1.f, false);
	const uint64_t b = device.Play(shotB, 1.f, false);
	ASSERT_NE(a, 0u);
	ASSERT_NE(b, 0u);
	EXPECT_NE(a, b);
	EXPECT_TRUE(device.IsPlaying(music) && device.IsPlaying(a) && device.IsPlaying(b));
	// Three unrelated tones: their powers add (0.15² + 0.3² + 0.3² against 0.15²).
	EXPECT_NEAR(Rms(Listen(driver, 2)) / musicAlone, 3.0, 0.3);

	driver.WaitFor(driver.Written(), 6 * Tenth);
	device.Update();
	EXPECT_FALSE(device.IsPlaying(a));
	EXPECT_FALSE(device.IsPlaying(b));
	EXPECT_TRUE(device.IsPlaying(music));
	EXPECT_NEAR(Rms(Listen(driver, 2)) / musicAlone, 1.0, 0.1);

	device.Stop(music);
	EXPECT_FALSE(device.IsPlaying(music));
	EXPECT_EQ(Peak(Listen(driver, 2)), 0);
}

TEST(SdlSoundDevice, MoreVoicesThanChannelsStillAllPlay)
{
	AudioDriver driver("disk", "many");
	SdlSoundDevice device(Mono); // 8 channels to start with
	ASSERT_TRUE(device.HasDevice());
	const eng::AudioClip tone = Tone("many", 330, 1.0, 0.01);
	std::vector<uint64_t> voices;
	for(int i = 0; i < 20; ++i)
		voices.push_back(device.Play(tone, 1.f, true));
	for(uint64_t v : voices)
		EXPECT_TRUE(device.IsPlaying(v)) << "voice " << v;
}

// No audio driver at all, or a driver whose device cannot be opened.
class NoDevice : public ::testing::TestWithParam<bool> {};

TEST_P(NoDevice, SaysSoOnceAndStaysSilent)
{
	const bool driverExists = GetParam();
	AudioDriver driver(driverExists ? "disk" : "wishlink-no-such-driver", "nodevice");
	if(driverExists)
		setenv("SDL_DISKAUDIOFILE", "/nonexistent/wishlink/out.raw", 1);
	eng::LogCapture log;
	SdlSoundDevice device(Mono);
	EXPECT_FALSE(device.HasDevice());
	const eng::AudioClip tone = Tone("silent", 440, 0.1, 0.5);
	for(int i = 0; i < 3; ++i)
	{
		const uint64_t voice = device.Play(tone, 1.f, i == 0);
		EXPECT_EQ(voice, 0u);
		device.SetVolume(voice, 0.5f);
		EXPECT_FALSE(device.IsPlaying(voice));
		device.Stop(voice);
		device.Update();
	}
	ASSERT_EQ(log.Lines().size(), 1u);
	EXPECT_EQ(log.Count("no sound device"), 1);
}

INSTANTIATE_TEST_SUITE_P(Drivers, NoDevice, ::testing::Bool(),
	[](const ::testing::TestParamInfo<bool> &info) { return info.param ? "DeviceFailsToOpen" : "NoDriver"; });

TEST(SdlSoundDevice, UnreadableClipIsReportedOnce)
{
	AudioDriver driver("disk", "unreadable");
	SdlSoundDevice device(Mono);
	ASSERT_TRUE(device.HasDevice());
	eng::AudioClip missing;
	missing.name = "missing";
	missing.file = "/nonexistent/wishlink/missing.ogg";
	eng::LogCapture log;
	EXPECT_EQ(device.Play(missing, 1.f, false), 0u);
	EXPECT_EQ(device.Play(missing, 1.f, true), 0u);
	ASSERT_EQ(log.Lines().size(), 1u);
	EXPECT_EQ(log.Count("/nonexistent/wishlink/missing.ogg"), 1);
}

} // namespace
