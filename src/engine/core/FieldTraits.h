// FieldTraits: how each kind of field is loaded from content, dumped,
// remapped when a tree is cloned, and named in errors and tool lists: bool,
// numbers, strings, glm vectors and quaternions, Color, enums, references,
// assets, vectors and arrays, content events and records.
#pragma once

#include "engine/core/TypeInfo.h"

namespace eng {

// ---------------------------------------------------------------------------
// Field traits: load, dump, remap and a type name for each field kind.
// ---------------------------------------------------------------------------
template <class T, class = void>
struct FieldTraits;

namespace detail {
// C++ counts bool as arithmetic, so it is left out here; bool has its own specialization, which
// takes JSON true and false but no 0 or 1.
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
	// On a value of the wrong kind the error is reported and v keeps what it held, usually the
	// default of the declaring class. The number and string loaders below do the same.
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
	// The name gives the kind, not the width: an unsigned or 64-bit field is also called "int",
	// and a double is called "float".
	static std::string Name() { return std::is_integral_v<T> ? "int" : "float"; }
	static void Load(T &v, const Json &j, LoadContext &ctx, const std::string &p)
	{
		if constexpr(std::is_integral_v<T>)
		{
			// A whole number that does not fit is refused, not truncated.
			bool fits = false;
			// Unsigned values are tested first because the library's is_number_integer is true for
			// them too, and one above the long long range would change its value if read as long
			// long. As an example, 300 for an 8-bit unsigned field does not fit and is refused
			// instead of becoming 44.
			if(j.is_number_unsigned())
				fits = std::in_range<T>(j.get<unsigned long long>());
			else if(j.is_number_integer())
				fits = std::in_range<T>(j.get<long long>());
			else if(j.is_number_float())
				fits = j.get<double>() >= static_cast<double>(std::numeric_limits<T>::min()) &&
					j.get<double>() <= static_cast<double>(std::numeric_limits<T>::max());
			// A number written with a fraction part is accepted when it is whole: 3.0 loads as 3.
			// 3.5 is in range but differs from its truncated value 3, so it passes by the range
			// message and ends in the last branch, "a whole number, found ...".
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
			// The limit is checked on the double, before the value is narrowed to T, so a huge
			// number cannot turn into a float infinity first.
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
		// N is both the lower and the upper count, so a vec3 asks for three numbers. The floats
		// are written through the address of the first component, which relies on glm keeping them
		// next to each other.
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
	// Writes four numbers, alpha included, whichever notation the content used.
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

// Works for an enum that has an EnumNames<E>::values table of value and name pairs; loading,
// dumping and the type name are all driven by that table.
template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
	static std::string Name()
	{
		// Joins the names with bars, so a table with A and B gives "enum(A|B)". Load puts this
		// text in its error, which shows the reader the accepted names.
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
			// Names must match exactly, including case. The first match returns at once, so
			// reaching the end of the function means that nothing matched.
			for(const auto &[value, name] : EnumNames<E>::values)
				if(j.get<std::string>() == name)
				{
					v = value;
					return;
				}
		}
		else if(j.is_number_integer())
		{
			// A whole number is accepted only if it is the value of a table entry, so a number
			// cannot put an unlisted value into the field.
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
		// When two entries share a value, the first name in the table is written. A value that has
		// no entry is written as its number.
		for(const auto &[value, name] : EnumNames<E>::values)
			if(value == v)
				return name;
		return static_cast<long long>(v);
	}
	static void Remap(E &, const CloneMap &) {}
};

template <class T>
struct FieldTraits<Ref<T>> {
	// A null result stands for SceneObject, which is handled apart from the component types; any
	// other T supplies its own type info for DeferRef.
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
		// The object referred to may not exist yet, so only the address of the field is kept and
		// the assignment is left to the callback. The field must therefore stay where it is in
		// memory until the callback has run. An object that is not a T becomes null through the
		// dynamic_cast.
		Ref<T> *slot = &v;
		ctx.DeferRef(j, p, Target(), [slot](EngineObject *o) { *slot = Ref<T>(dynamic_cast<T *>(o)); });
	}
	static Json Dump(const Ref<T> &v, const DumpContext &ctx) { return ctx.RefToJson(v.Get()); }
	// Works on the stored id and does not look the object up, so the map alone decides which
	// object the clone's reference means.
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
		// Whatever v held before is replaced here, also when loading gave nothing: after a failed
		// load the field is null.
		v = std::dynamic_pointer_cast<A>(asset);
		// Reports only an asset that was loaded but has another class. A null result adds no
		// second error at this place.
		if(asset && !v)
			ctx.Error(p, std::string("an asset of kind ") + A::AssetKind);
	}
	static Json Dump(const std::shared_ptr<A> &v, const DumpContext &ctx) { return ctx.AssetToJson(v.get()); }
	static void Remap(std::shared_ptr<A> &, const CloneMap &) {}
};

template <class T>
struct FieldTraits<std::vector<T>> {
	// Names nest with their elements: a vector of vectors of int reads "list<list<int>>".
	static std::string Name() { return "list<" + FieldTraits<T>::Name() + ">"; }
	static void Load(std::vector<T> &v, const Json &j, LoadContext &ctx, const std::string &p)
	{
		// Anything but an array leaves the old list as it is, whereas an array replaces it
		// completely, even an empty one.
		if(!j.is_array())
		{
			ctx.Error(p, "an array of " + FieldTraits<T>::Name() + ", found " + JsonKind(j));
			return;
		}
		// Sized first: deferred references keep pointers into the elements.
		v.clear();
		// The elements are all new, so one that fails to load keeps its default value and not the
		// one it had before. The list must not be resized again until the deferred references have
		// been resolved, since growing it could move the elements.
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
		// The count is checked before any element is touched, so a wrong count changes nothing.
		// With N = 3 and two entries the message ends in "found 2 entries". Unlike a list, the
		// elements are not reset first: one that fails to load keeps its previous value.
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
		// Every element is remapped, even where its kind has nothing to remap; for numbers,
		// strings and colours that is an empty call.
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
		// Each field brings its own remap function, which takes the record's address, so
		// references inside nested records and lists are reached as well.
		for(const FieldInfo &f : Info().fields)
			f.remap(&v, map);
	}
};

// Loads an object's declared fields from a JSON object; unknown keys are errors.
// `target` is the Component* for components, the record itself otherwise.
void LoadFields(const TypeInfo &info, void *target, const Json &j, LoadContext &ctx, const std::string &p);
Json DumpFields(const TypeInfo &info, const void *target, const DumpContext &ctx);

} // namespace eng
