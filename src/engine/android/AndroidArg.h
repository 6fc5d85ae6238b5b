// AndroidArg: one boxed argument of a Java call made through the Android
// bridge. Its kind is always explicit (a Java int and a Java long are
// different parameters), and the bridge checks every argument against the
// method's signature before it calls, so a mismatch is a reported failure,
// not undefined behaviour inside the Java runtime.
#pragma once

#include "engine/android/AndroidBridge.h"

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

class AndroidArg {
public:
	enum class Kind { Int, Long, IntArray, LongArray, String, Object };

	// Constructors, one per Java type: int, long, int[], long[], String, and an
	// object handle (a null handle passes Java null).
	static AndroidArg Int(int32_t value);
	static AndroidArg Long(int64_t value);
	static AndroidArg IntArray(std::vector<int32_t> values);
	static AndroidArg LongArray(std::vector<int64_t> values);
	static AndroidArg String(std::string value);
	static AndroidArg Object(AndroidHandle value);

	Kind GetKind() const { return kind; }
	int64_t Number() const { return number; } // Int and Long
	const std::vector<int32_t> &Ints() const { return ints; }
	const std::vector<int64_t> &Longs() const { return longs; }
	const std::string &Text() const { return text; }
	const AndroidHandle &Handle() const { return object; }

	// The Java type name of a kind ("long[]"), and the argument as readable
	// text ("long[] {0, 20, 20, 80}") for logs and test journals.
	static const char *KindName(Kind kind);
	std::string Describe() const;

private:
	explicit AndroidArg(Kind kind) : kind(kind) {}

	Kind kind;
	int64_t number = 0;
	std::vector<int32_t> ints;
	std::vector<int64_t> longs;
	std::string text;
	AndroidHandle object;
};

} // namespace eng
