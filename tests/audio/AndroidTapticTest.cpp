/*
 * Triggers vibrations in a world whose Android side is a fake bridge, and compares the journal of
 * calls the bridge received, text for text, with the expected list. A trigger reads the API level
 * from the device's system string, connects to the vibrator service on first use, then builds a
 * VibrationEffect on API 26 or makes a plain vibrate call on API 25. The connection, the API level
 * and the effect class are kept in the world between calls, so a test sets its device and faults
 * before the first trigger.
 */
#include "audio/AndroidTaptic.h"
#include "audio/FakeAndroidBridge.h"
#include "audio/VibratorManager.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace {

using wl::AndroidTaptic;
using wl::VibratorManager;

using Calls = std::vector<std::string>;

// The two strings sit on either side of the API level that brought in VibrationEffect.
const char *const Api25 = "Android OS 7.1.1 / API-25 (NMF26F/3425388)";
const char *const Api26 = "Android OS 8.0.0 / API-26 (OPR6.170623.013/4283548)";
// The calls that lead from the player class over its activity to the vibrator service, expected
// once at the head of the journal.
const Calls Connection = {"PlayerClass", "Player.currentActivity Landroid/app/Activity;",
	"Activity.getSystemService (Ljava/lang/String;)Ljava/lang/Object; (String \"vibrator\")"};
const char *const FindEffect = "FindClass android.os.VibrationEffect";
const char *const OneShot = "VibrationEffect.createOneShot (JI)Landroid/os/VibrationEffect; ";
const char *const Waveform = "VibrationEffect.createWaveform ([J[II)Landroid/os/VibrationEffect; ";
const char *const VibrateEffect = "Vibrator.vibrate (Landroid/os/VibrationEffect;)V ";

// A world with vibration on, on a fake Android device.
class TapticFixture : public ::testing::Test {
protected:
	TapticFixture()
	{
		world.SetAndroid(&bridge);
		world.GetDeviceInfo().operatingSystem = Api26;
		world.CreateObject("Vibrator").AddComponent<VibratorManager>();
	}
	// The journal after the connection calls.
	Calls AfterConnection() const
	{
		// The length is checked first, as std::equal would read past the end of a shorter journal.
		// The text returned otherwise matches no expected list, so the comparison fails with a
		// readable reason.
		if(bridge.journal.size() < Connection.size() ||
			!std::equal(Connection.begin(), Connection.end(), bridge.journal.begin()))
			return {"(no connection)"};
		return Calls(bridge.journal.begin() + static_cast<long>(Connection.size()), bridge.journal.end());
	}

	// Declared before the world, which holds a pointer to it, and so destroyed after it.
	FakeAndroidBridge bridge;
	eng::World world;
};

struct DispatchCase {
	const char *device;
	int level;
	Calls calls;
};

// GoogleTest finds this by its name and prints it for a failing case instead of the raw bytes.
void PrintTo(const DispatchCase &c, std::ostream *os)
{
	*os << "level " << c.level << " on " << c.device;
}

class Dispatch : public TapticFixture, public ::testing::WithParamInterface<DispatchCase> {};

TEST_P(Dispatch, EachPatternMakesExactlyTheseCalls)
{
	world.GetDeviceInfo().operatingSystem = GetParam().device;
	eng::LogCapture log;
	VibratorManager::Trigger(world, GetParam().level);
	EXPECT_EQ(AfterConnection(), GetParam().calls);
	// The streamed part is evaluated only on failure, when there is a first line to show.
	EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
}

std::string S(const char *a, const char *b)
{
	return std::string(a) + b;
}

// Single pulses are a length in milliseconds and a strength. Waveforms pair each length with a
// strength, 0 being a pause, and -1 means no repeat. Level 4 is thus 20 ms at 40, a 20 ms pause
// and 80 ms at 255: the pulse of level 1 followed by that of level 3. Levels 7 and -1 still
// connect but vibrate nothing.
INSTANTIATE_TEST_SUITE_P(Api26, Dispatch,
	::testing::Values(DispatchCase{Api26, 0,
						  {FindEffect, S(OneShot, "(long 20, int 40)"), S(VibrateEffect, "(createOneShot#1)")}},
		DispatchCase{Api26, 1, {FindEffect, S(OneShot, "(long 20, int 40)"), S(VibrateEffect, "(createOneShot#1)")}},
		DispatchCase{Api26, 2, {FindEffect, S(OneShot, "(long 40, int 120)"), S(VibrateEffect, "(createOneShot#1)")}},
		DispatchCase{Api26, 3, {FindEffect, S(OneShot, "(long 80, int 255)"), S(VibrateEffect, "(createOneShot#1)")}},
		DispatchCase{Api26, 4,
			{FindEffect, S(Waveform, "(long[] {0, 20, 20, 80}, int[] {0, 40, 0, 255}, int -1)"),
				S(VibrateEffect, "(createWaveform#1)")}},
		DispatchCase{Api26, 5,
			{FindEffect, S(Waveform, "(long[] {0, 80, 20, 40}, int[] {0, 255, 0, 120}, int -1)"),
				S(VibrateEffect, "(createWaveform#1)")}},
		DispatchCase{Api26, 6,
			{FindEffect,
				S(Waveform, "(long[] {0, 40, 20, 40, 20, 80, 20, 20}, int[] {0, 120, 0, 120, 0, 255, 0, 40}, int -1)"),
				S(VibrateEffect, "(createWaveform#1)")}},
		DispatchCase{Api26, 7, {}}, DispatchCase{Api26, -1, {}}));

// The plain calls take no strength, so only the lengths remain. A pattern alternates pause and
// pulse, starting with a pause, hence the leading 0.
INSTANTIATE_TEST_SUITE_P(Api25, Dispatch,
	::testing::Values(DispatchCase{Api25, 0, {"Vibrator.vibrate (J)V (long 20)"}},
		DispatchCase{Api25, 1, {"Vibrator.vibrate (J)V (long 20)"}},
		DispatchCase{Api25, 2, {"Vibrator.vibrate (J)V (long 40)"}},
		DispatchCase{Api25, 3, {"Vibrator.vibrate (J)V (long 80)"}},
		DispatchCase{Api25, 4, {"Vibrator.vibrate ([JI)V (long[] {0, 20, 20, 80}, int -1)"}},
		DispatchCase{Api25, 5, {"Vibrator.vibrate ([JI)V (long[] {0, 80, 20, 40}, int -1)"}},
		DispatchCase{Api25, 6, {"Vibrator.vibrate ([JI)V (long[] {0, 40, 20, 40, 20, 80, 20, 20}, int -1)"}}));

TEST_F(TapticFixture, ConnectsOnceAndMakesANewEffectForEveryCall)
{
	for(int i = 0; i < 3; ++i)
		VibratorManager::Trigger(world, 1);
	// The class is looked up once, while the number after # counts up with each new effect.
	const Calls expected = {FindEffect, S(OneShot, "(long 20, int 40)"), S(VibrateEffect, "(createOneShot#1)"),
		S(OneShot, "(long 20, int 40)"), S(VibrateEffect, "(createOneShot#2)"), S(OneShot, "(long 20, int 40)"),
		S(VibrateEffect, "(createOneShot#3)")};
	EXPECT_EQ(AfterConnection(), expected);
}

TEST_F(TapticFixture, OperationsWithoutAGameCallerReachTheVibrator)
{
	AndroidTaptic::AndroidVibrate(world, {0, 10, 5, 10}, 2);
	AndroidTaptic::AndroidCancelVibrations(world);
	// Both this and the next call use the plain vibrate with a fixed length, 40 and 400 ms, even
	// on API 26.
	AndroidTaptic::Vibrate(world);
	AndroidTaptic::Vib(world);
	world.GetDeviceInfo().operatingSystem = Api25;
	// The API level is remembered after its first reading, so changing the string alone would not
	// be noticed.
	world.System<AndroidTaptic::State>()._sdkVersion = -1; // as on another device
	AndroidTaptic::AndroidVibrate(world, {0, 10, 5, 10}, 2);
	// The repeat index 2 is passed on unchanged by both routes, and the change of device brings no
	// second connection.
	const Calls expected = {FindEffect,
		"VibrationEffect.createWaveform ([JI)Landroid/os/VibrationEffect; (long[] {0, 10, 5, 10}, int 2)",
		S(VibrateEffect, "(createWaveform#1)"), "Vibrator.cancel ()V ()", "Vibrator.vibrate (J)V (long 40)",
		"Vibrator.vibrate (J)V (long 400)", "Vibrator.vibrate ([JI)V (long[] {0, 10, 5, 10}, int 2)"};
	EXPECT_EQ(AfterConnection(), expected);
}

TEST_F(TapticFixture, MissingVibratorMakesEffectsButNeverVibrates)
{
	bridge.vibratorMissing = true;
	eng::LogCapture log;
	for(int level = 0; level <= 6; ++level)
		VibratorManager::Trigger(world, level);
	AndroidTaptic::AndroidCancelVibrations(world);
	EXPECT_TRUE(bridge.VibratorCalls().empty());
	// Seven triggers and a cancel leave a single line: the missing service is reported once, not
	// per call.
	EXPECT_EQ(log.Lines().size(), 1u);
	EXPECT_EQ(log.Count("no vibrator service"), 1);
}

TEST_F(TapticFixture, MissingEffectClassFallsBackToThePlainCallOnce)
{
	bridge.effectClassMissing = true;
	eng::LogCapture log;
	VibratorManager::Trigger(world, 3);
	VibratorManager::Trigger(world, 4); // a waveform needs the class: nothing
	VibratorManager::Trigger(world, 1);
	// Level 3 loses its strength but keeps its 80 ms, level 4 leaves no call, and the class is not
	// looked up again.
	const Calls expected = {FindEffect, "Vibrator.vibrate (J)V (long 80)", "Vibrator.vibrate (J)V (long 20)"};
	EXPECT_EQ(AfterConnection(), expected);
	EXPECT_EQ(log.Count("android.os.VibrationEffect is not available"), 1);
}

TEST_F(TapticFixture, ThrowingCallIsLoggedByTriggerEveryTime)
{
	bridge.throwing = {"Vibrator.vibrate"};
	eng::LogCapture log;
	VibratorManager::Trigger(world, 1);
	VibratorManager::Trigger(world, 5);
	// Unlike a missing service, a throwing call is logged for each trigger, with its level, and
	// vibration stays enabled afterwards.
	ASSERT_EQ(log.Lines().size(), 2u);
	EXPECT_EQ(log.Count("VibratorManager.Trigger(1): AndroidTaptic: vibrate(VibrationEffect) failed: "
						"java.lang.IllegalStateException"),
		1);
	EXPECT_EQ(log.Count("VibratorManager.Trigger(5)"), 1);
	EXPECT_TRUE(VibratorManager::VibratorEnable(world));
}

struct ConnectionCase {
	const char *name;
	// A plain function pointer is enough, since the lambdas in the table capture nothing.
	void (*breakIt)(FakeAndroidBridge &);
	const char *logged;
};

class BrokenConnection : public TapticFixture, public ::testing::WithParamInterface<ConnectionCase> {};

TEST_P(BrokenConnection, IsReportedOnceAndVibrationStaysQuiet)
{
	GetParam().breakIt(bridge);
	eng::LogCapture log;
	for(int i = 0; i < 5; ++i)
		VibratorManager::Trigger(world, 1);
	ASSERT_EQ(log.Lines().size(), 1u);
	EXPECT_EQ(log.Count(GetParam().logged), 1) << log.Lines().front();
	EXPECT_EQ(log.Count("vibration stays off for this run"), 1);
	EXPECT_TRUE(bridge.VibratorCalls().empty());
	EXPECT_EQ(bridge.journal.front(), "PlayerClass");
	// A single attempt for five triggers shows that the failed connection is remembered rather
	// than tried again.
	EXPECT_EQ(std::count(bridge.journal.begin(), bridge.journal.end(), "PlayerClass"), 1);
}

// The names become part of the test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, BrokenConnection,
	::testing::Values(ConnectionCase{"NoPlayerClass", [](FakeAndroidBridge &b) { b.playerClassFails = true; },
						  "java.lang.ClassNotFoundException: Player"},
		ConnectionCase{"NoActivity", [](FakeAndroidBridge &b) { b.activityMissing = true; }, "no current activity"},
		ConnectionCase{"ServiceThrows", [](FakeAndroidBridge &b) { b.throwing = {"Activity.getSystemService"}; },
			"getSystemService(\"vibrator\") failed"}),
	[](const ::testing::TestParamInfo<ConnectionCase> &info) { return std::string(info.param.name); });

} // namespace
