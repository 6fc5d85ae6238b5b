// Reflection: the one declaration of a component's (or record's) fields and
// operations.
//
// A class declares its fields once, in a static Describe(TypeBuilder<T>&):
//
//     void Item::Describe(eng::TypeBuilder<Item> &t)
//     {
//         t.Field("_itemType", &Item::_itemType);
//         t.Operation("AnimPlay", &Item::AnimPlay);
//     }
//
// That list drives loading from content (with precise errors), cloning a
// template (references into the cloned tree are remapped to the clones),
// the state dump and the field lists of tools. Operations are what content
// events (buttons, clip events) may call by name.
//
// Field kinds understood: bool, 32-bit ints, float, double, std::string,
// glm vectors and quaternions, Color, enums with EnumNames, Ref<SceneObject>,
// Ref<component>, shared_ptr<asset>, std::vector and std::array of these,
// records (structs with their own Describe) and ContentEvent.
#pragma once

#include "engine/JsonText.h"
#include "engine/Object.h"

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

// RGBA colour, four floats. Content writes it as [r, g, b, a] (a optional)
// or as "#rrggbb" / "#rrggbbaa".
struct Color {
	float r = 1, g = 1, b = 1, a = 1;
	Color() = default;
	constexpr Color(float r, float g, float b, float a = 1.f) : r(r), g(g), b(b), a(a) {}
	explicit Color(const glm::vec4 &v) : r(v.x), g(v.y), b(v.z), a(v.w) {}
	glm::vec4 Vec() const { return {r, g, b, a}; }
	bool operator==(const Color &) const = default;
};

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
	std::unordered_map<uint32_t, ObjectId> map; // keyed by slot index of the original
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

	bool IsA(const TypeInfo &other) const;
	// Every field, base classes first, in declaration order.
	std::vector<const FieldInfo *> AllFields() const;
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

// ---------------------------------------------------------------------------
// Field traits: load, dump, remap and a type name for each field kind.
// ---------------------------------------------------------------------------
template <class T, class = void>
struct FieldTraits;

namespace detail {
template <class T>
constexpr bool IsNumber = std::is_arithmetic_v<T> && !std::is_same_v<T, bool>;
template <class T>
struct IsRefType : std::false_type {};
template <class T>
struct IsRefType<Ref<T>> : std::true_type {};
template <class T>
constexpr bool IsRef = IsRefType<T>::value;
} // namespace detail

// The declared required reference fields of a component (or record) that are
// null, by name; "" when none is.
std::string NullRequiredFields(const TypeInfo &info, const void *target);

template <>
struct FieldTraits<bool> {
	static std::string Name() { return "bool"; }
	static void Load(bool &v, const Json &j, LoadContext &ctx, const std::string &p)
	{
		if(j.is_boolean())
			v = j.get<bool>();
		else
			ctx.Error(p, "a boolean (true or false), found " + JsonKind(j));
	}
	static Json Dump(const bool &v, const DumpContext &) { return v; }
	static void Remap(bool &, const CloneMap &) {}
};

template <class T>
struct FieldTraits<T, std::enable_if_t<detail::IsNumber<T>>> {
	static std::string Name() { return std::is_integral_v<T> ? "int" : "float"; }
	static void Load(T &v, const Json &j, LoadContext &ctx, const std::string &p)
	{
		if constexpr(std::is_integral_v<T>)
		{
			// A whole number that does not fit is refused, not truncated.
			bool fits = false;
			if(j.is_number_unsigned())
				fits = std::in_range<T>(j.get<unsigned long long>());
			else if(j.is_number_integer())
				fits = std::in_range<T>(j.get<long long>());
			else if(j.is_number_float())
				fits = j.get<double>() >= static_cast<double>(std::numeric_limits<T>::min()) &&
					j.get<double>() <= static_cast<double>(std::numeric_limits<T>::max());
			if(j.is_number_integer() && fits)
				v = j.get<T>();
			else if(j.is_number_float() && fits &&
				j.get<double>() == static_cast<double>(static_cast<long long>(j.get<double>())))
				v = static_cast<T>(j.get<double>());
			else if(j.is_number() && !fits)
				ctx.Error(p,
					"a whole number from " + std::to_string(std::numeric_limits<T>::min()) + " to " +
						std::to_string(std::numeric_limits<T>::max()) + ", found " + JsonExcerpt(j));
			else
				ctx.Error(p, "a whole number, found " + JsonKind(j));
		}
		else
		{
			if(j.is_number() && std::abs(j.get<double>()) <= MaxContentNumber)
				v = j.get<T>();
			else if(j.is_number())
				ctx.Error(p, "a number from -1e9 to 1e9, found " + JsonExcerpt(j));
			else
				ctx.Error(p, "a number, found " + JsonKind(j));
		}
	}
	static Json Dump(const T &v, const DumpContext &) { return v; }
	static void Remap(T &, const CloneMap &) {}
};

template <>
struct FieldTraits<std::string> {
	static std::string Name() { return "string"; }
	static void Load(std::string &v, const Json &j, LoadContext &ctx, const std::string &p)
	{
		if(j.is_string())
			v = j.get<std::string>();
		else
			ctx.Error(p, "a string, found " + JsonKind(j));
	}
	static Json Dump(const std::string &v, const DumpContext &) { return v; }
	static void Remap(std::string &, const CloneMap &) {}
};

void LoadFloats(float *out, int minCount, int maxCount, const Json &j, LoadContext &ctx, const std::string &p,
	const char *what);

template <int N>
struct FieldTraits<glm::vec<N, float, glm::defaultp>> {
	using V = glm::vec<N, float, glm::defaultp>;
	static std::string Name() { return "vec" + std::to_string(N); }
	static void Load(V &v, const Json &j, LoadContext &ctx, const std::string &p)
	{
		LoadFloats(&v[0], N, N, j, ctx, p, Name().c_str());
	}
	static Json Dump(const V &v, const DumpContext &)
	{
		Json a = Json::array();
		for(int i = 0; i < N; ++i)
			a.push_back(v[i]);
		return a;
	}
	static void Remap(V &, const CloneMap &) {}
};

template <>
struct FieldTraits<Color> {
	static std::string Name() { return "color"; }
	static void Load(Color &v, const Json &j, LoadContext &ctx, const std::string &p);
	static Json Dump(const Color &v, const DumpContext &) { return Json::array({v.r, v.g, v.b, v.a}); }
	static void Remap(Color &, const CloneMap &) {}
};

template <>
struct FieldTraits<glm::quat> {
	static std::string Name() { return "rotation (euler degrees)"; }
	static void Load(glm::quat &v, const Json &j, LoadContext &ctx, const std::string &p);
	static Json Dump(const glm::quat &v, const DumpContext &);
	static void Remap(glm::quat &, const CloneMap &) {}
};

template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
	static std::string Name()
	{
		std::string s = "enum(";
		bool first = true;
		for(const auto &[value, name] : EnumNames<E>::values)
		{
			// Appended piece by piece: "literal" + std::string&& trips a false
			// -Wrestrict in GCC 12 at -O2 and above.
			if(!first)
				s += '|';
			s += name;
			first = false;
		}
		return s + ")";
	}
	static void Load(E &v, const Json &j, LoadContext &ctx, const std::string &p)
	{
		if(j.is_string())
		{
			for(const auto &[value, name] : EnumNames<E>::values)
				if(j.get<std::string>() == name)
				{
					v = value;
					return;
				}
		}
		else if(j.is_number_integer())
		{
			for(const auto &[value, name] : EnumNames<E>::values)
				if(static_cast<long long>(value) == j.get<long long>())
				{
					v = value;
					return;
				}
		}
		ctx.Error(p, "one of " + Name() + ", found " + JsonExcerpt(j));
	}
	static Json Dump(const E &v, const DumpContext &)
	{
		for(const auto &[value, name] : EnumNames<E>::values)
			if(value == v)
				return name;
		return static_cast<long long>(v);
	}
	static void Remap(E &, const CloneMap &) {}
};

template <class T>
struct FieldTraits<Ref<T>> {
	static const TypeInfo *Target()
	{
		if constexpr(std::is_same_v<T, SceneObject>)
			return nullptr;
		else
			return &T::StaticTypeInfo();
	}
	static std::string Name();
	static void Load(Ref<T> &v, const Json &j, LoadContext &ctx, const std::string &p)
	{
		if(j.is_null())
		{
			v = nullptr;
			return;
		}
		Ref<T> *slot = &v;
		ctx.DeferRef(j, p, Target(), [slot](EngineObject *o) { *slot = Ref<T>(dynamic_cast<T *>(o)); });
	}
	static Json Dump(const Ref<T> &v, const DumpContext &ctx) { return ctx.RefToJson(v.Get()); }
	static void Remap(Ref<T> &v, const CloneMap &map) { v = Ref<T>::FromId(map.Remap(v.RawId())); }
};

template <class A>
struct FieldTraits<std::shared_ptr<A>, std::enable_if_t<std::is_base_of_v<Asset, A>>> {
	static std::string Name() { return std::string("asset(") + A::AssetKind + ")"; }
	static void Load(std::shared_ptr<A> &v, const Json &j, LoadContext &ctx, const std::string &p)
	{
		if(j.is_null())
		{
			v = nullptr;
			return;
		}
		std::shared_ptr<Asset> asset = ctx.LoadAsset(A::AssetKind, j, p);
		v = std::dynamic_pointer_cast<A>(asset);
		if(asset && !v)
			ctx.Error(p, std::string("an asset of kind ") + A::AssetKind);
	}
	static Json Dump(const std::shared_ptr<A> &v, const DumpContext &ctx) { return ctx.AssetToJson(v.get()); }
	static void Remap(std::shared_ptr<A> &, const CloneMap &) {}
};

template <class T>
struct FieldTraits<std::vector<T>> {
	static std::string Name() { return "list<" + FieldTraits<T>::Name() + ">"; }
	static void Load(std::vector<T> &v, const Json &j, LoadContext &ctx, const std::string &p)
	{
		if(!j.is_array())
		{
			ctx.Error(p, "an array of " + FieldTraits<T>::Name() + ", found " + JsonKind(j));
			return;
		}
		// Sized first: deferred references keep pointers into the elements.
		v.clear();
		v.resize(j.size());
		for(size_t i = 0; i < j.size(); ++i)
			FieldTraits<T>::Load(v[i], j[i], ctx, PointerAppend(p, i));
	}
	static Json Dump(const std::vector<T> &v, const DumpContext &ctx)
	{
		Json a = Json::array();
		for(const T &e : v)
			a.push_back(FieldTraits<T>::Dump(e, ctx));
		return a;
	}
	static void Remap(std::vector<T> &v, const CloneMap &map)
	{
		for(T &e : v)
			FieldTraits<T>::Remap(e, map);
	}
};

template <class T, size_t N>
struct FieldTraits<std::array<T, N>> {
	static std::string Name() { return "array<" + FieldTraits<T>::Name() + ", " + std::to_string(N) + ">"; }
	static void Load(std::array<T, N> &v, const Json &j, LoadContext &ctx, const std::string &p)
	{
		if(!j.is_array() || j.size() != N)
		{
			ctx.Error(p,
				"an array of exactly " + std::to_string(N) + " " + FieldTraits<T>::Name() + ", found " +
					(j.is_array() ? std::to_string(j.size()) + " entries" : JsonKind(j)));
			return;
		}
		for(size_t i = 0; i < N; ++i)
			FieldTraits<T>::Load(v[i], j[i], ctx, PointerAppend(p, i));
	}
	static Json Dump(const std::array<T, N> &v, const DumpContext &ctx)
	{
		Json a = Json::array();
		for(const T &e : v)
			a.push_back(FieldTraits<T>::Dump(e, ctx));
		return a;
	}
	static void Remap(std::array<T, N> &v, const CloneMap &map)
	{
		for(T &e : v)
			FieldTraits<T>::Remap(e, map);
	}
};

template <>
struct FieldTraits<ContentEvent> {
	static std::string Name() { return "event"; }
	static void Load(ContentEvent &v, const Json &j, LoadContext &ctx, const std::string &p);
	static Json Dump(const ContentEvent &v, const DumpContext &ctx);
	static void Remap(ContentEvent &v, const CloneMap &map);
};

// Records: plain structs with a static Describe(TypeBuilder<T>&).
template <class T>
struct FieldTraits<T, std::enable_if_t<HasDescribe<T>::value && !std::is_base_of_v<Component, T>>> {
	static const TypeInfo &Info();
	static std::string Name() { return Info().name; }
	static void Load(T &v, const Json &j, LoadContext &ctx, const std::string &p);
	static Json Dump(const T &v, const DumpContext &ctx);
	static void Remap(T &v, const CloneMap &map)
	{
		for(const FieldInfo &f : Info().fields)
			f.remap(&v, map);
	}
};

// Loads an object's declared fields from a JSON object; unknown keys are errors.
// `target` is the Component* for components, the record itself otherwise.
void LoadFields(const TypeInfo &info, void *target, const Json &j, LoadContext &ctx, const std::string &p);
Json DumpFields(const TypeInfo &info, const void *target, const DumpContext &ctx);

// ---------------------------------------------------------------------------
// TypeBuilder: what Describe functions call.
// ---------------------------------------------------------------------------
template <class T>
class TypeBuilder {
public:
	explicit TypeBuilder(TypeInfo &info) : info(info) {}

	template <class M>
	TypeBuilder &Field(const char *name, M T::*member)
	{
		FieldInfo f;
		f.name = name;
		f.typeName = FieldTraits<M>::Name();
		f.load = [member](void *o, const Json &j, LoadContext &ctx, const std::string &p) {
			FieldTraits<M>::Load(Self(o)->*member, j, ctx, p);
		};
		f.dump = [member](const void *o, const DumpContext &ctx) {
			return FieldTraits<M>::Dump(Self(const_cast<void *>(o))->*member, ctx);
		};
		f.copy = [member](void *dst, const void *src) { Self(dst)->*member = Self(const_cast<void *>(src))->*member; };
		f.remap = [member](void *o, const CloneMap &map) { FieldTraits<M>::Remap(Self(o)->*member, map); };
		if constexpr(detail::IsRef<M>)
			f.referred = [member](const void *o) -> const EngineObject * {
				return (Self(const_cast<void *>(o))->*member).Get();
			};
		info.fields.push_back(std::move(f));
		return *this;
	}

	// Marks the field declared last as a reference the component cannot run
	// without; `active`: its target must also be active at the start.
	TypeBuilder &Required(bool active = false)
	{
		FieldInfo &f = info.fields.back();
		if(!f.referred)
			throw std::logic_error("only a reference field can be required: " + f.name);
		f.required = true;
		f.requiredActive = active;
		return *this;
	}

	// A number field that only takes values from `min` to `max` (counts and sizes
	// that must stay within what the game can hold); others are refused.
	template <class M>
	TypeBuilder &Field(const char *name, M T::*member, double min, double max)
	{
		static_assert(detail::IsNumber<M>, "a range is only given to number fields");
		Field(name, member);
		FieldInfo &f = info.fields.back();
		f.load = [member, min, max](void *o, const Json &j, LoadContext &ctx, const std::string &p) {
			if(j.is_number() && !(j.get<double>() >= min && j.get<double>() <= max))
			{
				ctx.Error(p,
					"a number from " + NumberText(min) + " to " + NumberText(max) + ", found " + JsonExcerpt(j));
				return;
			}
			FieldTraits<M>::Load(Self(o)->*member, j, ctx, p);
		};
		return *this;
	}

	// An operation content events may call: void() or void(A) with a loadable A.
	TypeBuilder &Operation(const char *name, void (T::*fn)())
	{
		info.operations.push_back({name, "", [fn](Component &c, const Json &) {
									   (static_cast<T &>(c).*fn)();
									   return true;
								   }});
		return *this;
	}
	template <class A>
	TypeBuilder &Operation(const char *name, void (T::*fn)(A))
	{
		using Arg = std::remove_cvref_t<A>;
		info.operations.push_back({name, FieldTraits<Arg>::Name(), [fn](Component &c, const Json &j) {
									   Arg value{};
									   if(!LoadOperationArgument(value, j))
										   return false;
									   (static_cast<T &>(c).*fn)(value);
									   return true;
								   }});
		return *this;
	}

private:
	static T *Self(void *o)
	{
		if constexpr(std::is_base_of_v<Component, T>)
			return static_cast<T *>(static_cast<Component *>(o));
		else
			return static_cast<T *>(o);
	}
	template <class Arg>
	static bool LoadOperationArgument(Arg &value, const Json &j);

	TypeInfo &info;
};

template <class T>
struct HasDescribe<T, std::void_t<decltype(T::Describe(std::declval<TypeBuilder<T> &>()))>> : std::true_type {};

// A LoadContext that only collects errors; for operation arguments.
class ErrorCollector : public LoadContext {
public:
	void Error(const std::string &pointer, const std::string &expected) override;
	void DeferRef(const Json &, const std::string &pointer, const TypeInfo *,
		std::function<void(EngineObject *)>) override;
	std::shared_ptr<Asset> LoadAsset(const char *, const Json &, const std::string &pointer) override;
	std::vector<std::string> errors;
};

template <class T>
template <class Arg>
bool TypeBuilder<T>::LoadOperationArgument(Arg &value, const Json &j)
{
	ErrorCollector errors;
	FieldTraits<Arg>::Load(value, j, errors, "");
	return errors.errors.empty();
}

template <class T>
const TypeInfo &FieldTraits<T, std::enable_if_t<HasDescribe<T>::value && !std::is_base_of_v<Component, T>>>::Info()
{
	static const TypeInfo info = [] {
		TypeInfo i;
		i.name = T::RecordName;
		TypeBuilder<T> b(i);
		T::Describe(b);
		return i;
	}();
	return info;
}

template <class T>
void FieldTraits<T, std::enable_if_t<HasDescribe<T>::value && !std::is_base_of_v<Component, T>>>::Load(T &v,
	const Json &j, LoadContext &ctx, const std::string &p)
{
	LoadFields(Info(), &v, j, ctx, p);
}

template <class T>
Json FieldTraits<T, std::enable_if_t<HasDescribe<T>::value && !std::is_base_of_v<Component, T>>>::Dump(const T &v,
	const DumpContext &ctx)
{
	return DumpFields(Info(), &v, ctx);
}

template <class T>
std::string FieldTraits<Ref<T>>::Name()
{
	// By the declared name, not StaticTypeInfo(): a type that refers to itself (or two
	// types that refer to each other) would otherwise recurse into its own construction.
	if constexpr(std::is_same_v<T, SceneObject>)
		return "ref(object)";
	else if constexpr(requires { T::StaticTypeName; })
		return std::string("ref(") + T::StaticTypeName + ")";
	else
		return "ref(" + T::StaticTypeInfo().name + ")";
}

} // namespace eng

// Inside a component class: declares its type information.
#define ENG_COMPONENT(Class, Base)                                                                                     \
public:                                                                                                                \
	using Super = Base;                                                                                                \
	static constexpr const char *StaticTypeName = #Class;                                                              \
	static const ::eng::TypeInfo &StaticTypeInfo();                                                                    \
	const ::eng::TypeInfo &GetTypeInfo() const override                                                                \
	{                                                                                                                  \
		return StaticTypeInfo();                                                                                       \
	}                                                                                                                  \
	static void Describe(::eng::TypeBuilder<Class> &t);                                                                \
                                                                                                                       \
private:

// In the component's .cpp: defines its type information from Describe.
#define ENG_DEFINE_COMPONENT(Class)                                                                                    \
	const ::eng::TypeInfo &Class::StaticTypeInfo()                                                                     \
	{                                                                                                                  \
		static const ::eng::TypeInfo info = ::eng::MakeComponentType<Class>(#Class);                                   \
		return info;                                                                                                   \
	}

// A record: `static constexpr const char *RecordName = "ClearCondition";`
// plus `static void Describe(eng::TypeBuilder<ClearCondition> &t);`

// Enum names: ENG_ENUM_NAMES(Type, {Type::Red, "Red"}, {Type::Green, "Green"})
#define ENG_ENUM_NAMES(Enum, ...)                                                                                      \
	template <>                                                                                                        \
	struct eng::EnumNames<Enum> {                                                                                      \
		static constexpr std::pair<Enum, const char *> values[] = {__VA_ARGS__};                                       \
	};
