// The engine log: one sink for every message the engine and the game write.
// Tests capture it with a LogCapture; the backends forward it to stderr or
// to the platform log.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// Debug lines are for developers: the default sink (stderr) leaves them out.
enum class LogLevel { Debug, Info, Warning, Error };

class Log {
public:
	using Sink = std::function<void(LogLevel, std::string_view)>;

	static void Write(LogLevel level, std::string_view message);
	static void Debug(std::string_view message) { Write(LogLevel::Debug, message); }
	static void Info(std::string_view message) { Write(LogLevel::Info, message); }
	static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
	static void Error(std::string_view message) { Write(LogLevel::Error, message); }

	// Replaces the sink; returns the previous one. An empty sink writes to stderr. Writes from several threads
	// reach the sink one at a time.
	static Sink SetSink(Sink sink);
};

// Collects every log line while it lives (and still forwards nothing), so a
// test can assert on what was written.
class LogCapture {
public:
	LogCapture();
	~LogCapture();
	LogCapture(const LogCapture &) = delete;
	LogCapture &operator=(const LogCapture &) = delete;

	const std::vector<std::string> &Lines() const { return lines; }
	// Number of lines that contain the given text.
	int Count(std::string_view text) const;
	// Number of lines at `level` that contain the given text.
	int Count(std::string_view text, LogLevel level) const;
	bool Contains(std::string_view text) const { return Count(text) > 0; }
	void Clear()
	{
		lines.clear();
		levels.clear();
	}

private:
	std::vector<std::string> lines;
	std::vector<LogLevel> levels;
	Log::Sink previous;
};

} // namespace eng
