// JsonText: the one way every JSON file of the game is read.
//
// Scenes, templates, levels, effects, clips, animators, materials, meshes,
// shaders, pictures' sidecars and input scripts all go through ParseJsonText,
// so one set of rules holds for all of them:
//  - syntax errors name the line and column;
//  - a number too large for a double (1e999) is an error at its JSON pointer;
//  - arrays and objects nest at most MaxJsonDepth levels deep (an error at the
//    pointer of the first one too deep), so nothing built from a file or
//    printed from it recurses without bound;
//  - a key repeated inside one object is an error at its pointer that names
//    where the first one stands (line and column); the document is still read.
// Errors never echo a bad value whole: JsonExcerpt gives a short excerpt.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace eng {

struct JsonProblem {
	std::string pointer; // JSON pointer inside the document ("" for the whole of it)
	std::string expected;
};

// How deep arrays and objects may nest in any file the game reads.
inline constexpr int MaxJsonDepth = 64;
// How many characters of a bad value an error message shows.
inline constexpr size_t MaxExcerptChars = 40;

// Parses `text` into `out`. Returns false when there is no document to read
// (syntax, out-of-range numbers, nesting too deep); problems lists why. Repeated
// keys are listed too but leave a document (the last one given is kept).
bool ParseJsonText(const std::string &text, nlohmann::json &out, std::vector<JsonProblem> &problems);

// A short, single-line form of a value for error messages: strings quoted,
// arrays and objects written out only up to `maxChars` (then "...").
std::string JsonExcerpt(const nlohmann::json &value, size_t maxChars = MaxExcerptChars);

// Reads a whole regular file of at most `maxBytes` bytes. Anything else (a
// folder, a FIFO, a device, a larger file, an unreadable one) gives false and
// `why` ("a regular file, found a FIFO", ...), without blocking and without
// reading more than `maxBytes` + 1 bytes. Symbolic links are followed here;
// callers that must stay inside a folder check the resolved path first.
bool ReadRegularFile(const std::filesystem::path &file, size_t maxBytes, std::string &text, std::string &why);

// The largest content or script file the game reads (64 MiB).
inline constexpr size_t MaxJsonFileBytes = size_t(64) << 20;

} // namespace eng
