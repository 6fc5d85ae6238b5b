/*
 * Reads JSON files and text, and words each failure as what was expected. ParseJsonText first runs
 * a hand-written scan and calls nlohmann::json only if the scan found nothing fatal; both add to
 * the same problem list. The scan is a set of methods that call each other recursively and share
 * one offset, so each of them must leave it just past what it consumed. JsonExcerpt shortens a
 * value for messages, and ReadRegularFile loads a file up to a size limit.
 */
#include "engine/core/JsonText.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace eng {

namespace {

// Adds one step to a JSON Pointer. The two characters with a meaning there are escaped, so the key
// "a/b~c" becomes "/a~1b~0c".
std::string AppendToPointer(const std::string &pointer, const std::string &key)
{
	std::string p = pointer + "/";
	for(char c : key)
	{
		if(c == '~')
			p += "~0";
		else if(c == '/')
			p += "~1";
		else
			p += c;
	}
	return p;
}

// Writes one code point as one to four bytes: a lead byte that tells the length, then six bits in
// each following byte. 0xE9 gives 0xC3 (0xC0 | 3) and 0xA9 (0x80 | 0x29).
void AppendUtf8(std::string &out, unsigned code)
{
	if(code < 0x80)
		out += static_cast<char>(code);
	else if(code < 0x800)
	{
		out += static_cast<char>(0xC0 | (code >> 6));
		out += static_cast<char>(0x80 | (code & 0x3F));
	}
	else if(code < 0x10000)
	{
		out += static_cast<char>(0xE0 | (code >> 12));
		out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
		out += static_cast<char>(0x80 | (code & 0x3F));
	}
	else
	{
		out += static_cast<char>(0xF0 | (code >> 18));
		out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
		out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
		out += static_cast<char>(0x80 | (code & 0x3F));
	}
}

// Cuts `text` to at most `maxChars` bytes without splitting a UTF-8 sequence.
std::string Cut(const std::string &text, size_t maxChars)
{
	if(text.size() <= maxChars)
		return text;
	size_t end = maxChars;
	// Looks at the first byte to be dropped and steps back while it is a continuation byte
	// (10xxxxxx). Cutting "aé", three bytes, to 2 finds the second byte of é there, moves end to 1
	// and gives "a...". The dots come on top of maxChars.
	while(end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
		--end;
	return text.substr(0, end) + "...";
}

// A light pass over the text before the real parse: it follows the structure
// only as far as the text is well formed (the parser reports anything else),
// and notes what the parser would not say precisely: where a number is out of
// range, where nesting goes too deep, where a repeated key was first given.
class Scanner {
public:
	Scanner(const std::string &text, std::vector<JsonProblem> &problems) : text(text), problems(problems) {}

	// False when the document must not be parsed (a number out of range, too deep).
	bool Run()
	{
		// The result is ignored: a structure that cannot be followed is left to the parser to
		// report, and only fatal keeps the text from it.
		Value("", 0);
		return !fatal;
	}

private:
	void Space()
	{
		while(at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r'))
			++at;
	}

	std::string Where(size_t offset) const
	{
		// Counts from the start of the text on each call, which is done only when a message needs
		// a position. Columns count bytes and start at 1.
		size_t line = 1, column = 1;
		for(size_t i = 0; i < offset && i < text.size(); ++i)
		{
			if(text[i] == '\n')
			{
				++line;
				column = 1;
			}
			else
				++column;
		}
		return "line " + std::to_string(line) + ", column " + std::to_string(column);
	}

	// Returns false when the structure cannot be followed further.
	bool Value(const std::string &pointer, int depth)
	{
		Space();
		if(at >= text.size() || stop)
			return false;
		const char c = text[at];
		if(c == '{' || c == '[')
		{
			// The outermost container has depth 0, so with a limit of 2, [[1]] passes and [[[1]]]
			// is refused. This also bounds the recursion of the scanner itself, and stop makes
			// every caller unwind.
			if(depth >= MaxJsonDepth)
			{
				problems.push_back({pointer,
					"arrays and objects nested at most " + std::to_string(MaxJsonDepth) +
						" levels deep; this one is nested deeper"});
				fatal = true;
				stop = true;
				return false;
			}
			return c == '{' ? Object(pointer, depth + 1) : Array(pointer, depth + 1);
		}
		if(c == '"')
		{
			std::string ignored;
			return String(ignored);
		}
		if(c == '-' || (c >= '0' && c <= '9'))
			return Number(pointer);
		// Skips a word such as true or null without checking its spelling, which is the parser's
		// task.
		while(at < text.size() && text[at] >= 'a' && text[at] <= 'z')
			++at;
		return true;
	}

	bool Object(const std::string &pointer, int depth)
	{
		++at;                               // '{'
		std::map<std::string, size_t> seen; // key -> offset of its first occurrence
		Space();
		if(at < text.size() && text[at] == '}')
		{
			++at;
			return true;
		}
		for(;;)
		{
			Space();
			if(at >= text.size() || text[at] != '"')
				return false;
			const size_t keyAt = at;
			std::string key;
			if(!String(key))
				return false;
			const std::string member = AppendToPointer(pointer, key);
			if(auto [it, inserted] = seen.emplace(key, keyAt); !inserted)
				problems.push_back({member,
					"each key once in its object; \"" + Cut(key, MaxExcerptChars) + "\" is given first at " +
						Where(it->second) + " and again at " + Where(keyAt)});
			Space();
			if(at >= text.size() || text[at] != ':')
				return false;
			++at;
			if(!Value(member, depth))
				return false;
			Space();
			if(at < text.size() && text[at] == ',')
			{
				++at;
				continue;
			}
			if(at < text.size() && text[at] == '}')
			{
				++at;
				return true;
			}
			return false;
		}
	}

	bool Array(const std::string &pointer, int depth)
	{
		++at; // '['
		Space();
		if(at < text.size() && text[at] == ']')
		{
			++at;
			return true;
		}
		for(size_t index = 0;; ++index)
		{
			if(!Value(pointer + "/" + std::to_string(index), depth))
				return false;
			Space();
			if(at < text.size() && text[at] == ',')
			{
				++at;
				continue;
			}
			if(at < text.size() && text[at] == ']')
			{
				++at;
				return true;
			}
			return false;
		}
	}

	// Decodes the string into out and ends just past the closing quote; false means that the text
	// ran out or an escape was broken. Values are decoded too, but their text is thrown away.
	bool String(std::string &out)
	{
		++at; // '"'
		while(at < text.size())
		{
			const char c = text[at++];
			if(c == '"')
				return true;
			if(c != '\\')
			{
				out += c;
				continue;
			}
			if(at >= text.size())
				return false;
			const char e = text[at++];
			switch(e)
			{
				case 'b': out += '\b'; break;
				case 'f': out += '\f'; break;
				case 'n': out += '\n'; break;
				case 'r': out += '\r'; break;
				case 't': out += '\t'; break;
				case 'u':
				{
					unsigned code = 0;
					if(!Hex4(code))
						return false;
					if(code >= 0xD800 && code < 0xDC00 && at + 1 < text.size() && text[at] == '\\' &&
						text[at + 1] == 'u')
					{
						at += 2;
						unsigned low = 0;
						if(!Hex4(low))
							return false;
						code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
					}
					AppendUtf8(out, code);
					break;
				}
				default: out += e; break;
			}
		}
		return false;
	}

	bool Hex4(unsigned &code)
	{
		if(at + 4 > text.size())
			return false;
		for(int i = 0; i < 4; ++i)
		{
			const char h = text[at++];
			// Makes room for the next digit, so code must be 0 on entry; "00e9" ends as 0xE9.
			code <<= 4;
			if(h >= '0' && h <= '9')
				code |= static_cast<unsigned>(h - '0');
			else if(h >= 'a' && h <= 'f')
				code |= static_cast<unsigned>(h - 'a' + 10);
			else if(h >= 'A' && h <= 'F')
				code |= static_cast<unsigned>(h - 'A' + 10);
			else
				return false;
		}
		return true;
	}

	bool Number(const std::string &pointer)
	{
		const size_t start = at;
		while(at < text.size() && (std::strchr("+-.eE", text[at]) != nullptr || (text[at] >= '0' && text[at] <= '9')))
			++at;
		const std::string token = text.substr(start, at - start);
		const double value = std::strtod(token.c_str(), nullptr);
		// strtod returns infinity for a number such as 1e999. One too small for a double comes
		// back finite, near or at zero, and passes.
		if(!std::isfinite(value))
		{
			problems.push_back(
				{pointer, "a number a double can hold (up to about 1.8e308), found " + Cut(token, MaxExcerptChars)});
			// Sets fatal but not stop, so the scan goes on and can report further numbers in the
			// same run.
			fatal = true;
		}
		return true;
	}

	const std::string &text;
	std::vector<JsonProblem> &problems;
	size_t at = 0;
	bool fatal = false;
	bool stop = false;
};

void Excerpt(const nlohmann::json &v, std::string &out, size_t maxChars, int depth)
{
	// Ends the walk once the limit is passed, so a large document is not written out in full just
	// to be cut.
	if(out.size() > maxChars)
		return;
	if(v.is_object() || v.is_array())
	{
		// Four levels are opened and the next is abbreviated: [[[[[1]]]]] becomes [[[[[...]]]]].
		if(depth >= 4)
		{
			out += v.is_object() ? "{...}" : "[...]";
			return;
		}
		out += v.is_object() ? '{' : '[';
		bool first = true;
		for(auto it = v.begin(); it != v.end() && out.size() <= maxChars; ++it)
		{
			if(!first)
				out += ", ";
			first = false;
			if(v.is_object())
				out += nlohmann::json(Cut(it.key(), maxChars))
						   .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
					": ";
			Excerpt(*it, out, maxChars, depth + 1);
		}
		out += v.is_object() ? '}' : ']';
		return;
	}
	if(v.is_string())
	{
		const std::string &s = v.get_ref<const std::string &>();
		// The cut may split a UTF-8 sequence, on which dump would throw by default; the replace
		// handler writes a replacement character instead.
		out += nlohmann::json(s.size() > maxChars ? s.substr(0, maxChars) : s)
				   .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
		return;
	}
	out += v.dump();
}

} // namespace

// True means that out was filled, but problems may still have gained repeated keys. When the scan
// is fatal, out is not touched.
bool ParseJsonText(const std::string &text, nlohmann::json &out, std::vector<JsonProblem> &problems)
{
	if(!Scanner(text, problems).Run())
		return false;
	try
	{
		out = nlohmann::json::parse(text);
	}
	catch(const nlohmann::json::parse_error &e)
	{
		// "[json.exception.parse_error.101] parse error at line 3, column 4: syntax error ..."
		std::string message = e.what();
		const std::string marker = "parse error at ";
		if(size_t found = message.find(marker); found != std::string::npos)
			message = message.substr(found + marker.size());
		problems.push_back({"", "valid JSON; at " + Cut(message, 200)});
		return false;
	}
	catch(const nlohmann::json::exception &e)
	{
		problems.push_back({"", std::string("valid JSON (") + Cut(e.what(), 200) + ")"});
		return false;
	}
	return true;
}

std::string JsonExcerpt(const nlohmann::json &value, size_t maxChars)
{
	std::string out;
	Excerpt(value, out, maxChars, 0);
	// Excerpt can run past the limit by its last piece, so the final length is set here.
	return Cut(out, maxChars);
}

bool ReadRegularFile(const std::filesystem::path &file, size_t maxBytes, std::string &text, std::string &why)
{
	// Not blocking: opening a FIFO for reading would otherwise wait for a writer.
	const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
	if(fd < 0)
	{
		why = std::string("a readable file (") + std::strerror(errno) + ")";
		return false;
	}
	struct stat st {};
	// Asks the open descriptor and not the path, so the file examined is the one that is read
	// below.
	if(::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
	{
		const char *found = S_ISDIR(st.st_mode) ? "a folder"
			: S_ISFIFO(st.st_mode)              ? "a FIFO"
			: S_ISCHR(st.st_mode)               ? "a character device"
			: S_ISBLK(st.st_mode)               ? "a block device"
			: S_ISSOCK(st.st_mode)              ? "a socket"
												: "something else";
		why = std::string("a regular file, found ") + found;
		::close(fd);
		return false;
	}
	// Refuses a file that is too large before any of it is read.
	if(static_cast<unsigned long long>(st.st_size) > maxBytes)
	{
		why = "a file of at most " + std::to_string(maxBytes) + " bytes, found " + std::to_string(st.st_size);
		::close(fd);
		return false;
	}
	text.clear();
	char buffer[16384];
	for(;;)
	{
		const ssize_t n = ::read(fd, buffer, sizeof buffer);
		if(n < 0 && (errno == EINTR || errno == EAGAIN))
			continue;
		if(n < 0)
		{
			// The error text is made before the descriptor is closed, because close may change
			// errno.
			why = std::string("a readable file (") + std::strerror(errno) + ")";
			::close(fd);
			return false;
		}
		if(n == 0)
			break;
		text.append(buffer, static_cast<size_t>(n));
		// Checked again while reading: a file can grow after fstat, and some, such as those under
		// /proc, report a size of 0.
		if(text.size() > maxBytes)
		{
			why = "a file of at most " + std::to_string(maxBytes) + " bytes, found more";
			::close(fd);
			return false;
		}
	}
	::close(fd);
	return true;
}

} // namespace eng
