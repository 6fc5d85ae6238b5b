// The engine log's default sink: what reaches a player's terminal.
#include "engine/core/Log.h"

#include <gtest/gtest.h>

namespace {

TEST(Log, TheDefaultSinkWritesEveryLevelButDebug)
{
	// Capturing has to start before the first line is written.
	testing::internal::CaptureStderr();
	eng::Log::Debug("a developer's note");
	eng::Log::Info("an info line");
	eng::Log::Warning("a warning line");
	eng::Log::Error("an error line");
	const std::string text = testing::internal::GetCapturedStderr();
	// The exact match also fixes the level prefix, the order and one line per message.
	EXPECT_EQ(text, "[info] an info line\n[warning] a warning line\n[error] an error line\n");
}

TEST(Log, ACaptureKeepsDebugLinesWithTheirLevel)
{
	eng::LogCapture log;
	eng::Log::Debug("note one");
	eng::Log::Info("note two");
	// Without a level both lines count; with one, text and level must both match.
	EXPECT_EQ(log.Count("note"), 2);
	EXPECT_EQ(log.Count("note", eng::LogLevel::Debug), 1);
	EXPECT_EQ(log.Count("note one", eng::LogLevel::Info), 0);
	EXPECT_EQ(log.Count("note two", eng::LogLevel::Info), 1);
}

} // namespace
