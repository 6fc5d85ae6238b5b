// AnimationClip: a named, timed set of curves and events that a clip player
// or an animator plays on a scene object (the animated object).
//
// A curve drives one property of one object at or below the animated object,
// addressed by a path of child names relative to it ("" or "." for the object
// itself, "Arm/Hand" for a grandchild):
//   localPosition, localScale   vec3
//   localRotation               keyed as euler degrees (the scene's own
//                               convention), interpolated as quaternions
//                               along the shorter arc
//   active                      bool, always stepped
//   color                       Color, applied to the first component of that
//                               object that implements ColorTarget
// Between keys a curve steps (holds the earlier key), interpolates linearly,
// or eases in and out ("smooth"). Before its first key and after its last it
// holds the nearest key.
//
// An event calls a named operation, with an optional argument, on the
// components of the animated object when the play time crosses its time.
//
// The wrap mode says what play times past the length mean: once (the clip
// ends there and its player stops it, keeping the end pose), loop (time wraps
// round), clampForever (the end pose is held and the clip goes on playing).
//
// The content file, content/clips/<name>.json:
//   {
//     "name": "PropShake",     optional; the file name up to its first dot
//     "length": 2.0,           optional; the latest key or event time
//     "wrap": "once",          once | loop | clampForever; optional, once
//     "curves": [
//       {"path": "Lid", "property": "localRotation", "interpolation": "smooth",
//        "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 2, "value": [0, 90, 0]}]}
//     ],
//     "events": [{"time": 1.0, "operation": "PauseState", "argument": "Level-01"}]
//   }
// "path" defaults to the object itself, "interpolation" to linear (step for
// active curves, which accept nothing else). Key times start at 0 or later,
// rise strictly and stay within the length; a path and property pair appears
// once. Every problem is reported with its JSON pointer and the clip is refused.
#pragma once

#include "engine/core/Asset.h"
#include "engine/core/Reflection.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class ContentLibrary;

enum class ClipWrap { Once, Loop, ClampForever };
enum class ClipProperty { LocalPosition, LocalRotation, LocalScale, Active, Color };
enum class ClipInterpolation { Step, Linear, Smooth };

// One key. The value holds a vec3 in x, y, z; a rotation as a quaternion
// (x, y, z, w); active as 0 or 1 in x; a colour as r, g, b, a.
struct ClipKey {
	float time = 0;
	glm::vec4 value{0.f};
};

struct ClipCurve {
	std::string path;
	ClipProperty property = ClipProperty::LocalPosition;
	ClipInterpolation interpolation = ClipInterpolation::Linear;
	std::vector<ClipKey> keys; // rising times

	// Adds a key in time order; a key at a time already keyed replaces it.
	// The vec3 form serves positions and scales, and rotations in euler
	// degrees; a key of the wrong kind for the property is logged and dropped.
	ClipCurve &Key(float time, const glm::vec3 &value);
	ClipCurve &Key(float time, bool value);
	ClipCurve &Key(float time, const Color &value);

	// The curve's value at a clip time, encoded as in ClipKey.
	glm::vec4 Evaluate(float time) const;
	// The rotation at a clip time (for localRotation curves).
	glm::quat EvaluateRotation(float time) const;

private:
	void Insert(float time, const glm::vec4 &value);
};

struct ClipEvent {
	float time = 0;
	std::string operation;
	Json argument; // null for an operation without one
};

class AnimationClip : public Asset {
public:
	static constexpr const char *AssetKind = "clip";
	const char *Kind() const override { return AssetKind; }

	std::string name;
	float length = 0; // seconds; set it, or call FitLength after adding keys
	ClipWrap wrap = ClipWrap::Once;
	std::deque<ClipCurve> curves;  // a deque, so a curve being filled stays put while others are added
	std::vector<ClipEvent> events; // rising times

	AnimationClip() = default;
	AnimationClip(std::string name, float length, ClipWrap wrap = ClipWrap::Once);

	// Adds a curve (keys follow through the returned curve).
	ClipCurve &AddCurve(const std::string &path, ClipProperty property,
		ClipInterpolation interpolation = ClipInterpolation::Linear);
	// Adds an event in time order (after events at the same time).
	void AddEvent(float time, const std::string &operation, Json argument = nullptr);
	// Raises the length to the latest key or event time.
	void FitLength();
	// The latest key or event time.
	float LastTime() const;

	// The clip time shown at a play time: clamped to [0, length], or wrapped round when looping.
	float WrapTime(double playTime) const { return WrapTime(playTime, length, wrap == ClipWrap::Loop); }
	static float WrapTime(double playTime, float length, bool loop);

	// The rotation of euler angles in degrees, in the scene's convention (z, then x, then y).
	static glm::quat EulerDegrees(const glm::vec3 &degrees);

	// Builds a clip from its content form; null when anything was reported.
	static std::shared_ptr<AnimationClip> FromJson(const Json &json, LoadContext &ctx, const std::string &defaultName);
	// The name a clip file gives its clip when it names none: the file name up
	// to its first dot ("clips/prop_shake.clip.json" gives "prop_shake").
	static std::string NameFromPath(const std::string &contentPath);
	// The content loader of kind "clip" (the library is not used).
	static std::shared_ptr<Asset> LoadFile(const std::string &path, const std::filesystem::path &file,
		ContentLibrary &library, LoadContext &ctx);
};

class ContentCheck;
class SceneObject;
// Reports (at `fieldPointer`) every curve of the clip whose path names no
// object below `root`: played there, it would animate nothing.
void CheckClipPaths(const AnimationClip &clip, const SceneObject &root, ContentCheck &check,
	const std::string &fieldPointer);

} // namespace eng

ENG_ENUM_NAMES(eng::ClipWrap, {eng::ClipWrap::Once, "once"}, {eng::ClipWrap::Loop, "loop"},
	{eng::ClipWrap::ClampForever, "clampForever"})
ENG_ENUM_NAMES(eng::ClipProperty, {eng::ClipProperty::LocalPosition, "localPosition"},
	{eng::ClipProperty::LocalRotation, "localRotation"}, {eng::ClipProperty::LocalScale, "localScale"},
	{eng::ClipProperty::Active, "active"}, {eng::ClipProperty::Color, "color"})
ENG_ENUM_NAMES(eng::ClipInterpolation, {eng::ClipInterpolation::Step, "step"},
	{eng::ClipInterpolation::Linear, "linear"}, {eng::ClipInterpolation::Smooth, "smooth"})
