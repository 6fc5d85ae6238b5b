/*
 * Splits a signature from left to right, with TypeLength measuring one type and Parse cutting it
 * out. Only the form is checked, so a class that doesn't exist still passes.
 */
#include "platform/android/JniSignature.h"

namespace jni {

namespace {
// Reads one field type at `at`; returns its length, 0 when malformed.
size_t TypeLength(std::string_view text, size_t at)
{
	// The length includes the array brackets: in "([[I)V" at 1, i stops at 3 and the result is 3.
	size_t i = at;
	while(i < text.size() && text[i] == '[')
		++i;
	if(i >= text.size())
		return 0;
	switch(text[i])
	{
		case 'Z':
		case 'B':
		case 'C':
		case 'S':
		case 'I':
		case 'J':
		case 'F':
		case 'D': return i + 1 - at;
		case 'L':
		{
			const size_t end = text.find(';', i);
			// Refuses a missing semicolon and the empty name "L;".
			if(end == std::string_view::npos || end == i + 1)
				return 0;
			return end + 1 - at;
		}
		default: return 0;
	}
}
} // namespace

std::optional<JniSignature> JniSignature::Parse(std::string_view text)
{
	if(text.empty() || text[0] != '(')
		return std::nullopt;
	JniSignature out;
	size_t i = 1;
	while(i < text.size() && text[i] != ')')
	{
		const size_t length = TypeLength(text, i);
		if(!length)
			return std::nullopt;
		out.parameters.emplace_back(text.substr(i, length));
		i += length;
	}
	if(i >= text.size())
		return std::nullopt;
	++i;
	// "V" is valid only as a result, so TypeLength doesn't know it and "(V)V" fails.
	const bool returnsVoid = i + 1 == text.size() && text[i] == 'V';
	if(!returnsVoid)
	{
		const size_t length = TypeLength(text, i);
		// The result must use up the text: "()II" leaves one character over and fails.
		if(!length || i + length != text.size())
			return std::nullopt;
	}
	out.result = std::string(text.substr(i));
	return out;
}

} // namespace jni
