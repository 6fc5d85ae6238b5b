/*
 * Checks the vibration switch and its triggers against a fake Android bridge whose journal lists
 * the calls made, so that a vibration can be counted. Tests put settings and device info into a
 * world, create the manager, and then call static functions with that world or with a component
 * living in it. A trigger looks at the switch first, then connects to Android and reads the API
 * level from the system description, and vibrates last; the tests stop it at each of these points.
 * Settings must be written before the manager is created, as it reads its state from them.
 */
#include "audio/VibratorManager.h"
#include "audio/AndroidTaptic.h"
#include "audio/FakeAndroidBridge.h"
#include "audio/RegisterAudio.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using wl::AndroidTaptic;
using wl::VibratorManager;

const char *const Api26 = "Android OS 8.0.0 / API-26 (OPR6.170623.013/4283548)";

// Any component, to own a listener binding.
class ToggleProbe : public eng::Component {
	ENG_COMPONENT(ToggleProbe, eng::Component)
};
// The probe has no fields to describe, so the body stays empty.
void ToggleProbe::Describe(eng::TypeBuilder<ToggleProbe> &) {}
ENG_DEFINE_COMPONENT(ToggleProbe)

// A world on a fake Android device at API level 26 whose settings start as given.
class VibratorFixture : public ::testing::Test {
protected:
	VibratorFixture()
	{
		world.SetSettings(&settings);
		world.SetAndroid(&bridge);
		world.GetDeviceInfo().operatingSystem = Api26;
	}
	VibratorManager &CreateManager() { return *world.CreateObject("Vibrator").AddComponent<VibratorManager>(); }
	int VibrateCalls() const
	{
		int n = 0;
		// Counts a line only if it starts with "Vibrator.vibrate": position 0 keeps rfind from
		// searching further along. Lines about connecting or building an effect add nothing.
		for(const std::string &line : bridge.journal)
			n += line.rfind("Vibrator.vibrate", 0) == 0;
		return n;
	}

	// Settings and bridge come before the world, which is given their addresses, so that they are
	// still alive while it is destroyed.
	eng::Settings settings;
	FakeAndroidBridge bridge;
	eng::World world;
};

// --- the stored switch --------------------------------------------------------

struct StoredCase {
	std::optional<int> stored; // none: a first run
	bool on;
};

void PrintTo(const StoredCase &c, std::ostream *os)
{
	*os << "stored " << (c.stored ? std::to_string(*c.stored) : std::string("nothing"));
}

class StoredSwitch : public VibratorFixture, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredSwitch, OnlyAStoredOneMeansOn)
{
	// With no value in the case the key is left unwritten, so the manager meets settings as they
	// are on a first run.
	if(GetParam().stored)
		settings.SetInt("VibratorEnable", *GetParam().stored);
	CreateManager();
	EXPECT_EQ(VibratorManager::VibratorEnable(world), GetParam().on);
	// The manager also writes its reading back: a missing value becomes 1, and 2 or -1 becomes 0.
	// The fallback 99 would betray a key that was left unwritten.
	EXPECT_EQ(settings.GetInt("VibratorEnable", 99), GetParam().on ? 1 : 0);
	VibratorManager::Trigger(world, 1);
	EXPECT_EQ(VibrateCalls(), GetParam().on ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Values, StoredSwitch,
	::testing::Values(StoredCase{std::nullopt, true}, StoredCase{1, true}, StoredCase{0, false}, StoredCase{2, false},
		StoredCase{-1, false}));

TEST_F(VibratorFixture, SwitchedOffTriggerDoesNotEvenConnectToAndroid)
{
	settings.SetInt("VibratorEnable", 0);
	CreateManager();
	for(int level = 0; level <= 6; ++level)
		VibratorManager::Trigger(world, level);
	EXPECT_TRUE(bridge.journal.empty());
	// The taptic state is created in the world on demand, so its absence shows that the trigger
	// stopped at the switch and did not get as far as the Android side.
	EXPECT_EQ(world.FindSystem<AndroidTaptic::State>(), nullptr);

	// Vibration was stored as off, so this turns it on. The journal was empty until now, which
	// makes its first line the start of the connection.
	VibratorManager::Switch(world);
	VibratorManager::Trigger(world, 1);
	ASSERT_FALSE(bridge.journal.empty());
	EXPECT_EQ(bridge.journal.front(), "PlayerClass");
	EXPECT_EQ(VibrateCalls(), 1);
}

TEST_F(VibratorFixture, TriggerBeforeAnyManagerExistsDoesNothing)
{
	VibratorManager::Trigger(world, 1);
	EXPECT_TRUE(bridge.journal.empty());
}

// The board's form plays in the caller's world while that world has a
// manager: another world's manager, switched on, does not count.
TEST_F(VibratorFixture, BoardFormPlaysOnlyWhileTheCallersWorldHasAManager)
{
	const ToggleProbe &caller = *world.CreateObject("Board").AddComponent<ToggleProbe>();
	eng::Settings otherSettings;
	FakeAndroidBridge otherBridge;
	eng::World other;
	other.SetSettings(&otherSettings);
	other.SetAndroid(&otherBridge);
	other.GetDeviceInfo().operatingSystem = Api26;
	other.CreateObject("Vibrator").AddComponent<VibratorManager>();
	// Makes sure the other world's manager would let a vibration through, so that the silence
	// checked next cannot come from a switch that is off.
	ASSERT_TRUE(VibratorManager::VibratorEnable(other));
	VibratorManager::Trigger(caller, 1);
	EXPECT_EQ(VibrateCalls(), 0);
	EXPECT_TRUE(otherBridge.journal.empty());

	VibratorManager &manager = CreateManager();
	VibratorManager::Trigger(caller, 1);
	// 0.2 s of game time is more than the 0.1 s interval asked for below, so the limited trigger
	// is due. Together with the plain trigger before it, that makes two calls.
	world.Step(0.2f);
	VibratorManager::UpdateTrigger(caller, 1, 0.1f);
	EXPECT_EQ(VibrateCalls(), 2);
	world.Destroy(manager.Object());
	VibratorManager::Trigger(caller, 1);
	// An interval of 0 rules out the rate limit as the cause of the silence: the count stays at 2
	// because the caller's world no longer has a manager.
	VibratorManager::UpdateTrigger(caller, 1, 0.f);
	EXPECT_EQ(VibrateCalls(), 2);
	EXPECT_TRUE(otherBridge.journal.empty());
}

TEST(AudioTypes, RegistersTheVibrationSwitchForContent)
{
	wl::RegisterAudioTypes();
	const eng::TypeInfo *type = eng::TypeRegistry::Find("VibratorManager");
	ASSERT_NE(type, nullptr);
	ASSERT_TRUE(type->create);
	// Ownership of the new component passes to the caller, so it is held in a unique_ptr and freed
	// when the test ends.
	const std::unique_ptr<eng::Component> made = type->create();
	EXPECT_NE(dynamic_cast<VibratorManager *>(made.get()), nullptr);
}

TEST_F(VibratorFixture, SwitchStoresAndEveryBoundToggleFollows)
{
	CreateManager();
	std::vector<std::string> told;
	// Binding calls back at once with the current state, and in the order of binding. That gives 1
	// entry for a, 2 when b binds, and 2 for each of the two switches: 7 in all.
	VibratorManager::BindEvent(world, [&](bool on) { told.push_back(std::string("a:") + (on ? "on" : "off")); });
	VibratorManager::BindEvent(world, [&](bool on) { told.push_back(std::string("b:") + (on ? "on" : "off")); });
	VibratorManager::Switch(world);
	EXPECT_EQ(settings.GetInt("VibratorEnable", 99), 0);
	VibratorManager::Switch(world);
	EXPECT_EQ(settings.GetInt("VibratorEnable", 99), 1);
	// Binding b tells a again; each switch tells both.
	const std::vector<std::string> expected = {"a:on", "a:on", "b:on", "a:off", "b:off", "a:on", "b:on"};
	EXPECT_EQ(told, expected);
}

TEST_F(VibratorFixture, ToggleDestroyedWithItsObjectIsNoLongerTold)
{
	CreateManager();
	eng::SceneObject &toggle = world.CreateObject("Toggle");
	ToggleProbe &owner = *toggle.AddComponent<ToggleProbe>();
	// Binding the owned callback brings toldOwned to 1, and binding the free one raises it to 2
	// and toldFree to 1. The switch after the destruction then reaches only the free callback,
	// leaving both at 2.
	int toldOwned = 0, toldFree = 0;
	VibratorManager::BindEvent(
		world, [&](bool) { ++toldOwned; }, &owner);
	VibratorManager::BindEvent(world, [&](bool) { ++toldFree; });
	world.Destroy(toggle);
	world.Step(0.1f);
	VibratorManager::Switch(world);
	EXPECT_EQ(toldOwned, 2); // its own binding and the next one, before the destruction
	EXPECT_EQ(toldFree, 2);  // its binding and the switch
}

// --- rate-limited trigger -------------------------------------------------------

TEST_F(VibratorFixture, UpdateTriggerEveryFrameVibratesAboutTenTimesASecond)
{
	CreateManager();
	std::vector<double> times;
	// 600 frames of 1/60 s are 10 s, so an interval of 0.1 s allows at most 100 vibrations. If
	// rounding makes each wait last 7 frames instead of 6, 600 / 7 still gives 85, the lower
	// bound.
	for(int frame = 0; frame < 600; ++frame)
	{
		world.Step(1 / 60.f);
		const int before = VibrateCalls();
		VibratorManager::UpdateTrigger(world, 1, 0.1f);
		if(VibrateCalls() > before)
			times.push_back(world.Time());
	}
	ASSERT_GE(times.size(), 85u);
	EXPECT_LE(times.size(), 100u);
	EXPECT_NEAR(times.front(), 0.1, 1e-6);
	for(size_t i = 1; i < times.size(); ++i)
		EXPECT_GE(times[i] - times[i - 1], 0.1 - 1e-6) << "vibrations " << i - 1 << " and " << i;
}

TEST_F(VibratorFixture, UpdateTriggerWaitsForTheIntervalAfterStart)
{
	CreateManager();
	// The interval is measured from time 0 even though nothing has vibrated yet, so the calls at 0
	// and 0.05 s are too early. The one at 0.1 s is let through, as reaching the interval is
	// enough.
	VibratorManager::UpdateTrigger(world, 1, 0.1f); // game time 0
	world.Step(0.05f);
	VibratorManager::UpdateTrigger(world, 1, 0.1f);
	EXPECT_EQ(VibrateCalls(), 0);
	world.Step(0.05f);
	VibratorManager::UpdateTrigger(world, 1, 0.1f);
	EXPECT_EQ(VibrateCalls(), 1);
}

// --- device model questions -----------------------------------------------------

struct ModelCase {
	const char *model;
	bool padOrPod;
	bool taptic;
};

void PrintTo(const ModelCase &c, std::ostream *os)
{
	*os << c.model;
}

class DeviceModel : public VibratorFixture, public ::testing::WithParamInterface<ModelCase> {};

TEST_P(DeviceModel, HidesTheToggleOnPadsAndPodsAndFindsTheTapticEngine)
{
	world.GetDeviceInfo().deviceModel = GetParam().model;
	EXPECT_EQ(VibratorManager::IsiPadOriPod(world), GetParam().padOrPod);
	EXPECT_EQ(VibratorManager::IsTapticEngine(world), GetParam().taptic);
}

// The taptic answer turns from no to yes between iPhone8 and iPhone9, and 10 and 12 also give yes,
// so the number is compared as a whole and not by its first digit. "iPhone" and "iPhoneX,1" have
// no number to read and simply give no.
INSTANTIATE_TEST_SUITE_P(Models, DeviceModel,
	::testing::Values(ModelCase{"iPhone8,1", false, false}, ModelCase{"iPhone9,1", false, true},
		ModelCase{"iPhone10,3", false, true}, ModelCase{"iPhone12,8", false, true}, ModelCase{"iPad7,5", true, false},
		ModelCase{"iPod9,1", true, false}, ModelCase{"ipad7,5", false, false}, ModelCase{"iPhone", false, false},
		ModelCase{"iPhoneX,1", false, false}, ModelCase{"Pixel 6", false, false}, ModelCase{"Desktop", false, false}));

// --- API level ------------------------------------------------------------------

struct ApiCase {
	const char *description;
	int level; // -1: the parse fails
};

void PrintTo(const ApiCase &c, std::ostream *os)
{
	*os << c.description;
}

class ApiLevel : public ::testing::TestWithParam<ApiCase> {};

TEST_P(ApiLevel, IsTheNumberAfterTheFirstDash)
{
	// A description that cannot be read is reported by an exception, not by a special level; -1 is
	// just this table's mark for it.
	if(GetParam().level < 0)
		EXPECT_THROW(AndroidTaptic::ParseApiLevel(GetParam().description), std::runtime_error);
	else
		EXPECT_EQ(AndroidTaptic::ParseApiLevel(GetParam().description), GetParam().level);
}

// Blanks before the number are skipped, so "API- 9" gives 9, and the number may end at a blank or
// at the end of the text. No dash, nothing after the dash, or a letter on either side of the
// digits, as in "x2" and "2x", fails.
INSTANTIATE_TEST_SUITE_P(Descriptions, ApiLevel,
	::testing::Values(ApiCase{Api26, 26}, ApiCase{"Android OS 7.1.1 / API-25 (NMF26F/3425388)", 25},
		ApiCase{"Android OS 2.3 / API- 9 (GRH78)", 9}, ApiCase{"Android OS 14 / API-34", 34},
		ApiCase{"API-100 (x)", 100}, ApiCase{"Linux", -1}, ApiCase{"Android OS / API-", -1},
		ApiCase{"Android OS / API-   (x)", -1}, ApiCase{"Android OS / API-x2 (y)", -1},
		ApiCase{"Android OS / API-2x (y)", -1}));

TEST_F(VibratorFixture, DescriptionWithoutDashFailsAndTriggerLogsIt)
{
	world.GetDeviceInfo().operatingSystem = "Linux 6.1";
	CreateManager();
	eng::LogCapture log;
	// The parse failure does not leave Trigger: it ends up as a log line that names the level
	// asked for and quotes the description, and the switch stays on.
	VibratorManager::Trigger(world, 1);
	EXPECT_EQ(log.Count("VibratorManager.Trigger(1)"), 1);
	EXPECT_EQ(log.Count("\"Linux 6.1\""), 1);
	EXPECT_EQ(VibrateCalls(), 0);
	EXPECT_TRUE(VibratorManager::VibratorEnable(world));
	// The level is only kept once it was read: the next trigger tries again.
	VibratorManager::Trigger(world, 2);
	EXPECT_EQ(log.Count("VibratorManager.Trigger(2)"), 1);
}

// --- desktop ------------------------------------------------------------------

TEST(VibratorDesktop, WithoutAndroidEveryTriggerIsQuietAfterOneLogLine)
{
	// No Android bridge is set, which is what makes this world a desktop one.
	eng::World world;
	world.GetDeviceInfo().operatingSystem = "Linux"; // would not parse: it must never be read
	world.CreateObject("Vibrator").AddComponent<VibratorManager>();
	eng::LogCapture log;
	for(int frame = 0; frame < 100; ++frame)
	{
		world.Step(1 / 60.f);
		// frame % 7 runs through the levels 0 to 6 again and again, so the single log line has to
		// hold across all levels and across both kinds of trigger.
		VibratorManager::Trigger(world, frame % 7);
		VibratorManager::UpdateTrigger(world, 1, 0.1f);
	}
	ASSERT_EQ(log.Lines().size(), 1u);
	// A desktop player needs no word of it: the line is for developers only.
	EXPECT_EQ(log.Count("no Android runtime", eng::LogLevel::Debug), 1);
}

} // namespace
