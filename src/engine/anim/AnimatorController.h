// AnimatorController: the state machine an Animator runs. Boolean
// parameters with defaults, states that each play a clip (looping or once,
// at a speed), a default state, and transitions between states.
//
// A transition leads from one state, or from any state, to a state when all
// its conditions hold (each a parameter equal to true or false) and, when it
// has an exit time, once the current state's normalized time has reached it.
// Its duration is the cross-fade in seconds (0 switches at once). A
// transition needs a condition or an exit time.
//
// The content file, content/animators/<name>.json:
//   {
//     "parameters": {"Win": false, "Fail": false},
//     "defaultState": "Idle",                     optional; the first state
//     "states": [
//       {"name": "Idle", "clip": "clips/role_idle.json", "loop": true},
//       {"name": "Win", "clip": "clips/role_win.json", "loop": false, "speed": 1.5}
//     ],
//     "transitions": [
//       {"from": "Idle", "to": "Win", "conditions": {"Win": true}, "duration": 0.25},
//       {"anyState": true, "to": "Idle", "conditions": {"Win": false}, "exitTime": 1.0}
//     ]
//   }
// "clip" is optional (a state without one lasts a second and drives
// nothing), "loop" defaults to false and "speed" to 1; a state's loop flag,
// not its clip's wrap mode, decides whether it wraps. A transition names
// exactly one of "from" and "anyState"; its "duration" is in seconds. Every problem is reported with its
// JSON pointer and the controller is refused.
#pragma once

#include "engine/anim/AnimationClip.h"
#include "engine/core/Asset.h"
#include "engine/core/Reflection.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace eng {

class ContentLibrary;

struct AnimatorParameter {
	std::string name;
	bool defaultValue = false;
};

struct AnimatorCondition {
	std::string parameter;
	bool value = true;
};

struct AnimatorStateDef {
	std::string name;
	std::shared_ptr<AnimationClip> clip;
	bool loop = false;
	float speed = 1;
};

struct AnimatorTransition {
	int from = -1; // a state index, or AnimatorController::AnyState
	int to = 0;
	std::vector<AnimatorCondition> conditions;
	std::optional<float> exitTime; // normalized time of the current state
	float duration = 0;            // cross-fade, seconds
};

class AnimatorController : public Asset {
public:
	static constexpr const char *AssetKind = "animator";
	const char *Kind() const override { return AssetKind; }
	static constexpr int AnyState = -1;

	std::vector<AnimatorParameter> parameters;
	std::vector<AnimatorStateDef> states;
	int defaultState = 0;
	std::vector<AnimatorTransition> transitions; // tested in this order

	// Builders for code: each returns the new entry's index.
	int AddParameter(const std::string &name, bool defaultValue = false);
	int AddState(const std::string &name, std::shared_ptr<AnimationClip> clip, bool loop, float speed = 1);
	int AddTransition(int from, int to, std::vector<AnimatorCondition> conditions,
		std::optional<float> exitTime = std::nullopt, float duration = 0);

	// Index of a state or parameter by name, or -1.
	int FindState(const std::string &name) const;
	int FindParameter(const std::string &name) const;

	// Builds a controller from its content form; null when anything was reported.
	static std::shared_ptr<AnimatorController> FromJson(const Json &json, LoadContext &ctx);
	// The content loader of kind "animator".
	static std::shared_ptr<Asset> LoadFile(const std::string &path, const std::filesystem::path &file,
		ContentLibrary &library, LoadContext &ctx);
};

} // namespace eng
