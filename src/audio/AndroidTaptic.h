// AndroidTaptic: turns a haptic pattern into calls on the Android vibrator
// service. Devices at API level 25 and below get the older calls
// (vibrate(long), vibrate(long[], int)); 26 and above get VibrationEffect
// one-shots and waveforms with amplitudes.
//
// It is a static class: its members live once per run, kept by the world
// (AndroidTaptic::State). The first call of a run connects to Android: it
// reads the current activity from the static field "currentActivity" of the
// engine's player class and asks it for getSystemService("vibrator"). On
// desktop the world has no Android bridge: the first call logs that once and
// every call does nothing. A failed connection is reported once (thrown to
// the caller, which logs it) and vibration then stays silent for the run.
//
// A failing bridge call (a Java exception, a missing method) throws
// AndroidTaptic::CallFailed with the bridge's text, stack trace included;
// VibratorManager::Trigger catches and logs it. Missing objects (no vibrator
// service, no effect made) are not failures: the call falls back or ends.
#pragma once

#include "audio/HapticTypes.h"
#include "engine/android/AndroidBridge.h"
#include "engine/core/World.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace wl {

class AndroidTaptic {
public:
	AndroidTaptic() = delete;

	class CallFailed : public std::runtime_error {
	public:
		explicit CallFailed(const std::string &what) : std::runtime_error(what) {}
	};

	// The members, once per run.
	class State : public eng::WorldSystem {
	public:
		explicit State(eng::World &world);

		int64_t LightDuration = 20;
		int64_t MediumDuration = 40;
		int64_t HeavyDuration = 80;
		int32_t LightAmplitude = 40;
		int32_t MediumAmplitude = 120;
		int32_t HeavyAmplitude = 255;
		int32_t _sdkVersion = -1;
		// Built from the durations and amplitudes above: pause, vibration, pause, ...
		std::vector<int64_t> _successPattern;
		std::vector<int32_t> _successPatternAmplitude;
		std::vector<int64_t> _warningPattern;
		std::vector<int32_t> _warningPatternAmplitude;
		std::vector<int64_t> _failurePattern;
		std::vector<int32_t> _failurePatternAmplitude;
		eng::AndroidHandle CurrentActivity;
		eng::AndroidHandle AndroidVibrator;
		eng::AndroidHandle VibrationEffectClass;
		eng::AndroidHandle VibrationEffect;

	private:
		friend class AndroidTaptic;
		enum class Link { NotTried, Ready, NoRuntime, Failed };

		eng::AndroidBridge *bridge = nullptr;
		Link link = Link::NotTried;
		bool effectClassMissing = false;
	};

	// Plays one pattern (see the dispatch in the .cpp); other values do nothing.
	static void Haptic(eng::World &world, HapticTypes type);

	// Plain vibration of the given length, when the vibrator service exists.
	static void AndroidVibrate(eng::World &world, int64_t milliseconds);
	// One-shot of the given length and strength (1..255) on API 26+, else plain.
	static void AndroidVibrate(eng::World &world, int64_t milliseconds, int32_t amplitude);
	// Waveform with amplitudes on API 26+; below, the pattern alone. repeat -1 plays it once.
	static void AndroidVibrate(eng::World &world, const std::vector<int64_t> &pattern,
		const std::vector<int32_t> &amplitudes, int32_t repeat);
	// Waveform without amplitudes (the device's default strength).
	static void AndroidVibrate(eng::World &world, const std::vector<int64_t> &pattern, int32_t repeat);
	// Stops any vibration, when the vibrator service exists.
	static void AndroidCancelVibrations(eng::World &world);

	// The device's API level, read once per run from the operating-system
	// description (the number after its first "-", "... / API-26 (...)").
	// Throws std::runtime_error when the description holds none.
	static int AndroidSDKVersion(eng::World &world);
	// The number in up to three characters after the first "-" (spaces around
	// it allowed); throws std::runtime_error naming the description otherwise.
	static int ParseApiLevel(std::string_view operatingSystem);
	// Makes the handle on android.os.VibrationEffect if there is none yet.
	static void VibrationEffectClassInitialization(eng::World &world);

	// A medium-length plain vibration.
	static void Vibrate(eng::World &world);
	// The engine's default device vibration: a plain buzz of DefaultVibrationMs.
	static void Vib(eng::World &world);
	static constexpr int64_t DefaultVibrationMs = 400;

	// This run's members, connected to Android on the first call; null when
	// there is no usable connection (desktop, or a connection that failed).
	// Throws CallFailed when this very call tried to connect and failed.
	static State *Connected(eng::World &world);

private:
	static void Connect(State &state);
	// The two pattern forms, one flow: with amplitudes (null: none) on the
	// effect API, the older call without them below it.
	static void VibrateWaveform(eng::World &world, const std::vector<int64_t> &pattern,
		const std::vector<int32_t> *amplitudes, int32_t repeat);
	static void Check(const eng::AndroidResult<void> &result, const char *call);
	static eng::AndroidHandle Check(const eng::AndroidResult<eng::AndroidHandle> &result, const char *call);
};

} // namespace wl
