// Helpers shared by the animation tests: a LoadContext that records errors
// and serves assets from a map, a component that records the clip events it
// receives, and a component that takes animated colours.
#pragma once

#include "engine/core/Asset.h"
#include "engine/core/ColorTarget.h"
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace animtest {

struct RecordedError {
	std::string pointer;
	std::string expected;
};

class RecordingContext : public eng::LoadContext {
public:
	std::vector<RecordedError> errors;
	std::map<std::string, std::shared_ptr<eng::Asset>> assets; // by content path

	void Error(const std::string &pointer, const std::string &expected) override
	{
		errors.push_back({pointer, expected});
	}
	void DeferRef(const eng::Json &, const std::string &pointer, const eng::TypeInfo *,
		std::function<void(eng::EngineObject *)>) override
	{
		errors.push_back({pointer, "no reference here"});
	}
	std::shared_ptr<eng::Asset> LoadAsset(const char *kind, const eng::Json &value, const std::string &pointer) override
	{
		auto it = value.is_string() ? assets.find(value.get<std::string>()) : assets.end();
		if(it == assets.end() || std::string(it->second->Kind()) != kind)
		{
			errors.push_back({pointer, std::string("a known asset of kind ") + kind});
			return nullptr;
		}
		return it->second;
	}
	// Whether an error was recorded at exactly this pointer with text containing `part`.
	bool Has(const std::string &pointer, const std::string &part) const
	{
		for(const RecordedError &e : errors)
			if(e.pointer == pointer && e.expected.find(part) != std::string::npos)
				return true;
		return false;
	}
	std::string All() const
	{
		std::string s;
		for(const RecordedError &e : errors)
			s += "[" + e.pointer + ": " + e.expected + "] ";
		return s;
	}
};

// Records the clip events it receives as "operation:argument".
class EventProbe : public eng::Component {
	ENG_COMPONENT(EventProbe, eng::Component)
public:
	std::vector<std::string> calls;
	void Note(const std::string &text) { calls.push_back("Note:" + text); }
	void Bump() { calls.push_back("Bump"); }
	void Fail() { throw std::runtime_error("event failed on purpose"); }
};

// Takes an animated colour.
class ColorProbe : public eng::Component, public eng::ColorTarget {
	ENG_COMPONENT(ColorProbe, eng::Component)
public:
	eng::Color color{0, 0, 0, 1};
	int writes = 0;
	eng::Color AnimatedColor() const override { return color; }
	void SetAnimatedColor(const eng::Color &c) override
	{
		color = c;
		++writes;
	}
};

} // namespace animtest
