#include "engine/core/Log.h"

#include <cstdio>
#include <mutex>

namespace eng {

namespace {
Log::Sink &CurrentSink()
{
	static Log::Sink sink;
	return sink;
}
// Lines come from more than one thread (a scene built while the window opens): the sink takes one at a time. A
// sink may itself write to the log.
std::recursive_mutex &SinkLock()
{
	static std::recursive_mutex lock;
	return lock;
}
const char *LevelName(LogLevel level)
{
	switch(level)
	{
		case LogLevel::Debug: return "debug";
		case LogLevel::Info: return "info";
		case LogLevel::Warning: return "warning";
		case LogLevel::Error: return "error";
	}
	return "?";
}
} // namespace

void Log::Write(LogLevel level, std::string_view message)
{
	const std::lock_guard<std::recursive_mutex> lock(SinkLock());
	if(CurrentSink())
		CurrentSink()(level, message);
	else if(level != LogLevel::Debug)
		std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(message.size()), message.data());
}

Log::Sink Log::SetSink(Sink sink)
{
	const std::lock_guard<std::recursive_mutex> lock(SinkLock());
	Sink old = std::move(CurrentSink());
	CurrentSink() = std::move(sink);
	return old;
}

LogCapture::LogCapture()
{
	previous = Log::SetSink([this](LogLevel level, std::string_view text) {
		lines.emplace_back(text);
		levels.push_back(level);
	});
}

LogCapture::~LogCapture()
{
	Log::SetSink(std::move(previous));
}

int LogCapture::Count(std::string_view text) const
{
	int n = 0;
	for(const std::string &line : lines)
		if(line.find(text) != std::string::npos)
			++n;
	return n;
}

int LogCapture::Count(std::string_view text, LogLevel level) const
{
	int n = 0;
	for(size_t i = 0; i < lines.size(); ++i)
		if(levels[i] == level && lines[i].find(text) != std::string::npos)
			++n;
	return n;
}

} // namespace eng
