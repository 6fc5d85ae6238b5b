// JniSignature: a JNI method signature taken apart ("([JI)V" has the
// parameters "[J" and "I" and the result "V"), so a call can be checked
// against its arguments before Java sees it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace jni {

class JniSignature {
public:
	// Null when the text is not a well-formed method signature.
	static std::optional<JniSignature> Parse(std::string_view signature);

	const std::vector<std::string> &Parameters() const { return parameters; }
	const std::string &Result() const { return result; }
	// True for an object or array type ("Ljava/lang/String;", "[J").
	static bool IsReference(std::string_view type) { return !type.empty() && (type[0] == 'L' || type[0] == '['); }

private:
	std::vector<std::string> parameters;
	std::string result;
};

} // namespace jni
