/*
 * Builds boxed Java arguments and turns them into readable text. Each factory fixes the kind first
 * and then fills the one member that belongs to it, leaving the others at their defaults. Describe
 * switches on the same kind to choose which member to print.
 */
#include "engine/android/AndroidArg.h"

#include <utility>

namespace eng {

namespace {
template <class T>
std::string List(const std::vector<T> &values)
{
	std::string out = "{";
	// The separator goes before each element except the first, so an empty vector prints as "{}".
	for(size_t i = 0; i < values.size(); ++i)
		out += (i ? ", " : "") + std::to_string(values[i]);
	return out + "}";
}
} // namespace

AndroidArg AndroidArg::Int(int32_t value)
{
	AndroidArg arg(Kind::Int);
	// Int shares the 64-bit member with Long. Widening loses nothing, and only the kind tells the
	// two apart.
	arg.number = value;
	return arg;
}

AndroidArg AndroidArg::Long(int64_t value)
{
	AndroidArg arg(Kind::Long);
	arg.number = value;
	return arg;
}

AndroidArg AndroidArg::IntArray(std::vector<int32_t> values)
{
	AndroidArg arg(Kind::IntArray);
	arg.ints = std::move(values);
	return arg;
}

AndroidArg AndroidArg::LongArray(std::vector<int64_t> values)
{
	AndroidArg arg(Kind::LongArray);
	arg.longs = std::move(values);
	return arg;
}

AndroidArg AndroidArg::String(std::string value)
{
	AndroidArg arg(Kind::String);
	arg.text = std::move(value);
	return arg;
}

AndroidArg AndroidArg::Object(AndroidHandle value)
{
	AndroidArg arg(Kind::Object);
	arg.object = std::move(value);
	return arg;
}

const char *AndroidArg::KindName(Kind kind)
{
	switch(kind)
	{
		case Kind::Int: return "int";
		case Kind::Long: return "long";
		case Kind::IntArray: return "int[]";
		case Kind::LongArray: return "long[]";
		case Kind::String: return "String";
		case Kind::Object: return "object";
	}
	return "?";
}

std::string AndroidArg::Describe() const
{
	std::string name = KindName(kind);
	switch(kind)
	{
		case Kind::Int:
		case Kind::Long: return name + " " + std::to_string(number);
		case Kind::IntArray: return name + " " + List(ints);
		case Kind::LongArray: return name + " " + List(longs);
		case Kind::String: return name + " \"" + text + "\"";
		// A null handle prints as "null", since it stands for Java null.
		case Kind::Object: return object ? name : "null";
	}
	return name;
}

} // namespace eng
