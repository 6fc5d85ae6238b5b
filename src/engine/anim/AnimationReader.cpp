/*
 * Wraps a load context, forwarding work to it while counting the problems reported on the way.
 * Callers compare Errors() before and after a step to learn whether it succeeded, so code that
 * reads clip content must report through this reader and not the inner context. The Read helpers
 * write their output only on success, which lets a caller set a default beforehand.
 */
#include "engine/anim/AnimationReader.h"

#include "engine/core/JsonText.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace eng {

void AnimationReader::Error(const std::string &pointer, const std::string &expected)
{
	++errors;
	inner.Error(pointer, expected);
}

void AnimationReader::DeferRef(const Json &value, const std::string &pointer, const TypeInfo *componentType,
	std::function<void(EngineObject *)> assign)
{
	inner.DeferRef(value, pointer, componentType, std::move(assign));
}

std::shared_ptr<Asset> AnimationReader::LoadAsset(const char *kind, const Json &value, const std::string &pointer)
{
	// A null asset raises the count without adding a message here, so the caller still sees the
	// step as failed.
	std::shared_ptr<Asset> asset = inner.LoadAsset(kind, value, pointer);
	if(!asset)
		++errors;
	return asset;
}

Json AnimationReader::ReadFile(const std::filesystem::path &file)
{
	std::string text, why;
	// The size limit is passed to the read itself, so text is parsed only after the file has
	// passed it.
	if(!ReadRegularFile(file, MaxJsonFileBytes, text, why))
	{
		Error("", why);
		return nullptr;
	}
	std::vector<JsonProblem> problems;
	Json out;
	const bool read = inner.ParseText(text, out, problems);
	// ParseText hands its problems back in a list; sending them through Error is what gets them
	// counted.
	for(const JsonProblem &problem : problems)
		Error(problem.pointer, problem.expected);
	return read ? out : Json(nullptr);
}

bool AnimationReader::ExpectObject(const Json &value, const std::string &pointer, const std::string &what)
{
	if(value.is_object())
		return true;
	Error(pointer, what + ", found " + JsonKind(value));
	return false;
}

void AnimationReader::AllowKeys(const Json &object, const std::string &pointer,
	std::initializer_list<const char *> keys)
{
	for(const auto &[key, value] : object.items())
	{
		// Collects the allowed names while searching, so the message for an unknown key can list
		// them.
		bool known = false;
		std::string list;
		for(const char *k : keys)
		{
			known = known || key == k;
			list += (list.empty() ? "" : ", ") + std::string(k);
		}
		if(!known)
			Error(PointerAppend(pointer, key), "one of " + list + " (unknown key)");
	}
}

bool AnimationReader::ReadNumber(const Json &object, const char *key, const std::string &pointer, float &out,
	bool required)
{
	auto it = object.find(key);
	if(it == object.end())
	{
		// A missing member is reported at the enclosing object, as it has no pointer of its own.
		// If it is optional, the false result means absent, not wrong.
		if(required)
			Error(pointer, std::string("a member \"") + key + "\" (a number)");
		return false;
	}
	// The type is tested first, so the conversion to double is tried only on a number.
	if(!it->is_number() || !std::isfinite(it->get<double>()))
	{
		Error(PointerAppend(pointer, key), "a number, found " + JsonKind(*it));
		return false;
	}
	out = it->get<float>();
	return true;
}

bool AnimationReader::ReadString(const Json &object, const char *key, const std::string &pointer, std::string &out,
	bool required)
{
	auto it = object.find(key);
	if(it == object.end())
	{
		if(required)
			Error(pointer, std::string("a member \"") + key + "\" (a string)");
		return false;
	}
	if(!it->is_string())
	{
		Error(PointerAppend(pointer, key), "a string, found " + JsonKind(*it));
		return false;
	}
	out = it->get<std::string>();
	return true;
}

bool AnimationReader::ReadBool(const Json &object, const char *key, const std::string &pointer, bool &out,
	bool required)
{
	auto it = object.find(key);
	if(it == object.end())
	{
		if(required)
			Error(pointer, std::string("a member \"") + key + "\" (true or false)");
		return false;
	}
	if(!it->is_boolean())
	{
		Error(PointerAppend(pointer, key), "a boolean (true or false), found " + JsonKind(*it));
		return false;
	}
	out = it->get<bool>();
	return true;
}

} // namespace eng
