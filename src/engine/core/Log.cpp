#include "engine/core/Log.h"

#include <cstdio>

namespace eng {

namespace {
Log::Sink &CurrentSink()
{
	static Log::Sink sink;
	return sink;
}
const char *LevelName(LogLevel level)
{
	switch(level)
	{
		case LogLevel::Info: return "info";
		case LogLevel::Warning: return "warning";
		case LogLevel::Error: return "error";
	}
	return "?";
}
} // namespace

void Log::Write(LogLevel level, std::string_view message)
{
	if(CurrentSink())
		CurrentSink()(level, message);
	else
		std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(message.size()), message.data());
}

Log::Sink Log::SetSink(Sink sink)
{
	Sink old = std::move(CurrentSink());
	CurrentSink() = std::move(sink);
	return old;
}

LogCapture::LogCapture()
{
	previous = Log::SetSink([this](LogLevel, std::string_view text) { lines.emplace_back(text); });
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

} // namespace eng
