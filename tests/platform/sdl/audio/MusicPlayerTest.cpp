// The game's music player and sound switch over the SDL2_mixer sound device,
// heard through SDL's disk audio driver: the real music from the content is
// written out while sound is on, and silence while it is off.
#include "audio/AudioManager.h"
#include "audio/BGMManager.h"
#include "audio/SFXManager.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/RegisterRender.h"
#include "engine/content/RegisterSound.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/sound/AudioClip.h"
#include "engine/sound/SoundSource.h"
#include "platform/sdl/SdlSoundDevice.h"
#include "platform/sdl/audio/DiskAudio.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using audiotest::AudioDriver;
using audiotest::Peak;
using audiotest::Rms;

const sdl::SdlSoundDevice::Options Mono{44100, 1, 512, 8};
const size_t Slack = 4 * 512; // samples that may already be mixed when a change is made
const size_t Tenth = 4410;

std::string ContentFolder()
{
	const char *dir = std::getenv("WL_CONTENT_DIR");
	return dir ? std::string(dir) : std::string(WL_SOURCE_DIR) + "/content";
}

std::vector<int16_t> Listen(const AudioDriver &driver, int tenths)
{
	const size_t from = driver.Written() + Slack;
	driver.WaitFor(from, static_cast<size_t>(tenths) * Tenth);
	return driver.Read(from);
}

TEST(MusicPlayer, ContentMusicIsHeardWhileSoundIsOnAndSilentWhileOff)
{
	AudioDriver driver("disk", "music-player");
	sdl::SdlSoundDevice device(Mono);
	ASSERT_TRUE(device.HasDevice());
	eng::RegisterContentTypes();
	eng::RegisterRenderTypes();
	eng::RegisterSoundTypes();
	eng::ContentLibrary library(ContentFolder());
	const std::shared_ptr<eng::AudioClip> music = library.Load<eng::AudioClip>("sounds/music.ogg");
	ASSERT_NE(music, nullptr);

	eng::Settings settings;
	eng::World world;
	world.SetSettings(&settings);
	world.SetSoundDevice(&device);
	// As the game scene lists them: the manager, created before its players.
	eng::SceneObject &audio = world.CreateObject("Audio");
	audio.SetActive(false);
	eng::SceneObject &musicObject = world.CreateObject("Music", &audio);
	eng::SceneObject &effectObject = world.CreateObject("Effects", &audio);
	auto *manager = audio.AddComponent<wl::AudioManager>();
	eng::SoundSource *source = musicObject.AddComponent<eng::SoundSource>();
	auto *player = musicObject.AddComponent<wl::BGMManager>();
	effectObject.AddComponent<eng::SoundSource>();
	manager->bgmManager = player;
	manager->sfxManager = effectObject.AddComponent<wl::SFXManager>();
	player->bgm_clip_list = {music};
	audio.SetActive(true);
	world.Step(1 / 60.f);
	ASSERT_TRUE(source->IsPlaying());

	const std::vector<int16_t> on = Listen(driver, 3);
	ASSERT_GE(on.size(), 3 * Tenth);
	EXPECT_GT(Rms(on), 1000);

	wl::AudioManager::SoundOn(world, false);
	world.Step(1 / 60.f);
	const std::vector<int16_t> off = Listen(driver, 3);
	ASSERT_GE(off.size(), 3 * Tenth);
	EXPECT_EQ(Peak(off), 0);
	EXPECT_TRUE(source->IsPlaying()) << "the music goes on silently";

	wl::AudioManager::SoundOn(world, true);
	world.Step(1 / 60.f);
	EXPECT_GT(Rms(Listen(driver, 3)), 1000);
}

} // namespace
