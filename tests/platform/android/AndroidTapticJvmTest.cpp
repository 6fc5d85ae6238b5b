// The vibration trigger through the JNI bridge into a real JVM, where
// stand-ins of the Android classes record what they receive and check their
// arguments as Android does.
#include "audio/AndroidTaptic.h"
#include "audio/VibratorManager.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "platform/android/JavaClass.h"
#include "platform/android/JniAndroidBridge.h"
#include "platform/android/Jvm.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using eng::AndroidArg;
using jni::JavaClass;
using wl::AndroidTaptic;
using wl::VibratorManager;

// The tests choose the device by this text alone. With API-25 they expect plain vibrate calls with
// a duration or a long[], with API-26 VibrationEffect objects that also carry amplitudes.
const char *const Api25 = "Android OS 7.1.1 / API-25 (NMF26F/3425388)";
const char *const Api26 = "Android OS 8.0.0 / API-26 (OPR6.170623.013/4283548)";
// Ends in a newline, so the first vibration's lines can be appended directly. The tests expect it
// once per world, ahead of the first vibration.
const char *const Connect = "Activity.getSystemService(String vibrator)\n";

// EXPECT is used because ASSERT needs a function that returns void. After a failed lookup the
// caller goes on with a default JavaClass, and the recorded failure tells why.
JavaClass Class(const char *name)
{
	auto found = JavaClass::Find(name);
	EXPECT_TRUE(found) << found.Error();
	return found ? found.Value() : JavaClass();
}

// A run on an Android device whose activity has a recording vibrator; vibration on.
class TapticJvm : public ::testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(jvmtest::Start()) << jvmtest::TakeMessages();
		// Drops what the VM printed while starting, so the check in TearDown speaks for this test
		// alone.
		jvmtest::TakeMessages();
		// The VM and its static Java state outlive each fixture, so every test installs its own
		// activity here. Without this a test would meet the activity, or the lack of one, that the
		// previous test left.
		Install(true);
		world.SetAndroid(&bridge);
		world.GetDeviceInfo().operatingSystem = Api26;
		world.CreateObject("Vibrator").AddComponent<VibratorManager>();
	}
	void TearDown() override { EXPECT_EQ(jvmtest::TakeMessages(), ""); }

	static void Install(bool withVibrator)
	{
		ASSERT_TRUE(Class("org.wishlink.test.TestActivity")
						.CallStaticVoid("install", "(I)V", {AndroidArg::Int(withVibrator ? 1 : 0)}));
	}
	// What the Java side received since the last call, one call per line.
	static std::string Journal()
	{
		// Taking also empties the journal, so some tests call this only to drop earlier lines. A
		// failed take is reported here and gives an empty text.
		auto taken = Class("org.wishlink.test.Journal").CallStaticString("take", "()Ljava/lang/String;");
		EXPECT_TRUE(taken) << taken.Error();
		return taken ? taken.Value() : "";
	}

	// Declared before the world on purpose: members are destroyed in reverse order, so the bridge
	// outlives the world that was given its address.
	jni::JniAndroidBridge bridge;
	eng::World world;
};

// One trigger level on one device. The expected text has no newline at its end, because the
// journal puts newlines only between calls.
struct PatternCase {
	const char *device;
	int level;
	const char *received; // after the connection's getSystemService
};

void PrintTo(const PatternCase &c, std::ostream *os)
{
	*os << "level " << c.level << " on " << c.device;
}

class Pattern : public TapticJvm, public ::testing::WithParamInterface<PatternCase> {};

TEST_P(Pattern, ReachesTheVibratorWithTheseCallsAndArguments)
{
	// Replaces the API-26 text from SetUp before the first trigger, the moment at which the
	// connection is made.
	world.GetDeviceInfo().operatingSystem = GetParam().device;
	eng::LogCapture log;
	VibratorManager::Trigger(world, GetParam().level);
	EXPECT_EQ(Journal(), std::string(Connect) + GetParam().received);
	EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
}

// Levels 0 and 1 give the same light shot. In a waveform each duration pairs with the amplitude at
// the same index. Level 4 reads: 0 ms off, 20 ms at 40, 20 ms off, 80 ms at 255. A repeat of -1
// plays it once.
INSTANTIATE_TEST_SUITE_P(Api26, Pattern,
	::testing::Values(PatternCase{Api26, 0,
						  "VibrationEffect.createOneShot(long 20, int 40)\n"
						  "Vibrator.vibrate(VibrationEffect OneShot(20 ms, amplitude 40))"},
		PatternCase{Api26, 1,
			"VibrationEffect.createOneShot(long 20, int 40)\n"
			"Vibrator.vibrate(VibrationEffect OneShot(20 ms, amplitude 40))"},
		PatternCase{Api26, 2,
			"VibrationEffect.createOneShot(long 40, int 120)\n"
			"Vibrator.vibrate(VibrationEffect OneShot(40 ms, amplitude 120))"},
		PatternCase{Api26, 3,
			"VibrationEffect.createOneShot(long 80, int 255)\n"
			"Vibrator.vibrate(VibrationEffect OneShot(80 ms, amplitude 255))"},
		PatternCase{Api26, 4,
			"VibrationEffect.createWaveform(long[] [0, 20, 20, 80], int[] [0, 40, 0, 255], int -1)\n"
			"Vibrator.vibrate(VibrationEffect Waveform([0, 20, 20, 80], [0, 40, 0, 255], repeat -1))"},
		PatternCase{Api26, 5,
			"VibrationEffect.createWaveform(long[] [0, 80, 20, 40], int[] [0, 255, 0, 120], int -1)\n"
			"Vibrator.vibrate(VibrationEffect Waveform([0, 80, 20, 40], [0, 255, 0, 120], repeat -1))"},
		PatternCase{Api26, 6,
			"VibrationEffect.createWaveform(long[] [0, 40, 20, 40, 20, 80, 20, 20], "
			"int[] [0, 120, 0, 120, 0, 255, 0, 40], int -1)\n"
			"Vibrator.vibrate(VibrationEffect Waveform([0, 40, 20, 40, 20, 80, 20, 20], "
			"[0, 120, 0, 120, 0, 255, 0, 40], repeat -1))"}));

// Before API 26 there is no amplitude to pass, so a level is told apart by duration alone: level 2
// is 40 ms and level 3 is 80 ms. The timings are those of the API-26 cases, with the leading 0 as
// the initial pause.
INSTANTIATE_TEST_SUITE_P(Api25, Pattern,
	::testing::Values(PatternCase{Api25, 0, "Vibrator.vibrate(long 20)"},
		PatternCase{Api25, 1, "Vibrator.vibrate(long 20)"}, PatternCase{Api25, 2, "Vibrator.vibrate(long 40)"},
		PatternCase{Api25, 3, "Vibrator.vibrate(long 80)"},
		PatternCase{Api25, 4, "Vibrator.vibrate(long[] [0, 20, 20, 80], int -1)"},
		PatternCase{Api25, 5, "Vibrator.vibrate(long[] [0, 80, 20, 40], int -1)"},
		PatternCase{Api25, 6, "Vibrator.vibrate(long[] [0, 40, 20, 40, 20, 80, 20, 20], int -1)"}));

TEST_F(TapticJvm, ConnectsOncePerRun)
{
	for(int i = 0; i < 3; ++i)
		VibratorManager::Trigger(world, 3);
	// Kept without a final newline so that it can be joined three times. The journal is then one
	// connection line and three pairs, seven lines in all.
	const std::string shot = "VibrationEffect.createOneShot(long 80, int 255)\n"
							 "Vibrator.vibrate(VibrationEffect OneShot(80 ms, amplitude 255))";
	EXPECT_EQ(Journal(), Connect + shot + "\n" + shot + "\n" + shot);
}

TEST_F(TapticJvm, WaveformWithoutAmplitudesCancelAndPlainVibrations)
{
	// The repeat value 1 is an index into the timings: after the first pass the pattern starts
	// again at the 30 in second place. Without amplitudes the two-argument createWaveform is
	// expected.
	AndroidTaptic::AndroidVibrate(world, {0, 30, 10, 30}, 1);
	AndroidTaptic::AndroidCancelVibrations(world);
	// Both plain calls use vibrate(long) even on API 26, the first with 40 ms and the second with
	// 400 ms, and build no effect.
	AndroidTaptic::Vibrate(world);
	AndroidTaptic::Vib(world);
	EXPECT_EQ(Journal(),
		std::string(Connect) +
			"VibrationEffect.createWaveform(long[] [0, 30, 10, 30], int 1)\n"
			"Vibrator.vibrate(VibrationEffect Waveform([0, 30, 10, 30], repeat 1))\n"
			"Vibrator.cancel()\n"
			"Vibrator.vibrate(long 40)\n"
			"Vibrator.vibrate(long 400)");

	// A second world on the same bridge looks the service up again, which shows that the
	// connection belongs to the world and not to the bridge or the process.
	eng::World older;
	older.SetAndroid(&bridge);
	older.GetDeviceInfo().operatingSystem = Api25;
	AndroidTaptic::AndroidVibrate(older, {0, 30, 10, 30}, 1);
	EXPECT_EQ(Journal(), std::string(Connect) + "Vibrator.vibrate(long[] [0, 30, 10, 30], int 1)");
}

TEST_F(TapticJvm, MissingVibratorIsQuietAfterOneLine)
{
	// Must come before the first trigger, since a world keeps the vibrator it has connected to.
	Install(false);
	eng::LogCapture log;
	VibratorManager::Trigger(world, 1);
	VibratorManager::Trigger(world, 4);
	AndroidTaptic::AndroidCancelVibrations(world);
	// The effects are still built, but no vibrate or cancel line follows them because there is no
	// vibrator to receive one.
	EXPECT_EQ(Journal(),
		std::string(Connect) +
			"VibrationEffect.createOneShot(long 20, int 40)\n"
			"VibrationEffect.createWaveform(long[] [0, 20, 20, 80], int[] [0, 40, 0, 255], int -1)");
	ASSERT_EQ(log.Lines().size(), 1u);
	EXPECT_EQ(log.Count("no vibrator service"), 1);
}

TEST_F(TapticJvm, ThrowingVibratorIsCaughtAndLoggedByTrigger)
{
	// The failure stays armed over both triggers below, until a null text is passed to the same
	// method.
	ASSERT_TRUE(Class("org.wishlink.test.RecordingVibrator")
					.CallStaticVoid("failNextCalls", "(Ljava/lang/String;)V", {AndroidArg::String("motor stuck")}));
	eng::LogCapture log;
	VibratorManager::Trigger(world, 1);
	VibratorManager::Trigger(world, 6);
	ASSERT_EQ(log.Lines().size(), 2u);
	const std::string &first = log.Lines()[0];
	// Searching backwards from position 0 can match only at the start, so this checks the prefix.
	// The stack trace that follows the prefix is checked separately.
	EXPECT_EQ(first.rfind("VibratorManager.Trigger(1): AndroidTaptic: vibrate(VibrationEffect) failed: "
						  "vibrate(Landroid/os/VibrationEffect;)V threw java.lang.IllegalStateException: motor stuck",
				  0),
		0u)
		<< first;
	// Stops before the Java line number, so edits to that source don't break the test.
	EXPECT_NE(first.find("at org.wishlink.test.RecordingVibrator.vibrate(RecordingVibrator.java:"), std::string::npos)
		<< first;
	EXPECT_EQ(log.Lines()[1].rfind("VibratorManager.Trigger(6): ", 0), 0u) << log.Lines()[1];

	// Nothing stays broken: the next call goes through.
	ASSERT_TRUE(Class("org.wishlink.test.RecordingVibrator")
					.CallStaticVoid("failNextCalls", "(Ljava/lang/String;)V", {AndroidArg::Object(nullptr)}));
	// Drops whatever the failing calls left, so the next comparison holds the level 2 call alone.
	Journal();
	VibratorManager::Trigger(world, 2);
	// No connection line appears here: a throwing vibrator doesn't cost the world its connection.
	EXPECT_EQ(Journal(),
		"VibrationEffect.createOneShot(long 40, int 120)\n"
		"Vibrator.vibrate(VibrationEffect OneShot(40 ms, amplitude 120))");
	EXPECT_EQ(log.Lines().size(), 2u);
}

TEST_F(TapticJvm, ArgumentsAndroidRejectsComeBackAsLoggedFailures)
{
	VibratorManager::Trigger(world, 1); // connect with the standard values
	// The amplitude is read from the world's own state at each trigger, so the change takes effect
	// on the next one. 300 lies above the 255 that Android accepts.
	world.System<AndroidTaptic::State>().LightAmplitude = 300;
	Journal();
	eng::LogCapture log;
	VibratorManager::Trigger(world, 1);
	// The journal shows the value arriving unclamped. No vibrate line follows, because
	// createOneShot threw and left no effect to play.
	EXPECT_EQ(Journal(), "VibrationEffect.createOneShot(long 20, int 300)");
	ASSERT_EQ(log.Lines().size(), 1u);
	EXPECT_NE(log.Lines()[0].find("createOneShot(JI)Landroid/os/VibrationEffect; threw "
								  "java.lang.IllegalArgumentException: amplitude must be 1 to 255"),
		std::string::npos)
		<< log.Lines()[0];
}

TEST_F(TapticJvm, WithoutACurrentActivityTheRunStaysSilentAfterOneError)
{
	// Must come before the first trigger, so that the connection attempt itself finds no activity.
	ASSERT_TRUE(Class("org.wishlink.test.TestActivity").CallStaticVoid("uninstall", "()V"));
	eng::LogCapture log;
	for(int i = 0; i < 4; ++i)
		VibratorManager::Trigger(world, i);
	EXPECT_EQ(Journal(), "");
	// Four triggers but one line: the failed connection is remembered and not tried or reported
	// again.
	ASSERT_EQ(log.Lines().size(), 1u);
	EXPECT_NE(log.Lines()[0].find("no current activity"), std::string::npos) << log.Lines()[0];
}

TEST_F(TapticJvm, AWholeGameOfTicksLeavesTheVmClean)
{
	for(int frame = 0; frame < 400; ++frame)
	{
		world.Step(1 / 60.f);
		// The remainder runs through levels 0 to 6, so one-shots and waveforms alternate for the
		// whole run.
		VibratorManager::UpdateTrigger(world, frame % 7, 0.f);
	}
	const std::string received = Journal();
	// The last line has no newline, hence the + 1. One connection line plus two lines for each of
	// 400 frames makes 801, so no frame's trigger may be dropped.
	EXPECT_EQ(std::count(received.begin(), received.end(), '\n') + 1, 1 + 2 * 400);
	// TearDown: no -Xcheck:jni warning.
}

} // namespace
