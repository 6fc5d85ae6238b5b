/*
 * Holds keyed curves and timed events, samples them at a clip time, and builds them either from
 * code or from JSON. All values are stored as a vec4 whose meaning depends on the curve's
 * property, so the Key overloads and the JSON path encode on the way in and Evaluate returns the
 * same encoding. Sampling uses binary search and therefore depends on keys being in time order:
 * Insert keeps that order for code, and FromJson rejects keys that break it. Loading runs from
 * LoadFile through FromJson, which collects problems as it goes and returns a clip only if there
 * were none.
 */
#include "engine/anim/AnimationClip.h"

#include "engine/anim/AnimationReader.h"
#include "engine/core/Component.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace eng {

namespace {
glm::quat ToQuat(const glm::vec4 &v)
{
	// The quaternion constructor takes w first, while a key stores x, y, z, w.
	return glm::quat(v.w, v.x, v.y, v.z);
}

glm::vec4 FromQuat(const glm::quat &q)
{
	return glm::vec4(q.x, q.y, q.z, q.w);
}

const char *PropertyName(ClipProperty property)
{
	// Looks the name up in the enum's name table, so messages spell the property as content files
	// do.
	for(const auto &[value, name] : EnumNames<ClipProperty>::values)
		if(value == property)
			return name;
	return "?";
}

// The value of one key in content form, for its curve's property.
bool ReadKeyValue(ClipProperty property, const Json &value, AnimationReader &reader, const std::string &pointer,
	glm::vec4 &out)
{
	// The loaders below report problems through the reader, so an unchanged error count at the end
	// means the value was read.
	const int before = reader.Errors();
	switch(property)
	{
		case ClipProperty::LocalPosition:
		case ClipProperty::LocalScale:
		{
			glm::vec3 v(0.f);
			FieldTraits<glm::vec3>::Load(v, value, reader, pointer);
			out = glm::vec4(v, 0.f);
			break;
		}
		case ClipProperty::LocalRotation:
		{
			// Degrees are turned into a quaternion here, once, so sampling never has to
			// interpolate euler angles.
			glm::vec3 degrees(0.f);
			FieldTraits<glm::vec3>::Load(degrees, value, reader, pointer);
			out = FromQuat(AnimationClip::EulerDegrees(degrees));
			break;
		}
		case ClipProperty::Active:
		{
			bool on = false;
			FieldTraits<bool>::Load(on, value, reader, pointer);
			out = glm::vec4(on ? 1.f : 0.f, 0.f, 0.f, 0.f);
			break;
		}
		case ClipProperty::Color:
		{
			Color c;
			FieldTraits<Color>::Load(c, value, reader, pointer);
			out = c.Vec();
			break;
		}
	}
	return reader.Errors() == before;
}

std::string NormalPath(const std::string &path)
{
	// Both spellings of the animated object itself become the empty path, so later comparisons
	// need to test only one form.
	return path == "." ? std::string() : path;
}
} // namespace

ClipCurve &ClipCurve::Key(float time, const glm::vec3 &value)
{
	if(property == ClipProperty::LocalRotation)
		Insert(time, FromQuat(AnimationClip::EulerDegrees(value)));
	else if(property == ClipProperty::LocalPosition || property == ClipProperty::LocalScale)
		Insert(time, glm::vec4(value, 0.f));
	else
		Log::Error(std::string("Clip curve: a vec3 key does not fit a ") + PropertyName(property) + " curve");
	return *this;
}

ClipCurve &ClipCurve::Key(float time, bool value)
{
	if(property == ClipProperty::Active)
		Insert(time, glm::vec4(value ? 1.f : 0.f, 0.f, 0.f, 0.f));
	else
		Log::Error(std::string("Clip curve: a bool key does not fit a ") + PropertyName(property) + " curve");
	return *this;
}

ClipCurve &ClipCurve::Key(float time, const Color &value)
{
	if(property == ClipProperty::Color)
		Insert(time, value.Vec());
	else
		Log::Error(std::string("Clip curve: a colour key does not fit a ") + PropertyName(property) + " curve");
	return *this;
}

void ClipCurve::Insert(float time, const glm::vec4 &value)
{
	// Finds the first key that is not earlier than the new time. With keys at 0, 1 and 2, time 1
	// replaces the middle value, while 1.5 is inserted before the key at 2.
	auto it = std::lower_bound(keys.begin(), keys.end(), time, [](const ClipKey &k, float t) { return k.time < t; });
	if(it != keys.end() && it->time == time)
		it->value = value;
	else
		keys.insert(it, ClipKey{time, value});
}

glm::vec4 ClipCurve::Evaluate(float time) const
{
	// A curve without keys yields the identity rotation, because an all-zero quaternion could not
	// be normalised; other properties yield zeros.
	if(keys.empty())
		return property == ClipProperty::LocalRotation ? glm::vec4(0, 0, 0, 1) : glm::vec4(0.f);
	// These two exits hold the end values, and also ensure that the search below finds a key on
	// either side of the time.
	if(time <= keys.front().time)
		return keys.front().value;
	if(time >= keys.back().time)
		return keys.back().value;
	// The first key after time; the one before it starts the segment.
	auto next = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const ClipKey &k) { return t < k.time; });
	// Here a.time <= time < b.time, so both neighbours exist and the division below cannot be by
	// zero. A time exactly on a key makes that key a.
	const ClipKey &a = *(next - 1);
	const ClipKey &b = *next;
	if(interpolation == ClipInterpolation::Step || property == ClipProperty::Active)
		return a.value;
	// With keys at 1 and 3, time 1.5 gives f = 0.25. Smooth then turns it into 0.0625 * 2.5 =
	// 0.15625, a slower start than linear; 0, 0.5 and 1 map to themselves.
	float f = (time - a.time) / (b.time - a.time);
	if(interpolation == ClipInterpolation::Smooth)
		f = f * f * (3.f - 2.f * f);
	// Mixing quaternion components directly would not turn at an even rate, so rotations use
	// slerp, which also takes the shorter arc.
	if(property == ClipProperty::LocalRotation)
		return FromQuat(glm::slerp(ToQuat(a.value), ToQuat(b.value), f));
	return glm::mix(a.value, b.value, f);
}

glm::quat ClipCurve::EvaluateRotation(float time) const
{
	// Normalised so that rounding, or a key that is not quite unit length, does not add scale to
	// the rotation.
	return glm::normalize(ToQuat(Evaluate(time)));
}

AnimationClip::AnimationClip(std::string name, float length, ClipWrap wrap)
	: name(std::move(name)), length(length), wrap(wrap)
{}

ClipCurve &AnimationClip::AddCurve(const std::string &path, ClipProperty property, ClipInterpolation interpolation)
{
	ClipCurve &curve = curves.emplace_back();
	curve.path = NormalPath(path);
	curve.property = property;
	// Active curves step whatever the caller asks for, as on and off have nothing in between.
	curve.interpolation = property == ClipProperty::Active ? ClipInterpolation::Step : interpolation;
	return curve;
}

void AnimationClip::AddEvent(float time, const std::string &operation, Json argument)
{
	// Searching for the first strictly later event puts a new one behind those at the same time,
	// so equal times keep the order in which they were added.
	auto it =
		std::upper_bound(events.begin(), events.end(), time, [](float t, const ClipEvent &e) { return t < e.time; });
	events.insert(it, ClipEvent{time, operation, std::move(argument)});
}

void AnimationClip::FitLength()
{
	// Only ever lengthens: a clip of length 2 whose last key is at 1.5 keeps its 2 seconds.
	length = std::max(length, LastTime());
}

float AnimationClip::LastTime() const
{
	// Looks only at the last entry of each list, which is the latest because keys and events are
	// kept in time order. An empty clip gives 0.
	float last = 0;
	for(const ClipCurve &c : curves)
		if(!c.keys.empty())
			last = std::max(last, c.keys.back().time);
	if(!events.empty())
		last = std::max(last, events.back().time);
	return last;
}

float AnimationClip::WrapTime(double playTime, float length, bool loop)
{
	// Must come first: fmod by zero gives NaN, and clamp requires its upper bound not to lie below
	// the lower one.
	if(length <= 0)
		return 0;
	if(loop)
	{
		// fmod keeps the sign of the play time, so negative results are moved up by one length.
		// For length 2, a play time of 5 gives 1, -0.5 gives 1.5, and exactly 2 gives 0 rather
		// than the end.
		double t = std::fmod(playTime, static_cast<double>(length));
		if(t < 0)
			t += length;
		return static_cast<float>(t);
	}
	return static_cast<float>(std::clamp(playTime, 0.0, static_cast<double>(length)));
}

glm::quat AnimationClip::EulerDegrees(const glm::vec3 &degrees)
{
	// Same order as rotations written in scene content: z first, then x, then y.
	const glm::quat qx = glm::angleAxis(glm::radians(degrees.x), glm::vec3(1, 0, 0));
	const glm::quat qy = glm::angleAxis(glm::radians(degrees.y), glm::vec3(0, 1, 0));
	const glm::quat qz = glm::angleAxis(glm::radians(degrees.z), glm::vec3(0, 0, 1));
	// Quaternion products act from right to left, so the z turn, written last, is applied first.
	return qy * qx * qz;
}

std::shared_ptr<AnimationClip> AnimationClip::FromJson(const Json &json, LoadContext &ctx,
	const std::string &defaultName)
{
	// Problems are counted in this reader, and most do not stop the parse, so one load can report
	// many of them. The count decides at the end whether the clip is returned.
	AnimationReader reader(ctx);
	if(!reader.ExpectObject(json, "", "a clip object with \"curves\" and/or \"events\""))
		return nullptr;
	reader.AllowKeys(json, "", {"name", "length", "wrap", "curves", "events"});

	auto clip = std::make_shared<AnimationClip>();
	clip->name = defaultName;
	reader.ReadString(json, "name", "", clip->name, false);
	if(clip->name.empty())
		reader.Error("/name", "a name that is not empty");
	// Whether a length was read decides later if it limits the key and event times or is worked
	// out from them.
	const bool hasLength = reader.ReadNumber(json, "length", "", clip->length, false);
	if(hasLength && clip->length <= 0)
		reader.Error("/length", "a length above 0 seconds, found " + JsonExcerpt(json["length"]));
	if(json.contains("wrap"))
		FieldTraits<ClipWrap>::Load(clip->wrap, json["wrap"], reader, "/wrap");

	// Times are checked against the length once every key is read.
	struct TimeSeen {
		float time;
		std::string pointer;
		std::string text; // as written
	};
	std::vector<TimeSeen> times;
	if(json.contains("curves"))
	{
		const Json &curves = json["curves"];
		if(!curves.is_array())
			reader.Error("/curves", "an array of curves, found " + JsonKind(curves));
		else
		{
			// Maps each path and property pair to the pointer of the curve that first used it, so
			// a duplicate's message can name that curve.
			std::map<std::pair<std::string, ClipProperty>, std::string> defined;
			for(size_t i = 0; i < curves.size(); ++i)
			{
				const Json &c = curves[i];
				const std::string cp = PointerAppend("/curves", i);
				if(!reader.ExpectObject(c, cp, "a curve object with \"property\" and \"keys\""))
					continue;
				reader.AllowKeys(c, cp, {"path", "property", "interpolation", "keys"});
				ClipCurve curve;
				reader.ReadString(c, "path", cp, curve.path, false);
				curve.path = NormalPath(curve.path);
				if(!c.contains("property"))
				{
					reader.Error(cp, "a member \"property\" (" + FieldTraits<ClipProperty>::Name() + ")");
					continue;
				}
				// Without a valid property the key values cannot be decoded, so the curve is
				// skipped after its error is reported.
				const int before = reader.Errors();
				FieldTraits<ClipProperty>::Load(curve.property, c["property"], reader, PointerAppend(cp, "property"));
				if(reader.Errors() != before)
					continue;
				curve.interpolation =
					curve.property == ClipProperty::Active ? ClipInterpolation::Step : ClipInterpolation::Linear;
				if(c.contains("interpolation"))
				{
					ClipInterpolation interpolation = curve.interpolation;
					const int beforeInterpolation = reader.Errors();
					FieldTraits<ClipInterpolation>::Load(interpolation, c["interpolation"], reader,
						PointerAppend(cp, "interpolation"));
					if(reader.Errors() == beforeInterpolation && curve.property == ClipProperty::Active &&
						interpolation != ClipInterpolation::Step)
						reader.Error(PointerAppend(cp, "interpolation"), "\"step\": active curves only step");
					else
						curve.interpolation = interpolation;
				}
				// The path is already normalised, so "" and "." count as the same object. A
				// duplicate is reported but its keys are still read, which brings out their
				// problems too.
				const auto key = std::make_pair(curve.path, curve.property);
				if(auto it = defined.find(key); it != defined.end())
					reader.Error(cp,
						"a path and property not curved before, but " + it->second + " already drives " +
							PropertyName(curve.property) + " of \"" + curve.path + "\"");
				else
					defined.emplace(key, cp);

				const Json *keys = c.contains("keys") ? &c["keys"] : nullptr;
				if(!keys || !keys->is_array() || keys->empty())
				{
					// An absent member has no pointer of its own, so the error points at the
					// curve; a member of the wrong form is pointed at directly.
					reader.Error(keys ? PointerAppend(cp, "keys") : cp,
						std::string(keys ? "" : "a member \"keys\": ") +
							"an array of at least one key {\"time\", \"value\"}" +
							(keys ? ", found " + (keys->is_array() ? std::string("an empty array") : JsonKind(*keys))
								  : ""));
					continue;
				}
				// Holds the time as written in the file, so messages show the author's number and
				// not its float rounding.
				std::string previousTime;
				for(size_t k = 0; k < keys->size(); ++k)
				{
					const Json &entry = (*keys)[k];
					const std::string kp = PointerAppend(PointerAppend(cp, "keys"), k);
					if(!reader.ExpectObject(entry, kp, "a key object {\"time\", \"value\"}"))
						continue;
					reader.AllowKeys(entry, kp, {"time", "value"});
					ClipKey clipKey;
					const bool hasTime = reader.ReadNumber(entry, "time", kp, clipKey.time, true);
					if(!entry.contains("value"))
					{
						reader.Error(kp, "a member \"value\"");
						continue;
					}
					// The value is read before hasTime is tested, so a key with a bad time still
					// has its value checked.
					if(!ReadKeyValue(curve.property, entry["value"], reader, PointerAppend(kp, "value"),
						   clipKey.value) ||
						!hasTime)
						continue;
					if(clipKey.time < 0)
					{
						reader.Error(PointerAppend(kp, "time"),
							"a time of 0 or later, found " + JsonExcerpt(entry["time"]));
						continue;
					}
					// Compares with the last accepted key, not the last one listed. For times 0,
					// 2, 1, 1.5 both 1 and 1.5 are reported, as each is measured against 2.
					if(!curve.keys.empty() && clipKey.time <= curve.keys.back().time)
					{
						reader.Error(PointerAppend(kp, "time"),
							"a time after the previous key's (" + previousTime + "), found " +
								JsonExcerpt(entry["time"]));
						continue;
					}
					// Appending is enough to keep the keys sorted, since the check above has
					// proved this time to be the latest.
					curve.keys.push_back(clipKey);
					previousTime = JsonExcerpt(entry["time"]);
					times.push_back({clipKey.time, PointerAppend(kp, "time"), previousTime});
				}
				// The curve is kept even if some of its keys were dropped, because any reported
				// error refuses the whole clip at the end.
				clip->curves.push_back(std::move(curve));
			}
		}
	}

	if(json.contains("events"))
	{
		const Json &events = json["events"];
		if(!events.is_array())
			reader.Error("/events", "an array of events, found " + JsonKind(events));
		else
			for(size_t i = 0; i < events.size(); ++i)
			{
				const Json &e = events[i];
				const std::string ep = PointerAppend("/events", i);
				if(!reader.ExpectObject(e, ep, "an event object {\"time\", \"operation\", \"argument\"}"))
					continue;
				reader.AllowKeys(e, ep, {"time", "operation", "argument"});
				ClipEvent event;
				const bool hasTime = reader.ReadNumber(e, "time", ep, event.time, true);
				const bool hasOperation = reader.ReadString(e, "operation", ep, event.operation, true);
				if(hasOperation && event.operation.empty())
					reader.Error(PointerAppend(ep, "operation"), "the name of an operation, found an empty string");
				if(hasTime && event.time < 0)
					reader.Error(PointerAppend(ep, "time"), "a time of 0 or later, found " + JsonExcerpt(e["time"]));
				// A missing argument becomes JSON null, the value ClipEvent uses for an operation
				// without one.
				event.argument = e.value("argument", Json());
				if(hasTime && event.time >= 0)
					times.push_back({event.time, PointerAppend(ep, "time"), JsonExcerpt(e["time"])});
				// AddEvent sorts by time, so events, unlike keys, may be listed in any order.
				clip->AddEvent(event.time, event.operation, event.argument);
			}
	}

	// A written length is a limit: with length 2, a key at 2 passes and one at 2.5 is reported.
	// Otherwise the length grows from 0 to the latest time.
	if(hasLength)
	{
		for(const TimeSeen &seen : times)
			if(seen.time > clip->length)
				reader.Error(seen.pointer,
					"a time within the clip's length (" + JsonExcerpt(json["length"]) + "), found " + seen.text);
	}
	else
		clip->FitLength();
	// Checked only when nothing else was reported, since rejected keys or an unreadable length
	// could themselves leave the length at 0.
	if(clip->length <= 0 && !hasLength && reader.Errors() == 0)
		reader.Error("", "a clip that lasts: a \"length\" or a key or event after time 0");

	if(reader.Errors() > 0)
		return nullptr;
	return clip;
}

std::string AnimationClip::NameFromPath(const std::string &contentPath)
{
	// The directories are removed before the first dot is sought, so a dot in a folder name cannot
	// cut the name short. A name without a dot is kept whole.
	const std::string fileName = std::filesystem::path(contentPath).filename().string();
	return fileName.substr(0, fileName.find('.'));
}

std::shared_ptr<Asset> AnimationClip::LoadFile(const std::string &path, const std::filesystem::path &file,
	ContentLibrary &, LoadContext &ctx)
{
	AnimationReader reader(ctx);
	const Json json = reader.ReadFile(file);
	// ReadFile returns null on failure, which FromJson would report again as not being an object,
	// so loading stops here.
	if(reader.Errors() > 0)
		return nullptr;
	std::shared_ptr<AnimationClip> clip = FromJson(json, ctx, NameFromPath(path));
	if(clip)
		clip->SetPath(path);
	return clip;
}

void CheckClipPaths(const AnimationClip &clip, const SceneObject &root, ContentCheck &check,
	const std::string &fieldPointer)
{
	// Counts the curves so the message can point into the clip file. The numbers match there,
	// because a file with any skipped curve yields no clip.
	size_t index = 0;
	for(const ClipCurve &curve : clip.curves)
	{
		// An empty path means the root itself and needs no lookup.
		if(!curve.path.empty() && !root.FindPath(curve.path))
			check.Error(fieldPointer,
				"a clip whose curves name objects below \"" + root.Name() + "\", but " + clip.Path() + ": /curves/" +
					std::to_string(index) + "/path names \"" + curve.path + "\", which is not there");
		++index;
	}
}

} // namespace eng
