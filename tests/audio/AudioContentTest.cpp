// The audio objects and the two HUD toggles as the content scene lays them
// out: loaded from the content folder, played headless, and pressed through
// the pointer the way a finger would.
#include "app/Registration.h"
#include "audio/AudioManager.h"
#include "audio/SoundBtnUI.h"
#include "audio/VibratorBtnUI.h"
#include "audio/VibratorManager.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "platform/headless/HeadlessSoundDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

namespace {

// The scene that holds the audio objects and the toggles.
const char *const AudioScene = "scenes/game.json";
const char *const HudCanvas = "Canvas";

// The environment variable wins when it is set and not empty. An unset or empty one falls back to
// the content folder below the source directory fixed at build time.
std::string ContentFolder()
{
	const char *dir = std::getenv("WL_CONTENT_DIR");
	return dir && *dir ? std::string(dir) : std::string(WL_SOURCE_DIR) + "/content";
}

// A toggle's rectangle on the screen: left, bottom, right, top.
glm::vec4 ScreenRect(const eng::SceneObject &object, const eng::Camera &camera)
{
	// Corners 0 and 2 lie on one diagonal, so projecting these two is enough to bound a rectangle
	// that is not turned on the screen.
	std::array<glm::vec3, 4> corners;
	object.GetComponent<eng::RectTransform>()->GetWorldCorners(corners);
	const glm::vec3 a = camera.WorldToScreenPoint(corners[0]);
	const glm::vec3 b = camera.WorldToScreenPoint(corners[2]);
	return {a.x, a.y, b.x, b.y};
}

// Each test gets a freshly loaded scene, a frame already stepped, and the camera that turns layout
// into screen points. The device is built from the world's address, so world has to stay declared
// before it.
class AudioContent : public ::testing::Test {
protected:
	void SetUp() override
	{
		// The scene is loaded right after this, so the types it names must be registered first.
		RegisterAllTypes();
		world.SetSettings(&settings);
		world.SetSoundDevice(&device);
		world.SetContent(&library);
		world.SetScreenSize({1080, 2340});
		// A fatal failure in SetUp makes the test body be skipped, so tests may use the scene
		// without checking that it loaded.
		ASSERT_TRUE(library.LoadScene(world, AudioScene))
			<< library.Errors().size()
			<< " errors, the first: " << (library.Errors().empty() ? "" : library.Errors()[0].Text());
		world.Step(1 / 60.f);
		camera = world.Find(std::string(HudCanvas))->GetComponent<eng::Canvas>()->camera.Get();
		ASSERT_NE(camera, nullptr);
	}
	// Press and release go into separate frames, so the interface sees a held pointer before it is
	// let go. Both use the centre of the rectangle: edges at 900 and 1000 give 950.
	void Tap(const eng::SceneObject &object)
	{
		const glm::vec4 r = ScreenRect(object, *camera);
		const glm::vec2 centre((r.x + r.z) / 2, (r.y + r.w) / 2);
		world.GetInput().QueuePointerDown(centre);
		world.Step(1 / 60.f);
		world.GetInput().QueuePointerUp(centre);
		world.Step(1 / 60.f);
	}
	eng::SceneObject &Toggle(const char *name) { return *world.Find(std::string(HudCanvas) + "/" + name); }
	const std::string &Shown(const char *name) { return Toggle(name).GetComponent<eng::Image>()->sprite->Path(); }

	eng::Settings settings;
	eng::ContentLibrary library{ContentFolder()};
	eng::World world;
	eng::HeadlessSoundDevice device{&world};
	eng::Camera *camera = nullptr;
};

TEST_F(AudioContent, MusicLoopsFromTheStartAndTheTogglesShowTheSwitches)
{
	ASSERT_EQ(device.PlayingVoices().size(), 1u);
	const uint64_t music = device.PlayingVoices()[0];
	EXPECT_EQ(device.VoiceClip(music), "sounds/music.ogg");
	EXPECT_EQ(device.VoiceVolume(music), 1.f);
	EXPECT_TRUE(device.RecordsOf(eng::SoundRecord::Kind::Play)[0].loop);
	EXPECT_EQ(Shown("SoundToggle"), "pictures/sound_on.png");
	EXPECT_EQ(Shown("VibrationToggle"), "pictures/vibrate_on.png");
}

TEST_F(AudioContent, TogglesSitSmallInTheTopRightCornerApart)
{
	const glm::vec2 screen = world.ScreenSize();
	const glm::vec4 sound = ScreenRect(Toggle("SoundToggle"), *camera);
	const glm::vec4 vibration = ScreenRect(Toggle("VibrationToggle"), *camera);
	// On the 1080 by 2340 screen these limits mean a left edge beyond 648, a bottom edge above
	// 1989 and a width under 162.
	for(const glm::vec4 &r : {sound, vibration})
	{
		EXPECT_GT(r.x, screen.x * 0.6f);
		EXPECT_LE(r.z, screen.x);
		EXPECT_GT(r.y, screen.y * 0.85f);
		EXPECT_LE(r.w, screen.y);
		EXPECT_LT(r.z - r.x, screen.x * 0.15f) << "small";
	}
	EXPECT_TRUE(vibration.z <= sound.x || sound.z <= vibration.x) << "side by side, not over each other";
	// Clear of the counters' row along the top.
	const glm::vec4 counters = ScreenRect(*world.Find("Canvas/Hud/Counters"), *camera);
	// Screen y grows upwards, so the higher of the two top edges must not pass the bottom edge of
	// the counters.
	EXPECT_LE(std::max(sound.w, vibration.w), counters.y);
}

TEST_F(AudioContent, TappingTheTogglesSwitchesSoundAndVibrationOff)
{
	// The voice is noted before the tap, so the volume check below proves that this same voice was
	// muted, not replaced.
	const uint64_t music = device.PlayingVoices().at(0);
	Tap(Toggle("SoundToggle"));
	EXPECT_FALSE(wl::AudioManager::SoundOn(world));
	// The default of 99 tells a stored 0 from a key that was never written.
	EXPECT_EQ(settings.GetInt("SoundOn", 99), 0);
	EXPECT_EQ(device.VoiceVolume(music), 0.f);
	// The tap still plays its click, but the record carries volume 0 because the sound is already
	// off.
	const eng::SoundRecord click = device.RecordsOf(eng::SoundRecord::Kind::Play).back();
	EXPECT_EQ(click.clip, "sounds/click.wav");
	EXPECT_EQ(click.volume, 0.f);
	EXPECT_EQ(Shown("SoundToggle"), "pictures/sound_off.png");

	Tap(Toggle("VibrationToggle"));
	EXPECT_FALSE(wl::VibratorManager::VibratorEnable(world));
	EXPECT_EQ(settings.GetInt("VibratorEnable", 99), 0);
	EXPECT_EQ(Shown("VibrationToggle"), "pictures/vibrate_off.png");
	EXPECT_FALSE(wl::AudioManager::SoundOn(world)) << "the vibration toggle leaves sound alone";
}

} // namespace
