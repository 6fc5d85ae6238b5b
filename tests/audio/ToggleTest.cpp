// The HUD toggles of the sound and the vibration switches: what a press does,
// which picture each toggle shows, and that a destroyed or hidden toggle
// takes no part.
#include "audio/AudioManager.h"
#include "audio/FakeAndroidBridge.h"
#include "audio/SoundBtnUI.h"
#include "audio/SoundRig.h"
#include "audio/VibratorBtnUI.h"
#include "audio/VibratorManager.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "platform/headless/HeadlessSoundDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Kind = eng::SoundRecord::Kind;
using soundtest::Picture;
using wl::AudioManager;
using wl::SoundBtnUI;
using wl::VibratorBtnUI;
using wl::VibratorManager;

// The press test below expects a VibrationEffect one-shot, a class Android has from API level 26
// on, so the number after the first dash must not drop below 26.
const char *const Api26 = "Android OS 8.0.0 / API-26 (OPR6.170623.013/4283548)";

// A toggle object: an image, a button and the toggle component, created when activated.
template <class Toggle>
struct ToggleRig {
	eng::SceneObject *object = nullptr;
	eng::Image *image = nullptr;
	eng::Button *button = nullptr;
	Toggle *toggle = nullptr;
};

// Gives each test a world wired to settings, a recording sound device and a fake Android bridge,
// but no manager yet. A test writes its stored values and device model first, then calls
// CreateSound or CreateVibrator, then builds toggles, because a manager takes its starting state
// from the settings.
class ToggleFixture : public ::testing::Test {
protected:
	ToggleFixture()
	{
		world.SetSettings(&settings);
		world.SetSoundDevice(&device);
		world.SetAndroid(&bridge);
		world.GetDeviceInfo().operatingSystem = Api26;
	}
	void CreateSound() { audio.Build(world, soundtest::ManagerFirst); }
	void CreateVibrator() { world.CreateObject("Vibrator").AddComponent<VibratorManager>(); }

	ToggleRig<SoundBtnUI> SoundToggle(const std::string &name)
	{
		ToggleRig<SoundBtnUI> rig = Rig<SoundBtnUI>(name);
		// Rig hands the object back still inactive, so the pictures are in place before SetActive
		// brings the toggle to life. Activating first would start a toggle with null pictures.
		rig.toggle->soundOnSprite = soundOn;
		rig.toggle->soundOffSprite = soundOff;
		rig.object->SetActive(true);
		return rig;
	}
	ToggleRig<VibratorBtnUI> VibrationToggle(const std::string &name)
	{
		ToggleRig<VibratorBtnUI> rig = Rig<VibratorBtnUI>(name);
		rig.toggle->vibratorOnSprite = vibrateOn;
		rig.toggle->vibratorOffSprite = vibrateOff;
		rig.object->SetActive(true);
		return rig;
	}
	// Builds the parts both toggle kinds share and wires btn and btnImg, but leaves the activation
	// to the caller. That gap is what lets a test alter a field beforehand, as the test without a
	// button does when it clears btn.
	template <class Toggle>
	ToggleRig<Toggle> Rig(const std::string &name)
	{
		ToggleRig<Toggle> rig;
		eng::SceneObject &object = soundtest::Waiting(world, name);
		rig.object = &object;
		rig.image = object.AddComponent<eng::Image>();
		rig.button = object.AddComponent<eng::Button>();
		rig.toggle = object.AddComponent<Toggle>();
		rig.toggle->btn = rig.button;
		rig.toggle->btnImg = rig.image;
		return rig;
	}
	void Frame() { world.Step(1 / 60.f); }
	std::vector<eng::SoundRecord> Clicks() const
	{
		// Collects the plays of the click in the order they were recorded. Records pile up until
		// ClearRecords, so a test that wants the clicks of one press has to clear them just before
		// it.
		std::vector<eng::SoundRecord> out;
		for(const eng::SoundRecord &r : device.RecordsOf(Kind::Play))
			if(r.clip == "sounds/click.wav")
				out.push_back(r);
		return out;
	}
	int VibrateCalls() const
	{
		int n = 0;
		// rfind with position 0 can match only at the start of the line, so this is a prefix test,
		// and the bool adds 0 or 1. A line that begins with "VibrationEffect" is therefore not
		// counted.
		for(const std::string &line : bridge.journal)
			n += line.rfind("Vibrator.vibrate", 0) == 0;
		return n;
	}

	// The world is handed the addresses of settings and bridge, so both are declared ahead of it
	// and are destroyed after it. The device takes the world's address in its initializer and so
	// has to follow it.
	eng::Settings settings;
	FakeAndroidBridge bridge;
	eng::World world;
	eng::HeadlessSoundDevice device{&world};
	soundtest::AudioRig audio;
	std::shared_ptr<eng::Picture> soundOn = Picture("pictures/sound_on.png");
	std::shared_ptr<eng::Picture> soundOff = Picture("pictures/sound_off.png");
	std::shared_ptr<eng::Picture> vibrateOn = Picture("pictures/vibrate_on.png");
	std::shared_ptr<eng::Picture> vibrateOff = Picture("pictures/vibrate_off.png");
};

// --- the sound toggle -----------------------------------------------------------

class SoundToggleStart : public ToggleFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(SoundToggleStart, ShowsTheStoredStateFromTheFirstFrame)
{
	// Written before CreateSound so that the manager finds it when it starts. Both values are
	// tried, as a toggle stuck on one picture would pass with a single one.
	settings.SetInt("SoundOn", GetParam() ? 1 : 0);
	CreateSound();
	auto a = SoundToggle("A");
	EXPECT_EQ(a.image->sprite, nullptr) << "bound only once before the first frame";
	Frame();
	EXPECT_EQ(a.image->sprite, GetParam() ? soundOn : soundOff);
}

TEST_P(SoundToggleStart, PressPlaysTheClickAfterTheSwitchChanged)
{
	const bool startsOn = GetParam();
	settings.SetInt("SoundOn", startsOn ? 1 : 0);
	CreateSound();
	auto a = SoundToggle("A");
	Frame();
	// Drops what start-up recorded, so that both the click count and the check of the last record
	// speak of this press alone.
	device.ClearRecords();

	a.button->Click();
	EXPECT_EQ(AudioManager::SoundOn(world), !startsOn);
	// The fallback 99 is neither 0 nor 1, so a key that was never written fails here instead of
	// passing as a state.
	EXPECT_EQ(settings.GetInt("SoundOn", 99), startsOn ? 0 : 1);
	EXPECT_EQ(a.image->sprite, startsOn ? soundOff : soundOn);
	const std::vector<eng::SoundRecord> clicks = Clicks();
	ASSERT_EQ(clicks.size(), 1u);
	// Switching off clicks silently, switching on audibly.
	EXPECT_EQ(clicks[0].volume, startsOn ? 0.f : 1.f);
	EXPECT_EQ(device.Records().back().kind, Kind::Play) << "the click comes last";
}

INSTANTIATE_TEST_SUITE_P(Sound, SoundToggleStart, ::testing::Values(true, false),
	[](const ::testing::TestParamInfo<bool> &info) { return info.param ? "StartsOn" : "StartsOff"; });

TEST_F(ToggleFixture, SwitchingOffTurnsEveryBoundToggleToTheOffPicture)
{
	// Nothing is stored under "SoundOn" here, and both toggles are expected to show the on
	// picture: a missing value counts as on.
	CreateSound();
	auto a = SoundToggle("A");
	auto b = SoundToggle("B");
	Frame();
	ASSERT_EQ(a.image->sprite, soundOn);
	ASSERT_EQ(b.image->sprite, soundOn);

	// Only b is pressed, so a can change its picture only by being told of the switch, not through
	// its own button.
	b.button->Click();
	EXPECT_EQ(a.image->sprite, soundOff);
	EXPECT_EQ(b.image->sprite, soundOff);
	EXPECT_EQ(audio.musicSource->Volume(), 0.f);
	EXPECT_EQ(audio.effectSource->Volume(), 0.f);

	// A change from elsewhere reaches the toggles too.
	AudioManager::Switch(world);
	EXPECT_EQ(a.image->sprite, soundOn);
	EXPECT_EQ(b.image->sprite, soundOn);
}

TEST_F(ToggleFixture, BindingASecondToggleShowsTheFirstOneTheStateAgain)
{
	CreateSound();
	auto a = SoundToggle("A");
	Frame();
	// Were a left alone it would already show soundOn, and the check could not tell a fresh call
	// from an old one. With the stray picture in place, only b's binding can bring soundOn back.
	a.image->sprite = Picture("pictures/stray.png"); // anything but the state picture
	auto b = SoundToggle("B");
	Frame(); // b binds
	EXPECT_EQ(a.image->sprite, soundOn);
	EXPECT_EQ(b.image->sprite, soundOn);
}

TEST_F(ToggleFixture, DestroyedToggleIsNeitherToldNorClicked)
{
	CreateSound();
	// A toggle whose button and image live on other objects, which outlive it.
	eng::SceneObject &buttonObject = world.CreateObject("Button");
	eng::Button *button = buttonObject.AddComponent<eng::Button>();
	eng::SceneObject &imageObject = world.CreateObject("Image");
	eng::Image *image = imageObject.AddComponent<eng::Image>();
	eng::SceneObject &toggleObject = soundtest::Waiting(world, "Toggle");
	SoundBtnUI *toggle = toggleObject.AddComponent<SoundBtnUI>();
	toggle->btn = button;
	toggle->btnImg = image;
	toggle->soundOnSprite = soundOn;
	toggle->soundOffSprite = soundOff;
	toggleObject.SetActive(true);
	auto other = SoundToggle("Other");
	Frame();
	ASSERT_EQ(image->sprite, soundOn);

	// From here on the button and the image still exist while their toggle does not, so a binding
	// left behind would show as a changed picture, a switch or a click.
	world.Destroy(toggleObject);
	eng::LogCapture log;
	// Switches from on to off. The other toggle follows, while the orphaned image must keep the on
	// picture it had.
	AudioManager::Switch(world);
	EXPECT_EQ(image->sprite, soundOn) << "the destroyed toggle was told";
	EXPECT_EQ(other.image->sprite, soundOff);
	device.ClearRecords();
	// The sound is off at this point. A listener still attached would switch it on again and play
	// a click, so the state staying off and the empty click list together prove that the press
	// reached nothing.
	button->Click();
	EXPECT_FALSE(AudioManager::SoundOn(world)) << "the destroyed toggle's press still switched";
	EXPECT_TRUE(Clicks().empty());
	Frame();
	AudioManager::Switch(world);
	EXPECT_EQ(other.image->sprite, soundOn);
	EXPECT_TRUE(log.Lines().empty()) << ::testing::PrintToString(log.Lines());
}

TEST_F(ToggleFixture, ToggleWithoutAButtonSaysSoAndNeverBinds)
{
	CreateSound();
	auto rig = Rig<SoundBtnUI>("Broken");
	rig.toggle->btn = nullptr;
	// The sound is on by default, so a toggle that did bind would put this picture on the image.
	// The null sprite below thus means that no binding took place, not that a picture was lacking.
	rig.toggle->soundOnSprite = soundOn;
	eng::LogCapture log;
	rig.object->SetActive(true);
	Frame();
	EXPECT_EQ(log.Count("SoundBtnUI: no button to listen to"), 1);
	EXPECT_EQ(rig.image->sprite, nullptr);
}

// --- the vibration toggle -----------------------------------------------------------

class VibrationToggleStart : public ToggleFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(VibrationToggleStart, PressTicksOnceWhenSwitchingOnAndNeverWhenSwitchingOff)
{
	const bool startsOn = GetParam();
	settings.SetInt("VibratorEnable", startsOn ? 1 : 0);
	CreateVibrator();
	auto v = VibrationToggle("Vibration");
	Frame();
	EXPECT_EQ(v.image->sprite, startsOn ? vibrateOn : vibrateOff);

	v.button->Click();
	EXPECT_EQ(VibratorManager::VibratorEnable(world), !startsOn);
	EXPECT_EQ(settings.GetInt("VibratorEnable", 99), startsOn ? 0 : 1);
	EXPECT_EQ(v.image->sprite, startsOn ? vibrateOff : vibrateOn);
	// The switch changes before the tick is asked for: starting off, the press leaves vibration on
	// and one call gets through; starting on, it leaves it off and none does.
	EXPECT_EQ(VibrateCalls(), startsOn ? 0 : 1);
	if(!startsOn)
	{
		// The light tick: a 20 ms one-shot at amplitude 40.
		const std::string oneShot = "VibrationEffect.createOneShot (JI)Landroid/os/VibrationEffect; (long 20, int 40)";
		EXPECT_EQ(std::count(bridge.journal.begin(), bridge.journal.end(), oneShot), 1);
	}
}

INSTANTIATE_TEST_SUITE_P(Vibration, VibrationToggleStart, ::testing::Values(true, false),
	[](const ::testing::TestParamInfo<bool> &info) { return info.param ? "StartsOn" : "StartsOff"; });

struct ModelCase {
	const char *model;
	// Whether the toggle is expected to deactivate its own object on this model.
	bool hidden;
};

// GoogleTest finds this overload by argument lookup and prints the model in its messages; without
// it the struct would appear as raw bytes.
void PrintTo(const ModelCase &c, std::ostream *os)
{
	*os << c.model;
}

class VibrationToggleModel : public ToggleFixture, public ::testing::WithParamInterface<ModelCase> {};

TEST_P(VibrationToggleModel, PadsAndPodsHideTheToggleAndNeverBindIt)
{
	// Set before the toggle exists, since the toggle decides from the model whether to hide when
	// it starts.
	world.GetDeviceInfo().deviceModel = GetParam().model;
	CreateVibrator();
	auto v = VibrationToggle("Vibration");
	Frame();
	// Vibration starts on, so this switches it off. A bound toggle must now show vibrateOff, while
	// a hidden one must still have the null sprite it began with.
	VibratorManager::Switch(world);
	if(GetParam().hidden)
	{
		EXPECT_FALSE(v.object->ActiveSelf());
		EXPECT_EQ(v.button->ListenerCount(), 0u);
		EXPECT_EQ(v.image->sprite, nullptr);
	}
	else
	{
		EXPECT_TRUE(v.object->ActiveSelf());
		EXPECT_EQ(v.button->ListenerCount(), 1u);
		EXPECT_EQ(v.image->sprite, vibrateOff);
	}
}

// "iPad" without a number hides the toggle just as "iPad8,1" does, whereas "ipad" does not, so the
// model is compared with regard to case.
INSTANTIATE_TEST_SUITE_P(Models, VibrationToggleModel,
	::testing::Values(ModelCase{"iPad", true}, ModelCase{"iPad8,1", true}, ModelCase{"iPod9,1", true},
		ModelCase{"iPhone12,1", false}, ModelCase{"ipad", false}, ModelCase{"Pixel 7", false}));

} // namespace
