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
//
// Index of the reflection headers (this one includes them all):
//   Color.h        RGBA colour
//   TypeInfo.h     TypeInfo, FieldInfo, OperationInfo, TypeRegistry, the
//                  load and dump contexts, content events
//   FieldTraits.h  load, dump, remap and name of each field kind
//   Reflection.h   TypeBuilder (what Describe calls), record traits, and the
//                  macros ENG_COMPONENT, ENG_DEFINE_COMPONENT, ENG_ENUM_NAMES
#pragma once

#include "engine/core/FieldTraits.h"
#include "engine/core/TypeInfo.h"

namespace eng {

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

// Inside a component class, first in its body: declares its type
// information. It leaves the class in a private section, so the class goes
// on with its own access label (public: in every component of ours).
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
