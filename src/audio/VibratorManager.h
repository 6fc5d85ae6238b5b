// VibratorManager: the vibration switch, stored between runs as
// "VibratorEnable" (1 on, anything else off; a first run is on), the toggles
// listening to it, and the trigger that plays a haptic pattern while it is on.
//
// One sits in the scene; on creation it restores the stored switch and
// becomes its world's Instance. Its state is shared by the whole run (held by
// the world, see State), so the static operations take the world; Trigger
// and UpdateTrigger also come in a form for the board, given the calling
// component, which plays only while its world has a manager (Instance). Trigger never lets a failure escape: whatever goes wrong on the
// way to the vibrator is written to the engine log.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/OwnedListeners.h"
#include "engine/core/World.h"

#include <functional>
#include <vector>

namespace wl {

class VibratorManager : public eng::Component {
	ENG_COMPONENT(VibratorManager, eng::Component)
public:
	using Listener = std::function<void(bool)>;

	// The switch and its listeners, once per run.
	class State : public eng::WorldSystem {
	public:
		explicit State(eng::World &) {}

		eng::OwnedListeners<bool> _onSwitch; // told the new state, in binding order
		bool _vibratorEnable = false;
		float _lastTriggerTime = 0; // game time of the last rate-limited trigger
	};

	// The manager in the scene of `world`, set on creation.
	static eng::Ref<VibratorManager> Instance(const eng::World &world);

	// Restores the stored switch (default on).
	void OnCreate() override;

	// Reads the switch.
	static bool VibratorEnable(eng::World &world);
	// Sets the switch, stores it (1 or 0) and tells every listener.
	static void VibratorEnable(eng::World &world, bool value);
	// Flips the switch.
	static void Switch(eng::World &world);
	// Adds a listener, then tells every listener the current state. A listener
	// bound with an owner is dropped once the owner is destroyed.
	static void BindEvent(eng::World &world, Listener callback, const eng::Component *owner = nullptr);

	// Plays pattern `level` (a HapticTypes value) when the switch is on.
	static void Trigger(eng::World &world, int level);
	// Trigger, at most once per `interval` seconds of game time.
	static void UpdateTrigger(eng::World &world, int level, float interval);
	// The same, in the world of `caller`, only while that world has a manager.
	static void Trigger(const eng::Component &caller, int level);
	static void UpdateTrigger(const eng::Component &caller, int level, float interval);

	// True when the device model contains "Pad" or "Pod" (case-sensitive).
	static bool IsiPadOriPod(eng::World &world);
	// True on an iPhone model of generation 9 or later ("iPhone9,1"); false on
	// iPads, iPods and any model string it cannot read.
	static bool IsTapticEngine(eng::World &world);
};

} // namespace wl
