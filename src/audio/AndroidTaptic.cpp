/*
 * Maps haptic types to durations, amplitudes and patterns and plays them on the vibrator service.
 * The vibrating calls go through Connected, which tries the connection once per world and keeps
 * the bridge and handles in State. The API level then picks the path: from 26 on a VibrationEffect
 * is built and handed to vibrate, below that the plain signatures are used. Check turns a failed
 * bridge call into CallFailed, while a missing handle ends the call or falls back to a plain
 * vibration.
 */
#include "audio/AndroidTaptic.h"

#include "engine/android/AndroidArg.h"
#include "engine/core/Log.h"

#include <cctype>

namespace wl {

namespace {
using eng::AndroidArg;

const char *const VibratorServiceName = "vibrator";
const char *const EffectClassName = "android.os.VibrationEffect";
const char *const ActivityType = "Landroid/app/Activity;";
const char *const GetSystemServiceSignature = "(Ljava/lang/String;)Ljava/lang/Object;";
const char *const VibrateMillisecondsSignature = "(J)V";
const char *const VibratePatternSignature = "([JI)V";
const char *const VibrateEffectSignature = "(Landroid/os/VibrationEffect;)V";
const char *const CreateOneShotSignature = "(JI)Landroid/os/VibrationEffect;";
const char *const CreateWaveformAmplitudesSignature = "([J[II)Landroid/os/VibrationEffect;";
const char *const CreateWaveformSignature = "([JI)Landroid/os/VibrationEffect;";
// The first API level with VibrationEffect.
const int EffectApiLevel = 26;
} // namespace

AndroidTaptic::State::State(eng::World &)
{
	const int64_t light = LightDuration, medium = MediumDuration, heavy = HeavyDuration;
	const int32_t lightAmp = LightAmplitude, mediumAmp = MediumAmplitude, heavyAmp = HeavyAmplitude;
	// Even indexes are pauses, with amplitude 0, and odd ones vibrations. With the defaults,
	// success is {0, 20, 20, 80} at {0, 40, 0, 255}: 20 ms light, 20 ms rest, 80 ms heavy. A
	// pattern and its amplitudes must have equal lengths, as createWaveform requires. The values
	// are copied, so changing a duration later does not alter a pattern.
	_successPattern = {0, light, light, heavy};
	_successPatternAmplitude = {0, lightAmp, 0, heavyAmp};
	_warningPattern = {0, heavy, light, medium};
	_warningPatternAmplitude = {0, heavyAmp, 0, mediumAmp};
	_failurePattern = {0, medium, light, medium, light, heavy, light, light};
	_failurePatternAmplitude = {0, mediumAmp, 0, mediumAmp, 0, heavyAmp, 0, lightAmp};
}

void AndroidTaptic::Haptic(eng::World &world, HapticTypes type)
{
	// Needed here for the durations and patterns; the overloads called below ask for the
	// connection again, which is cheap once link is settled.
	State *s = Connected(world);
	if(!s)
		return;
	switch(type)
	{
		case HapticTypes::Selection:
		case HapticTypes::LightImpact: AndroidVibrate(world, s->LightDuration, s->LightAmplitude); break;
		case HapticTypes::MediumImpact: AndroidVibrate(world, s->MediumDuration, s->MediumAmplitude); break;
		case HapticTypes::HeavyImpact: AndroidVibrate(world, s->HeavyDuration, s->HeavyAmplitude); break;
		case HapticTypes::Success: AndroidVibrate(world, s->_successPattern, s->_successPatternAmplitude, -1); break;
		case HapticTypes::Warning: AndroidVibrate(world, s->_warningPattern, s->_warningPatternAmplitude, -1); break;
		case HapticTypes::Failure: AndroidVibrate(world, s->_failurePattern, s->_failurePatternAmplitude, -1); break;
	}
}

void AndroidTaptic::AndroidVibrate(eng::World &world, int64_t milliseconds)
{
	State *s = Connected(world);
	if(!s || !s->AndroidVibrator)
		return;
	Check(s->bridge->CallVoid(s->AndroidVibrator, "vibrate", VibrateMillisecondsSignature,
			  {AndroidArg::Long(milliseconds)}),
		"vibrate(long)");
}

// Falls back to the plain overload when the level is below 26, the effect class is missing, or
// there is no effect or vibrator. That overload tests the vibrator again, so a missing service
// ends there without a call.
void AndroidTaptic::AndroidVibrate(eng::World &world, int64_t milliseconds, int32_t amplitude)
{
	State *s = Connected(world);
	if(!s)
		return;
	if(AndroidSDKVersion(world) < EffectApiLevel)
		return AndroidVibrate(world, milliseconds);
	VibrationEffectClassInitialization(world);
	if(!s->VibrationEffectClass)
		return AndroidVibrate(world, milliseconds);
	s->VibrationEffect =
		Check(s->bridge->CallStaticObject(s->VibrationEffectClass, "createOneShot", CreateOneShotSignature,
				  {AndroidArg::Long(milliseconds), AndroidArg::Int(amplitude)}),
			"VibrationEffect.createOneShot(long, int)");
	if(!s->VibrationEffect || !s->AndroidVibrator)
		return AndroidVibrate(world, milliseconds);
	Check(s->bridge->CallVoid(s->AndroidVibrator, "vibrate", VibrateEffectSignature,
			  {AndroidArg::Object(s->VibrationEffect)}),
		"vibrate(VibrationEffect)");
}

void AndroidTaptic::AndroidVibrate(eng::World &world, const std::vector<int64_t> &pattern,
	const std::vector<int32_t> &amplitudes, int32_t repeat)
{
	VibrateWaveform(world, pattern, &amplitudes, repeat);
}

void AndroidTaptic::AndroidVibrate(eng::World &world, const std::vector<int64_t> &pattern, int32_t repeat)
{
	VibrateWaveform(world, pattern, nullptr, repeat);
}

// Unlike the one-shot, this does not fall back to a plain vibration: from level 26 on, a missing
// class or effect means that nothing plays.
void AndroidTaptic::VibrateWaveform(eng::World &world, const std::vector<int64_t> &pattern,
	const std::vector<int32_t> *amplitudes, int32_t repeat)
{
	State *s = Connected(world);
	if(!s)
		return;
	if(AndroidSDKVersion(world) < EffectApiLevel)
	{
		// The older call has no amplitudes.
		if(s->AndroidVibrator)
			Check(s->bridge->CallVoid(s->AndroidVibrator, "vibrate", VibratePatternSignature,
					  {AndroidArg::LongArray(pattern), AndroidArg::Int(repeat)}),
				"vibrate(long[], int)");
		return;
	}
	VibrationEffectClassInitialization(world);
	if(!s->VibrationEffectClass)
		return;
	// The descriptor selects the Java overload, so it has to agree with the argument list in both
	// branches.
	if(amplitudes)
		s->VibrationEffect =
			Check(s->bridge->CallStaticObject(s->VibrationEffectClass, "createWaveform",
					  CreateWaveformAmplitudesSignature,
					  {AndroidArg::LongArray(pattern), AndroidArg::IntArray(*amplitudes), AndroidArg::Int(repeat)}),
				"VibrationEffect.createWaveform(long[], int[], int)");
	else
		s->VibrationEffect =
			Check(s->bridge->CallStaticObject(s->VibrationEffectClass, "createWaveform", CreateWaveformSignature,
					  {AndroidArg::LongArray(pattern), AndroidArg::Int(repeat)}),
				"VibrationEffect.createWaveform(long[], int)");
	if(!s->VibrationEffect || !s->AndroidVibrator)
		return;
	Check(s->bridge->CallVoid(s->AndroidVibrator, "vibrate", VibrateEffectSignature,
			  {AndroidArg::Object(s->VibrationEffect)}),
		"vibrate(VibrationEffect)");
}

// Can be the first call of a run, in which case it connects and may throw CallFailed.
void AndroidTaptic::AndroidCancelVibrations(eng::World &world)
{
	State *s = Connected(world);
	if(!s || !s->AndroidVibrator)
		return;
	Check(s->bridge->CallVoid(s->AndroidVibrator, "cancel", "()V", {}), "cancel()");
}

// Does not go through Connected, so the level can be read without a bridge. -1 means not read yet;
// a parse that throws leaves it so, and the next call parses again.
int AndroidTaptic::AndroidSDKVersion(eng::World &world)
{
	State &s = world.System<State>();
	if(s._sdkVersion == -1)
		s._sdkVersion = ParseApiLevel(world.GetDeviceInfo().operatingSystem);
	return s._sdkVersion;
}

int AndroidTaptic::ParseApiLevel(std::string_view operatingSystem)
{
	const auto fail = [&](const char *why) {
		return std::runtime_error("AndroidTaptic: cannot read the API level from the operating system \"" +
			std::string(operatingSystem) + "\": " + why);
	};
	const size_t dash = operatingSystem.find('-');
	if(dash == std::string_view::npos)
		throw fail("it has no '-'");
	// For "API-26 (...)" this takes "26 ", trimming leaves "26", and the loop below gives 2, then
	// 2 * 10 + 6 = 26. Three digits at most keep the level under 1000, so it cannot overflow. A
	// dash at the very end gives an empty text, refused below.
	std::string_view text = operatingSystem.substr(dash + 1, 3);
	// The character functions are undefined for negative char values, hence the casts.
	while(!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
		text.remove_prefix(1);
	while(!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
		text.remove_suffix(1);
	if(text.empty())
		throw fail("no digits follow the '-'");
	int level = 0;
	for(char c : text)
	{
		if(!std::isdigit(static_cast<unsigned char>(c)))
			throw fail("the characters after the '-' are not a number");
		level = level * 10 + (c - '0');
	}
	return level;
}

void AndroidTaptic::VibrationEffectClassInitialization(eng::World &world)
{
	State *s = Connected(world);
	if(!s || s->VibrationEffectClass || s->effectClassMissing)
		return;
	// Not passed through Check: a failed lookup is remembered and logged instead of thrown, so
	// callers can go on without effects.
	eng::AndroidResult<eng::AndroidHandle> found = s->bridge->FindClass(EffectClassName);
	if(found && found.Value())
		s->VibrationEffectClass = found.Value();
	else
	{
		// Asked once per run: without the class, one-shots use the plain call.
		s->effectClassMissing = true;
		eng::Log::Warning(std::string("AndroidTaptic: ") + EffectClassName + " is not available (" +
			(found ? std::string("no class") : found.Error()) + "); vibration effects are not used");
	}
}

void AndroidTaptic::Vibrate(eng::World &world)
{
	State *s = Connected(world);
	if(s)
		AndroidVibrate(world, s->MediumDuration);
}

void AndroidTaptic::Vib(eng::World &world)
{
	AndroidVibrate(world, DefaultVibrationMs);
}

// link leaves NotTried on the first call and ends as Ready, NoRuntime or Failed; from then on the
// answer comes straight from the switch.
AndroidTaptic::State *AndroidTaptic::Connected(eng::World &world)
{
	State &s = world.System<State>();
	switch(s.link)
	{
		case State::Link::Ready: return &s;
		case State::Link::NoRuntime:
		case State::Link::Failed: return nullptr;
		case State::Link::NotTried: break;
	}
	s.bridge = world.GetAndroid();
	if(!s.bridge)
	{
		s.link = State::Link::NoRuntime;
		eng::Log::Debug("AndroidTaptic: no Android runtime on this platform; vibration does nothing");
		return nullptr;
	}
	// Until it succeeds, a connection counts as failed: it is tried once per run.
	s.link = State::Link::Failed;
	try
	{
		Connect(s);
	}
	catch(const CallFailed &e)
	{
		// Tells the caller that triggered the attempt; link stays Failed, so later calls get null
		// instead of an exception.
		throw CallFailed(std::string(e.what()) + "; vibration stays off for this run");
	}
	s.link = State::Link::Ready;
	return &s;
}

// Each step needs the one before: the player class gives the activity, the activity gives the
// service. A missing class or activity throws, but a missing vibrator leaves the connection Ready
// with a null handle, which the vibrating calls test.
void AndroidTaptic::Connect(State &s)
{
	eng::AndroidHandle player = Check(s.bridge->PlayerClass(), "the engine's Android player class");
	if(!player)
		throw CallFailed("AndroidTaptic: the engine's Android player class is missing");
	s.CurrentActivity = Check(s.bridge->GetStaticObjectField(player, "currentActivity", ActivityType),
		"the player class's currentActivity");
	if(!s.CurrentActivity)
		throw CallFailed("AndroidTaptic: the player class has no current activity");
	s.AndroidVibrator = Check(s.bridge->CallObject(s.CurrentActivity, "getSystemService", GetSystemServiceSignature,
								  {AndroidArg::String(VibratorServiceName)}),
		"getSystemService(\"vibrator\")");
	if(!s.AndroidVibrator)
		eng::Log::Info("AndroidTaptic: the activity has no vibrator service; vibration does nothing");
}

void AndroidTaptic::Check(const eng::AndroidResult<void> &result, const char *call)
{
	if(!result)
		throw CallFailed(std::string("AndroidTaptic: ") + call + " failed: " + result.Error());
}

// A successful result may still hold a null handle; callers test for that themselves.
eng::AndroidHandle AndroidTaptic::Check(const eng::AndroidResult<eng::AndroidHandle> &result, const char *call)
{
	if(!result)
		throw CallFailed(std::string("AndroidTaptic: ") + call + " failed: " + result.Error());
	return result.Value();
}

} // namespace wl
