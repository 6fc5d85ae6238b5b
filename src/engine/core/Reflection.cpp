// Reflection: JSON pointers, the field kinds loaded out of line, type information and the registry.
//
// Index of this file:
//   [SECTION] Clone maps and JSON pointers
//   [SECTION] Field kinds: vectors, colours, quaternions, content events
//   [SECTION] Type information
//   [SECTION] Type registry
//   [SECTION] Loading and dumping fields

#include "engine/core/Reflection.h"
#include "engine/core/JsonText.h"

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

#include <glm/gtx/euler_angles.hpp>

#include <algorithm>
#include <cmath>
#include <map>

namespace eng {

// -----------------------------------------------------------------------------
// [SECTION] Clone maps and JSON pointers
// -----------------------------------------------------------------------------

void CloneMap::Seal()
{
	// Remap's binary search needs the entries in slot index order, so this must run after the last
	// entry is added and before the first Remap.
	std::sort(map.begin(), map.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
}

ObjectId CloneMap::Remap(ObjectId id) const
{
	auto it = std::lower_bound(map.begin(), map.end(), id.index,
		[](const auto &entry, uint32_t index) { return entry.first < index; });
	// An id without an entry, such as a reference to something outside the cloned objects, comes
	// back unchanged.
	if(it == map.end() || it->first != id.index)
		return id;
	// Only the exact original maps: a stale id that reuses the slot stays as it is.
	return EngineObject::Lookup(id) ? it->second : id;
}

// Escapes one key and adds it as a new step: "a/b~c" is appended as "/a~1b~0c". Going character by
// character keeps the '~' written for a slash from being escaped again.
std::string PointerAppend(const std::string &pointer, const std::string &key)
{
	std::string escaped;
	for(char c : key)
	{
		if(c == '~')
			escaped += "~0";
		else if(c == '/')
			escaped += "~1";
		else
			escaped += c;
	}
	return pointer + "/" + escaped;
}

std::string PointerAppend(const std::string &pointer, size_t index)
{
	return pointer + "/" + std::to_string(index);
}

std::string JsonKind(const Json &value)
{
	switch(value.type())
	{
		case Json::value_t::null: return "null";
		case Json::value_t::boolean: return "a boolean";
		case Json::value_t::number_integer:
		case Json::value_t::number_unsigned: return "a whole number";
		case Json::value_t::number_float: return "a number";
		case Json::value_t::string: return "a string";
		case Json::value_t::array: return "an array";
		case Json::value_t::object: return "an object";
		default: return "something else";
	}
}

// Gives the names joined by commas, or an empty string when nothing is missing. A required field
// without a `referred` function is passed over, because it has no reference to test.
std::string NullRequiredFields(const TypeInfo &info, const void *target)
{
	std::string names;
	for(const FieldInfo *f : info.AllFields())
		if(f->required && f->referred && !f->referred(target))
			names += (names.empty() ? "" : ", ") + f->name;
	return names;
}

// Whole values print without a fraction: 3.0 gives "3" and 2.5 gives "2.5". The 1e15 bound keeps
// the cast well inside a long long; larger values, infinities and NaN stay doubles, and the JSON
// library prints the last two as null.
std::string NumberText(double value)
{
	return Json(
		value == std::floor(value) && std::abs(value) < 1e15 ? Json(static_cast<long long>(value)) : Json(value))
		.dump();
}

// -----------------------------------------------------------------------------
// [SECTION] Field kinds: vectors, colours, quaternions, content events
// -----------------------------------------------------------------------------

void LoadFloats(float *out, int minCount, int maxCount, const Json &j, LoadContext &ctx, const std::string &p,
	const char *what)
{
	// With a wrong shape nothing is written to `out`. Later, a bad entry is reported and skipped
	// while the others still load, so callers must fill `out` with the values they want kept
	// before calling.
	if(!j.is_array() || static_cast<int>(j.size()) < minCount || static_cast<int>(j.size()) > maxCount)
	{
		std::string count = minCount == maxCount ? std::to_string(minCount)
												 : std::to_string(minCount) + " to " + std::to_string(maxCount);
		ctx.Error(p,
			std::string("a ") + what + ": an array of " + count + " numbers, found " +
				(j.is_array() ? std::to_string(j.size()) + " entries" : JsonKind(j)));
		return;
	}
	for(size_t i = 0; i < j.size(); ++i)
	{
		if(!j[i].is_number())
		{
			ctx.Error(PointerAppend(p, i), "a number, found " + JsonKind(j[i]));
			continue;
		}
		// Written as a negated <= so that NaN, which fails every comparison, is rejected too.
		if(!(std::abs(j[i].get<double>()) <= MaxContentNumber))
		{
			ctx.Error(PointerAppend(p, i), "a number from -1e9 to 1e9, found " + JsonExcerpt(j[i]));
			continue;
		}
		out[i] = j[i].get<float>();
	}
}

void FieldTraits<Color>::Load(Color &v, const Json &j, LoadContext &ctx, const std::string &p)
{
	if(j.is_string())
	{
		std::string s = j.get<std::string>();
		auto hex = [](char c) -> int {
			if(c >= '0' && c <= '9')
				return c - '0';
			if(c >= 'a' && c <= 'f')
				return c - 'a' + 10;
			if(c >= 'A' && c <= 'F')
				return c - 'A' + 10;
			return -1;
		};
		if(s.size() == 7 || s.size() == 9)
		{
			bool ok = s[0] == '#';
			float c[4] = {1, 1, 1, 1};
			// Each step reads one pair of digits, and (i - 1) / 2 turns positions 1, 3, 5 and 7
			// into channels 0 to 3. For "#ff8000" the pairs give 255, 128 and 0, so red is 1,
			// green about 0.502 and blue 0; alpha keeps its initial 1 because there is no fourth
			// pair.
			for(size_t i = 1; ok && i + 1 < s.size() + 1 && i < s.size(); i += 2)
			{
				int hi = hex(s[i]), lo = hex(s[i + 1]);
				ok = hi >= 0 && lo >= 0;
				if(ok)
					c[(i - 1) / 2] = (hi * 16 + lo) / 255.f;
			}
			if(ok)
			{
				v = Color(c[0], c[1], c[2], c[3]);
				return;
			}
		}
		ctx.Error(p, "a colour \"#rrggbb\" or \"#rrggbbaa\", found \"" + s + "\"");
		return;
	}
	// Starts from the current colour, so a red, green or blue entry that fails to load keeps its
	// old value. Alpha is not carried over: three numbers make the colour opaque.
	float c[4] = {v.r, v.g, v.b, 1.f};
	LoadFloats(c, 3, 4, j, ctx, p, "colour [r, g, b, a]");
	v = Color(c[0], c[1], c[2], j.is_array() && j.size() == 4 ? c[3] : 1.f);
}

void FieldTraits<glm::quat>::Load(glm::quat &v, const Json &j, LoadContext &ctx, const std::string &p)
{
	// Entries that fail to load count as 0 degrees, so a malformed array leaves the identity
	// rotation and not the previous value.
	float e[3] = {0, 0, 0};
	LoadFloats(e, 3, 3, j, ctx, p, "rotation [x, y, z] in degrees");
	// Applied z, then x, then y (roll, pitch, yaw), the usual order for scene content.
	glm::quat qx = glm::angleAxis(glm::radians(e[0]), glm::vec3(1, 0, 0));
	glm::quat qy = glm::angleAxis(glm::radians(e[1]), glm::vec3(0, 1, 0));
	glm::quat qz = glm::angleAxis(glm::radians(e[2]), glm::vec3(0, 0, 1));
	// The rightmost factor acts first on a vector, which gives the z, x, y order.
	v = qy * qx * qz;
}

Json FieldTraits<glm::quat>::Dump(const glm::quat &v, const DumpContext &)
{
	// Four quaternion parts with w first, unlike the three angles in degrees that Load takes.
	return Json::array({v.w, v.x, v.y, v.z});
}

void FieldTraits<ContentEvent>::Load(ContentEvent &v, const Json &j, LoadContext &ctx, const std::string &p)
{
	v.calls.clear();
	if(!j.is_array())
	{
		ctx.Error(p, "an array of calls {\"target\", \"component\", \"operation\"}, found " + JsonKind(j));
		return;
	}
	// Sized once, before any reference is deferred: the callbacks below keep pointers to these
	// elements, so the list must not be resized or moved until they have run. An entry with an
	// error still holds its place, which keeps indices equal to those in the document.
	v.calls.resize(j.size());
	for(size_t i = 0; i < j.size(); ++i)
	{
		const Json &call = j[i];
		const std::string cp = PointerAppend(p, i);
		if(!call.is_object() || !call.contains("target") || !call.contains("component") || !call.contains("operation"))
		{
			ctx.Error(cp, "a call object with \"target\", \"component\" and \"operation\"");
			continue;
		}
		for(const auto &[key, value] : call.items())
			if(key != "target" && key != "component" && key != "operation" && key != "argument")
				ctx.Error(PointerAppend(cp, key), "one of target, component, operation, argument (unknown key)");
		const std::string typeName = call["component"].is_string() ? call["component"].get<std::string>() : "";
		const TypeInfo *type = TypeRegistry::Find(typeName);
		if(!type)
		{
			ctx.Error(PointerAppend(cp, "component"),
				"a known component type, found " + JsonExcerpt(call["component"]));
			continue;
		}
		const std::string op = call["operation"].is_string() ? call["operation"].get<std::string>() : "";
		const OperationInfo *info = type->FindOperation(op);
		if(!info)
		{
			std::string known;
			// Walks up the base types because FindOperation accepts inherited operations as well.
			for(const TypeInfo *t = type; t; t = t->base)
				for(const OperationInfo &o : t->operations)
					known += (known.empty() ? "" : ", ") + o.name;
			ctx.Error(PointerAppend(cp, "operation"),
				"an operation of " + typeName + " (" + (known.empty() ? "it offers none" : known) + "), found " +
					JsonExcerpt(call["operation"]));
			continue;
		}
		v.calls[i].operation = op;
		v.calls[i].argument = call.value("argument", Json());
		// Only the presence of the argument is checked here, and the call is kept either way.
		// Whether the value fits the operation shows when Invoke passes it on.
		if(!info->argumentType.empty() && !call.contains("argument"))
			ctx.Error(cp, "an \"argument\" of type " + info->argumentType + " for " + op);
		ContentCall *slot = &v.calls[i];
		// The target's id is filled in only when the context runs this callback; until then the
		// call has its operation and argument but no target.
		ctx.DeferRef(call["target"], PointerAppend(cp, "target"), type,
			[slot](EngineObject *o) { slot->target = o->Id(); });
	}
}

Json FieldTraits<ContentEvent>::Dump(const ContentEvent &v, const DumpContext &ctx)
{
	Json a = Json::array();
	for(const ContentCall &c : v.calls)
	{
		// The id is looked up afresh, so a destroyed target reaches RefToJson as null.
		Json call = {{"target", ctx.RefToJson(EngineObject::Lookup(c.target))}, {"operation", c.operation}};
		if(!c.argument.is_null())
			call["argument"] = c.argument;
		a.push_back(call);
	}
	return a;
}

void FieldTraits<ContentEvent>::Remap(ContentEvent &v, const CloneMap &map)
{
	for(ContentCall &c : v.calls)
		c.target = map.Remap(c.target);
}

void ContentEvent::Invoke() const
{
	// Calls run in list order, and one that fails is logged and skipped without stopping the rest.
	// The loop walks the event's own list, so an operation must not change that list while it
	// runs.
	for(const ContentCall &c : calls)
	{
		auto *component = dynamic_cast<Component *>(EngineObject::Lookup(c.target));
		if(!component)
		{
			Log::Error("Content event: the target of " + c.operation + " is missing");
			continue;
		}
		// Searched by name on the component's actual type, so an operation of a derived type is
		// found before one of the same name in its base.
		const OperationInfo *op = component->GetTypeInfo().FindOperation(c.operation);
		if(!op)
		{
			Log::Error("Content event: " + component->GetTypeInfo().name + " has no operation " + c.operation);
			continue;
		}
		if(!op->call(*component, c.argument))
			Log::Error("Content event: the argument of " + c.operation + " is not a " + op->argumentType);
	}
}

// -----------------------------------------------------------------------------
// [SECTION] Type information
// -----------------------------------------------------------------------------

bool TypeInfo::IsA(const TypeInfo &other) const
{
	// Compares addresses, not names, so a type must be described by a single TypeInfo object. A
	// type counts as being itself.
	for(const TypeInfo *t = this; t; t = t->base)
		if(t == &other)
			return true;
	return false;
}

const std::vector<const FieldInfo *> &TypeInfo::AllFields() const
{
	size_t count = 0;
	for(const TypeInfo *t = this; t; t = t->base)
		count += t->fields.size();
	// The cached list is reused when its length matches the whole chain and its last entry still
	// points at this type's last field. Adding a field changes the count, and a reallocation of
	// this type's own fields moves that address; either one forces a rebuild. The empty test comes
	// first because back() needs an element.
	if(allFields.size() == count && (fields.empty() || allFields.back() == &fields.back()))
		return allFields;
	std::vector<const TypeInfo *> chain;
	for(const TypeInfo *t = this; t; t = t->base)
		chain.push_back(t);
	allFields.clear();
	// The chain was gathered from derived to base, so walking it backwards puts base fields first.
	// This type's own fields therefore end the list, which the cache test above relies on.
	for(auto it = chain.rbegin(); it != chain.rend(); ++it)
		for(const FieldInfo &f : (*it)->fields)
			allFields.push_back(&f);
	return allFields;
}

const FieldInfo *TypeInfo::FindField(const std::string &fieldName) const
{
	// The most derived type is searched first, so its field hides a base field of the same name.
	// The result points into that type's field list and is valid only while the list is not
	// reallocated.
	for(const TypeInfo *t = this; t; t = t->base)
		for(const FieldInfo &f : t->fields)
			if(f.name == fieldName)
				return &f;
	return nullptr;
}

const OperationInfo *TypeInfo::FindOperation(const std::string &operationName) const
{
	for(const TypeInfo *t = this; t; t = t->base)
		for(const OperationInfo &o : t->operations)
			if(o.name == operationName)
				return &o;
	return nullptr;
}

// -----------------------------------------------------------------------------
// [SECTION] Type registry
// -----------------------------------------------------------------------------

namespace {
std::map<std::string, const TypeInfo *> &Types()
{
	// Built on first use, so types can register during static initialisation whatever order the
	// source files start in.
	static std::map<std::string, const TypeInfo *> types;
	return types;
}
} // namespace

void TypeRegistry::Register(const TypeInfo &info)
{
	// The first registration of a name stays; a different TypeInfo under that name is only logged,
	// and repeating the same one is silent. The map stores the address, so `info` must outlive it.
	auto [it, inserted] = Types().emplace(info.name, &info);
	if(!inserted && it->second != &info)
		Log::Error("Component type " + info.name + " registered twice");
}

const TypeInfo *TypeRegistry::Find(const std::string &name)
{
	auto it = Types().find(name);
	return it == Types().end() ? nullptr : it->second;
}

std::vector<const TypeInfo *> TypeRegistry::All()
{
	std::vector<const TypeInfo *> out;
	// The map is ordered by key, so types come out sorted by name and not in order of
	// registration.
	for(const auto &[name, info] : Types())
		out.push_back(info);
	return out;
}

// -----------------------------------------------------------------------------
// [SECTION] Loading and dumping fields
// -----------------------------------------------------------------------------

void LoadFields(const TypeInfo &info, void *target, const Json &j, LoadContext &ctx, const std::string &p)
{
	if(!j.is_object())
	{
		ctx.Error(p, "an object with the fields of " + info.name + ", found " + JsonKind(j));
		return;
	}
	// Only the keys present are loaded, so a field the document leaves out keeps its current
	// value, and an unknown key does not stop the others. `target` is untyped here and must really
	// be an object of the type `info` describes.
	for(const auto &[key, value] : j.items())
	{
		const FieldInfo *f = info.FindField(key);
		if(!f)
		{
			std::string known;
			for(const FieldInfo *k : info.AllFields())
				known += (known.empty() ? "" : ", ") + k->name;
			ctx.Error(PointerAppend(p, key),
				"a field of " + info.name + " (" + (known.empty() ? "it has none" : known) + "), found \"" + key +
					"\"");
			continue;
		}
		f->load(target, value, ctx, PointerAppend(p, key));
	}
}

Json DumpFields(const TypeInfo &info, const void *target, const DumpContext &ctx)
{
	Json out = Json::object();
	// Base fields come first, so when a derived type repeats a name its value is written last and
	// stays, the same field that FindField picks.
	for(const FieldInfo *f : info.AllFields())
		out[f->name] = f->dump(target, ctx);
	return out;
}

void ErrorCollector::Error(const std::string &pointer, const std::string &expected)
{
	// Callers word `expected` to follow this prefix: "/size/1" with "a number, found null" becomes
	// "/size/1: expected a number, found null".
	errors.push_back(pointer + ": expected " + expected);
}

void ErrorCollector::DeferRef(const Json &, const std::string &pointer, const TypeInfo *,
	std::function<void(EngineObject *)>)
{
	// The callback is dropped without being called, so the field that asked keeps whatever it
	// held.
	errors.push_back(pointer + ": references cannot be given here");
}

std::shared_ptr<Asset> ErrorCollector::LoadAsset(const char *, const Json &, const std::string &pointer)
{
	// The null result always comes with a recorded error, which tells it apart from an asset left
	// out on purpose.
	errors.push_back(pointer + ": assets cannot be given here");
	return nullptr;
}

} // namespace eng
