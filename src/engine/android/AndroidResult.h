// AndroidResult: the outcome of one call across the Android bridge, either a
// value or the text of what went wrong (a Java exception with its stack
// trace, a class or method that does not exist, a call on a null object, an
// argument that does not fit the signature). Bridge calls never throw; the
// caller decides whether to log, fall back or give up.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace eng {

template <class T>
class AndroidResult {
public:
	AndroidResult(T value) : value(std::move(value)) {}
	// A failed call; the message says what failed and why.
	static AndroidResult Failure(std::string message);

	bool Ok() const { return value.has_value(); }
	explicit operator bool() const { return Ok(); }
	// The value of a call that succeeded (check Ok first).
	const T &Value() const { return *value; }
	T &Value() { return *value; }
	// Empty when the call succeeded.
	const std::string &Error() const { return error; }

private:
	AndroidResult() = default;
	std::optional<T> value;
	std::string error;
};

// The outcome of a call that returns nothing.
template <>
class AndroidResult<void> {
public:
	AndroidResult() = default;
	static AndroidResult Failure(std::string message);

	bool Ok() const { return !failed; }
	explicit operator bool() const { return Ok(); }
	const std::string &Error() const { return error; }

private:
	bool failed = false;
	std::string error;
};

template <class T>
AndroidResult<T> AndroidResult<T>::Failure(std::string message)
{
	AndroidResult result;
	result.error = message.empty() ? "unknown failure" : std::move(message);
	return result;
}

inline AndroidResult<void> AndroidResult<void>::Failure(std::string message)
{
	AndroidResult result;
	result.failed = true;
	result.error = message.empty() ? "unknown failure" : std::move(message);
	return result;
}

} // namespace eng
