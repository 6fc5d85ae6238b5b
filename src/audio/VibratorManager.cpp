/*
 * Holds the vibration switch in per-world state and lets haptic patterns through only while it is
 * on. Switch and OnCreate both go through the VibratorEnable setter, which updates the state, the
 * settings and the listeners together. UpdateTrigger puts a time limit in front of Trigger, and
 * the forms taking a component first look for a manager in its world.
 */
#include "audio/VibratorManager.h"

#include "audio/AndroidTaptic.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/WorldInstance.h"

#include <cctype>
#include <string>
#include <vector>

namespace wl {

namespace {
const char *const VibratorKey = "VibratorEnable";
} // namespace

eng::Ref<VibratorManager> VibratorManager::Instance(const eng::World &world)
{
	return eng::WorldInstance<VibratorManager>::Find(world);
}

void VibratorManager::Describe(eng::TypeBuilder<VibratorManager> &) {}
ENG_DEFINE_COMPONENT(VibratorManager)

void VibratorManager::OnCreate()
{
	eng::WorldInstance<VibratorManager>::Set(*this);
	eng::World &world = GetWorld();
	// The setter writes the value straight back, so a missing key is stored as 1 and a stored 2
	// becomes 0.
	VibratorEnable(world, world.GetSettings().GetInt(VibratorKey, 1) == 1);
}

bool VibratorManager::VibratorEnable(eng::World &world)
{
	return world.System<State>()._vibratorEnable;
}

void VibratorManager::VibratorEnable(eng::World &world, bool value)
{
	State &s = world.System<State>();
	s._vibratorEnable = value;
	world.GetSettings().SetInt(VibratorKey, value ? 1 : 0);
	// Told last, so a listener that reads the switch or the settings finds the new value.
	s._onSwitch.Tell(value);
}

void VibratorManager::Switch(eng::World &world)
{
	VibratorEnable(world, !VibratorEnable(world));
}

void VibratorManager::BindEvent(eng::World &world, Listener callback, const eng::Component *owner)
{
	State &s = world.System<State>();
	s._onSwitch.Add(std::move(callback), owner);
	// Earlier listeners hear this again too, so callbacks must cope with being told an unchanged
	// state.
	s._onSwitch.Tell(s._vibratorEnable);
}

void VibratorManager::Trigger(eng::World &world, int level)
{
	if(!VibratorEnable(world))
		return;
	try
	{
		AndroidTaptic::Haptic(world, static_cast<HapticTypes>(level));
	}
	catch(const std::exception &e)
	{
		eng::Log::Error("VibratorManager.Trigger(" + std::to_string(level) + "): " + e.what());
	}
	catch(...)
	{
		eng::Log::Error("VibratorManager.Trigger(" + std::to_string(level) + "): an unknown failure");
	}
}

void VibratorManager::UpdateTrigger(eng::World &world, int level, float interval)
{
	State &s = world.System<State>();
	const double now = world.Time();
	// With the last trigger at 2.0 and an interval of 0.5, a call at 2.3 is dropped and one at 2.5
	// goes on. One timer serves all levels.
	if(now - s._lastTriggerTime < interval)
		return;
	Trigger(world, level);
	s._lastTriggerTime = static_cast<float>(now);
}

void VibratorManager::Trigger(const eng::Component &caller, int level)
{
	if(VibratorManager *manager = Instance(caller.GetWorld()).Get())
		Trigger(manager->GetWorld(), level);
}

void VibratorManager::UpdateTrigger(const eng::Component &caller, int level, float interval)
{
	if(VibratorManager *manager = Instance(caller.GetWorld()).Get())
		UpdateTrigger(manager->GetWorld(), level, interval);
}

bool VibratorManager::IsiPadOriPod(eng::World &world)
{
	const std::string &model = world.GetDeviceInfo().deviceModel;
	return model.find("Pad") != std::string::npos || model.find("Pod") != std::string::npos;
}

bool VibratorManager::IsTapticEngine(eng::World &world)
{
	if(IsiPadOriPod(world))
		return false;
	const std::string &model = world.GetDeviceInfo().deviceModel;
	// Guarantees that indexes 6 and 7 exist. In "iPhone9,1" they hold '9' and ',', giving 9; in
	// "iPhone10,3" they hold '1' and '0', giving 10. Both pass the final test, while "iPhone8,1"
	// gives 8 and fails.
	if(model.size() < 8)
		return false;
	const auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
	int generation = 0;
	if(model[7] == ',')
	{
		if(!digit(model[6]))
			return false;
		generation = model[6] - '0';
	}
	else
	{
		if(!digit(model[6]) || !digit(model[7]))
			return false;
		generation = (model[6] - '0') * 10 + (model[7] - '0');
	}
	return generation > 8;
}

} // namespace wl
