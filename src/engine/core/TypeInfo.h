// TypeInfo: what reflection knows of a component or record type: its
// fields (name, kind, how to load, dump and remap one) and its operations,
// the registry of component types by name, and the contexts loading and
// dumping report to. Reflection.h is how code declares them.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/JsonText.h"
#include "engine/core/Object.h"

#include "engine/core/Object.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace eng {

using Json = nlohmann::json;

class Asset;
class Component;
class SceneObject;
struct TypeInfo;

// Where content comes from and what it refers to. The content loader
// implements it; loading code only records errors and defers references.
class LoadContext {
public:
	virtual ~LoadContext() = default;
	// Records an error at a JSON pointer of the current file: what was expected there.
	virtual void Error(const std::string &pointer, const std::string &expected) = 0;
	// Defers an object reference until the whole tree is built. componentType
	// is null for a scene-object reference. assign receives the target (never
	// null: an unresolved reference is an error and assign is not called).
	virtual void DeferRef(const Json &value, const std::string &pointer, const TypeInfo *componentType,
		std::function<void(EngineObject *)> assign) = 0;
	// Loads (or reuses) an asset named by a path inside the content folder.
	virtual std::shared_ptr<Asset> LoadAsset(const char *kind, const Json &value, const std::string &pointer) = 0;
	// Parses the text of the current file, as ParseJsonText does. A context whose library parsed the same text
	// ahead on a worker thread (ContentLibrary::PrefetchScene) hands out that parse: the same document, problems
	// and result.
	virtual bool ParseText(const std::string &text, Json &out, std::vector<JsonProblem> &problems)
	{
		return ParseJsonText(text, out, problems);
	}
};

// Turns references into readable text for the state dump and tools.
class DumpContext {
public:
	virtual ~DumpContext() = default;
	virtual Json RefToJson(const EngineObject *object) const = 0;
	virtual Json AssetToJson(const Asset *asset) const = 0;
};

// Original-to-clone ids of one cloned tree.
struct CloneMap {
	// (slot index of an original, its copy); Seal sorts it, which Remap needs.
	std::vector<std::pair<uint32_t, ObjectId>> map;
	void Add(uint32_t originalIndex, ObjectId copy) { map.emplace_back(originalIndex, copy); }
	void Seal();
	ObjectId Remap(ObjectId id) const;
};

// Enum names for content: specialise EnumNames<E> with a static member
// `static constexpr std::pair<E, const char *> values[] = {...};`
template <class E>
struct EnumNames;

template <class T, class = void>
struct HasDescribe : std::false_type {};

// A content event: the calls a button press or a clip event makes, each to
// a named operation of a component.
struct ContentCall {
	ObjectId target;       // the component to call
	std::string operation; // declared operation name
	Json argument;         // null for none
};
struct ContentEvent {
	std::vector<ContentCall> calls;
	// Runs every call in order; a missing target or unknown operation is logged.
	void Invoke() const;
};

struct FieldInfo {
	std::string name;
	std::string typeName;
	std::function<void(void *, const Json &, LoadContext &, const std::string &)> load;
	std::function<Json(const void *, const DumpContext &)> dump;
	std::function<void(void *, const void *)> copy;
	std::function<void(void *, const CloneMap &)> remap;
	// Reference fields only: the object referred to, or null when none is set.
	std::function<const EngineObject *(const void *)> referred;
	// A reference the component cannot run without: the content check refuses
	// it null, and a run-time missing reference names it.
	bool required = false;
	// ... and that must also be active (a component enabled, on an active object).
	bool requiredActive = false;
};

struct OperationInfo {
	std::string name;
	std::string argumentType; // empty when it takes no argument
	// Loads the argument (if any) and calls; returns false when the argument does not fit.
	std::function<bool(Component &, const Json &)> call;
};

struct TypeInfo {
	std::string name;
	const TypeInfo *base = nullptr;
	bool isComponent = false;
	std::vector<FieldInfo> fields;
	std::vector<OperationInfo> operations;
	std::function<std::unique_ptr<Component>()> create; // null for abstract types and records
	// Makes a component of this type a newly constructed one again in its own memory (null where create is).
	void (*recreate)(Component &) = nullptr;
	mutable std::vector<const FieldInfo *> allFields; // AllFields' list
	// False when the type (and every base up to Component) keeps Component's empty OnFrame:
	// the world then leaves it out of the frame's step.
	bool hasOnFrame = true;

	bool IsA(const TypeInfo &other) const;
	// Every field, base classes first, in declaration order. The list is
	// built once and kept (rebuilt should a type in the chain gain fields).
	const std::vector<const FieldInfo *> &AllFields() const;
	const FieldInfo *FindField(const std::string &fieldName) const;
	const OperationInfo *FindOperation(const std::string &operationName) const;
};

// Component types by name, for the content loader.
class TypeRegistry {
public:
	static void Register(const TypeInfo &info);
	static const TypeInfo *Find(const std::string &name);
	static std::vector<const TypeInfo *> All();
};

// Converts a JSON pointer and a key into a child pointer.
std::string PointerAppend(const std::string &pointer, const std::string &key);
std::string PointerAppend(const std::string &pointer, size_t index);
std::string JsonKind(const Json &value);
// The largest size any float or double field of content may have: beyond it,
// sums and products at run time would no longer be finite.
inline constexpr double MaxContentNumber = 1e9;
// A number in its shortest form ("10000", "0.5").
std::string NumberText(double value);

} // namespace eng
