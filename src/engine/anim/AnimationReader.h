// AnimationReader: reads the members of an animation content file (clips and
// animator controllers). It is a LoadContext itself, forwarding everything to
// the context it wraps, so field traits can report through it; it counts the
// errors so the parser knows whether the asset it built is usable. Asset
// references that come back null count as errors too (the library has
// already recorded why).
#pragma once

#include "engine/core/Reflection.h"

#include <filesystem>
#include <initializer_list>
#include <string>

namespace eng {

class AnimationReader : public LoadContext {
public:
	explicit AnimationReader(LoadContext &inner) : inner(inner) {}

	void Error(const std::string &pointer, const std::string &expected) override;
	void DeferRef(const Json &value, const std::string &pointer, const TypeInfo *componentType,
		std::function<void(EngineObject *)> assign) override;
	std::shared_ptr<Asset> LoadAsset(const char *kind, const Json &value, const std::string &pointer) override;

	// Reads a JSON file for a loader: the document, or null with an error at "".
	Json ReadFile(const std::filesystem::path &file);

	// Number of errors reported through this reader so far.
	int Errors() const { return errors; }

	// True when value is an object; otherwise reports what was expected.
	bool ExpectObject(const Json &value, const std::string &pointer, const std::string &what);
	// Reports every key of an object that is not in the allowed list.
	void AllowKeys(const Json &object, const std::string &pointer, std::initializer_list<const char *> keys);
	// Reads an optional member (a required one reports its absence); false when absent or wrong.
	bool ReadNumber(const Json &object, const char *key, const std::string &pointer, float &out, bool required);
	bool ReadString(const Json &object, const char *key, const std::string &pointer, std::string &out, bool required);
	bool ReadBool(const Json &object, const char *key, const std::string &pointer, bool &out, bool required);

private:
	LoadContext &inner;
	int errors = 0;
};

} // namespace eng
