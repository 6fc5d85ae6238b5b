/*
 * Walks the world's root objects depth first into one JSON tree, then rewrites its floats in a
 * last pass. Capture makes a StateDump because the field dump needs a context object: each
 * component's fields are written with it, and it turns references and assets into JSON. Objects,
 * components and templates marked destroyed are left out.
 */
#include "engine/content/StateDump.h"

#include "engine/core/Asset.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

#include <glm/gtx/euler_angles.hpp>

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace eng {

namespace {
Json Vector(const glm::vec3 &v)
{
	return Json::array({v.x, v.y, v.z});
}

Json ObjectPath(const SceneObject &object)
{
	if(object.IsTemplate())
		return Json{{"template", object.Path()}};
	return object.Path();
}
} // namespace

Json StateDump::Capture(const World &world)
{
	StateDump dump;
	Json objects = Json::array();
	for(const SceneObject *root : world.Roots())
		if(!root->IsDestroyed())
			objects.push_back(dump.Object(*root));
	Json templates = Json::array();
	for(const SceneObject *t : world.Templates())
		if(!t->IsDestroyed())
			templates.push_back(t->Name());
	// Game time sums float frame times; microseconds are all that mean anything.
	const double time = std::round(world.Time() * 1e6) / 1e6;
	Json out = {{"frame", world.FrameCount()}, {"time", time}, {"seed", world.GetRandom().SeedValue()},
		{"objects", objects}, {"templates", templates}};
	// Runs once over the finished tree, so floats nested inside component fields are covered too.
	// Object called on its own returns them untidied.
	Tidy(out);
	return out;
}

Json StateDump::Object(const SceneObject &object) const
{
	Json components = Json::array();
	for(const auto &c : object.Components())
	{
		if(c->IsDestroyed())
			continue;
		const TypeInfo &info = c->GetTypeInfo();
		components.push_back({{"type", info.name}, {"enabled", c->Enabled()},
			{"fields", DumpFields(info, static_cast<const void *>(static_cast<const Component *>(c.get())), *this)}});
	}
	Json children = Json::array();
	for(const SceneObject *child : object.Children())
		if(!child->IsDestroyed())
			children.push_back(Object(*child));
	const std::string &layer = object.GetWorld().LayerName(object.Layer());
	return {{"name", object.Name()}, {"active", object.ActiveSelf()},
		{"layer", layer.empty() ? Json(object.Layer()) : Json(layer)}, {"position", Vector(object.LocalPosition())},
		{"rotation", Vector(EulerDegrees(object.LocalRotation()))}, {"scale", Vector(object.LocalScale())},
		{"components", components}, {"children", children}};
}

Json StateDump::RefToJson(const EngineObject *target) const
{
	if(!target || target->IsDestroyed())
		return nullptr;
	if(auto *object = dynamic_cast<const SceneObject *>(target))
		return ObjectPath(*object);
	auto *component = dynamic_cast<const Component *>(target);
	if(!component)
		return nullptr;
	const SceneObject &owner = component->Object();
	Json out = ObjectPath(owner);
	// A template's path is already a JSON object and takes the extra keys directly; a scene path
	// is a string, which can't hold keys until wrapped.
	if(!out.is_object())
		out = Json{{"object", out}};
	out["component"] = component->GetTypeInfo().name;
	size_t index = 0;
	for(const auto &c : owner.Components())
	{
		if(c.get() == component)
			break;
		// Counts live components of exactly the same type ahead of the target. With Hud, Text,
		// Text the second Text gets index 1, and the first gets no index at all.
		if(!c->IsDestroyed() && &c->GetTypeInfo() == &component->GetTypeInfo())
			++index;
	}
	if(index > 0)
		out["index"] = index;
	return out;
}

Json StateDump::AssetToJson(const Asset *asset) const
{
	if(!asset)
		return nullptr;
	return asset->Path();
}

void StateDump::Tidy(Json &j)
{
	if(j.is_structured())
	{
		for(Json &child : j)
			Tidy(child);
		return;
	}
	if(!j.is_number_float())
		return;
	const double d = j.get<double>();
	const float f = static_cast<float>(d);
	// A double that doesn't survive the trip through float, such as 0.2, keeps its full precision.
	if(!std::isfinite(d) || static_cast<double>(f) != d)
		return;
	// Negative zero also compares equal here and becomes plain 0.0.
	if(f == 0.f)
	{
		j = 0.0;
		return;
	}
	char text[32];
	// 0.1f widened to double is 0.10000000149011612; its shortest float text is "0.1", which reads
	// back as the double 0.1. One byte stays free for the terminator strtod needs.
	auto [end, ec] = std::to_chars(text, text + sizeof(text) - 1, f);
	if(ec != std::errc())
		return;
	*end = '\0';
	j = std::strtod(text, nullptr);
}

glm::vec3 StateDump::EulerDegrees(const glm::quat &rotation)
{
	// Content rotations are applied z, then x, then y: R = Y * X * Z.
	float yaw = 0, pitch = 0, roll = 0;
	// Angles come out in Y, X, Z order, so they are reordered to x, y, z below.
	glm::extractEulerAngleYXZ(glm::mat4_cast(rotation), yaw, pitch, roll);
	glm::vec3 degrees = glm::degrees(glm::vec3(pitch, yaw, roll));
	for(int i = 0; i < 3; ++i)
	{
		degrees[i] = std::round(degrees[i] * 1e4f) / 1e4f;
		if(degrees[i] == 0.f)
			degrees[i] = 0.f; // no "-0"
	}
	return degrees;
}

} // namespace eng
