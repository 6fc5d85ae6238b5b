/*
 * Tests Settings against real files: values are written in a fresh temporary folder, opened again
 * and compared, while LogCapture shows what was reported. Files that cannot be used must give the
 * defaults, be reported once and be moved aside, and a failed write must keep both the old file
 * and the new value. Cases that depend on file permissions or could block run in a forked child,
 * which tells the parent by its exit code which check failed. The last fixture touches no files:
 * it sets environment variables to check the default folder and puts them back afterwards.
 */
#include "engine/core/Settings.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Reads in binary mode, so the result can be compared byte for byte. A file that cannot be opened
// gives an empty string.
std::string ReadFile(const fs::path &p)
{
	std::ifstream in(p, std::ios::binary);
	std::ostringstream s;
	s << in.rdbuf();
	return s.str();
}

void WriteFile(const fs::path &p, const std::string &text)
{
	std::ofstream out(p, std::ios::binary | std::ios::trunc);
	out << text;
}

std::vector<std::string> Listing(const fs::path &folder)
{
	std::vector<std::string> names;
	for(const auto &entry : fs::directory_iterator(folder))
		names.push_back(entry.path().filename().string());
	// The order in which a directory is iterated is unspecified, so the names are sorted to make
	// the lists comparable.
	std::sort(names.begin(), names.end());
	return names;
}

// The uid a child drops to when the tests run as root, so file permissions bind it.
constexpr uid_t unprivilegedId = 65534;

// Runs fn in a child process that cannot override file permissions (as root it
// becomes "nobody" first) and returns fn's result, or -1 when the child died.
int RunUnprivileged(const std::function<int()> &fn)
{
	// The child works on a copy of the memory, so a failed EXPECT in it would not reach the
	// parent. That is why fn reports through its return value.
	const pid_t pid = ::fork();
	if(pid == 0)
	{
		// The groups go first and the user id last, because after setuid the process may no longer
		// change its groups. Exit code 100 marks a failed drop and stays clear of the small codes
		// that the tests return.
		if(::geteuid() == 0 &&
			(::setgroups(0, nullptr) != 0 || ::setgid(unprivilegedId) != 0 || ::setuid(unprivilegedId) != 0))
			::_exit(100);
		::_exit(fn());
	}
	int status = 0;
	// A child killed by a signal has no exit code, so it is reported as -1. An exit code carries
	// only 8 bits, so fn should return values from 0 to 255.
	if(pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
		return -1;
	return WEXITSTATUS(status);
}

// Gives the folder to the user RunUnprivileged runs as (a no-op when not root).
void HandToUnprivileged(const fs::path &p)
{
	if(::geteuid() == 0)
	{
		// ASSERT_EQ returns only from this helper; the calling test goes on after a failure.
		ASSERT_EQ(::chown(p.c_str(), unprivilegedId, unprivilegedId), 0);
	}
}

class SettingsTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		// mkdtemp replaces the X characters in place, so it needs a writable string, and the
		// string holds the real name afterwards.
		std::string pattern = (fs::temp_directory_path() / "wl-settings-XXXXXX").string();
		ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
		folder = pattern;
		// Readable by an unprivileged child; writable only by its owner.
		fs::permissions(folder,
			fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
				fs::perms::others_exec);
		// Only the path is set here; each test decides what is there, if anything.
		file = folder / "settings.json";
	}
	void TearDown() override
	{
		std::error_code ec;
		// Some tests take permissions away, and a folder without write permission cannot be
		// emptied. They are given back before the removal, with an error code so that teardown
		// does not throw.
		for(const auto &entry : fs::recursive_directory_iterator(folder, ec))
			fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
		fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ec);
		fs::remove_all(folder, ec);
	}

	fs::path folder;
	fs::path file;
};

TEST_F(SettingsTest, ValuesSurviveReopening)
{
	{
		eng::Settings s = eng::Settings::OpenFile(file);
		s.SetInt("GameLevelNum", 1);
		s.SetInt("FirstPlay", 1);
		s.SetInt("Lowest", INT_MIN);
		s.SetInt("Highest", INT_MAX);
		s.SetInt("Gone", 5);
		// The key had already been written, so the deletion must reach the file as well.
		s.DeleteKey("Gone");
		// Auto-save is on from the start: each change has been written by the time its call
		// returns.
		EXPECT_FALSE(s.HasUnsavedChanges());
	}
	eng::LogCapture log;
	eng::Settings s = eng::Settings::OpenFile(file);
	const std::map<std::string, int> expected = {{"FirstPlay", 1}, {"GameLevelNum", 1}, {"Highest", INT_MAX},
		{"Lowest", INT_MIN}};
	EXPECT_EQ(s.Values(), expected);
	EXPECT_FALSE(s.HasKey("Gone"));
	EXPECT_TRUE(log.Lines().empty());
	// A finished commit leaves no temporary file beside the settings.
	EXPECT_EQ(Listing(folder), std::vector<std::string>{"settings.json"});
}

TEST_F(SettingsTest, MissingFileGivesDefaultsAndIsCreatedByTheFirstWrite)
{
	// Neither of the two parent folders exists, so the first write has to create them too.
	const fs::path nested = folder / "a" / "b" / "settings.json";
	eng::LogCapture log;
	eng::Settings s = eng::Settings::OpenFile(nested);
	EXPECT_EQ(s.GetInt("SoundOn", 1), 1);
	EXPECT_EQ(s.GetInt("GameLevelNum"), 0);
	// Asking with a fallback does not store the fallback.
	EXPECT_FALSE(s.HasKey("SoundOn"));
	EXPECT_FALSE(fs::exists(nested));
	s.SetInt("SoundOn", 0);
	// The stored 0 differs from the fallback 1, so a lost value could not pass unnoticed.
	EXPECT_EQ(eng::Settings::OpenFile(nested).GetInt("SoundOn", 1), 0);
	EXPECT_TRUE(log.Lines().empty());
}

TEST_F(SettingsTest, WithoutAutoSaveOnlySaveWrites)
{
	eng::Settings s = eng::Settings::OpenFile(file);
	// From here on a change stays in memory until Save is called.
	s.SetAutoSave(false);
	s.SetInt("VibratorEnable", 0);
	EXPECT_TRUE(s.HasUnsavedChanges());
	EXPECT_FALSE(fs::exists(file));
	EXPECT_TRUE(s.Save());
	EXPECT_FALSE(s.HasUnsavedChanges());
	EXPECT_EQ(eng::Settings::OpenFile(file).GetInt("VibratorEnable", 1), 0);
}

struct CorruptCase {
	const char *name;
	// A std::string and not a char pointer, because one of the cases contains a zero byte.
	std::string contents;
};

// Test names show the case, not its bytes.
void PrintTo(const CorruptCase &c, std::ostream *os)
{
	*os << c.name;
}

// SettingsTest already derives from ::testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class CorruptFileTest : public SettingsTest, public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(CorruptFileTest, GivesDefaultsLogsOnceAndKeepsTheFileAside)
{
	const std::string contents = GetParam().contents;
	WriteFile(file, contents);
	eng::LogCapture log;
	eng::Settings s = eng::Settings::OpenFile(file);
	// Nothing of a corrupt file is trusted, not even its well-formed entries.
	EXPECT_EQ(s.GetInt("GameLevelNum", 0), 0);
	EXPECT_TRUE(s.Values().empty());
	// One line must tell everything: the path of the bad file and the name under which it is kept.
	ASSERT_EQ(log.Lines().size(), 1u);
	EXPECT_NE(log.Lines()[0].find(file.string()), std::string::npos) << log.Lines()[0];
	EXPECT_NE(log.Lines()[0].find("settings.json.corrupt-1"), std::string::npos) << log.Lines()[0];
	// The file is moved and not copied, so its path is free for the next write.
	EXPECT_FALSE(fs::exists(file));
	EXPECT_EQ(ReadFile(folder / "settings.json.corrupt-1"), contents);

	// The next write starts a fresh file and leaves the kept one alone.
	s.SetInt("GameLevelNum", 1);
	EXPECT_EQ(eng::Settings::OpenFile(file).GetInt("GameLevelNum"), 1);
	EXPECT_EQ(ReadFile(folder / "settings.json.corrupt-1"), contents);
	EXPECT_EQ(log.Lines().size(), 1u);
}

// Covers broken JSON, valid JSON whose top level is not an object, and objects with a value that
// is not a 32-bit integer. 2147483648 is one above INT_MAX and -2147483649 one below INT_MIN. The
// binary case gives its length because the text would otherwise end at the first zero byte.
const CorruptCase corruptCases[] = {
	{"Truncated", "{\"GameLevelNum\": 1, \"FirstPl"},
	{"Empty", ""},
	{"NotJson", "GameLevelNum=1\n"},
	{"Binary", std::string("\x00\xff\xfe\x01", 4)},
	{"TrailingGarbage", "{\"GameLevelNum\": 1} x"},
	{"Array", "[1, 2]"},
	{"Number", "3"},
	{"String", "\"GameLevelNum\""},
	{"Null", "null"},
	{"FloatValue", "{\"GameLevelNum\": 3, \"SoundOn\": 1.5}"},
	{"BoolValue", "{\"GameLevelNum\": 3, \"SoundOn\": true}"},
	{"StringValue", "{\"GameLevelNum\": \"3\"}"},
	{"NullValue", "{\"GameLevelNum\": null}"},
	{"NestedObject", "{\"GameLevelNum\": {\"value\": 3}}"},
	{"ArrayValue", "{\"GameLevelNum\": [3]}"},
	{"TooLarge", "{\"GameLevelNum\": 2147483648}"},
	{"TooSmall", "{\"GameLevelNum\": -2147483649}"},
	{"HugeUnsigned", "{\"GameLevelNum\": 18446744073709551615}"},
};

INSTANTIATE_TEST_SUITE_P(Kinds, CorruptFileTest, ::testing::ValuesIn(corruptCases),
	[](const ::testing::TestParamInfo<CorruptCase> &info) { return std::string(info.param.name); });

TEST_F(SettingsTest, CorruptFileNeverClobbersOneKeptEarlier)
{
	WriteFile(folder / "settings.json.corrupt-1", "first");
	WriteFile(folder / "settings.json.corrupt-2", "second");
	WriteFile(file, "third");
	eng::LogCapture log;
	eng::Settings s = eng::Settings::OpenFile(file);
	// Numbers 1 and 2 are taken, so the file gets the next free one.
	EXPECT_EQ(log.Count("settings.json.corrupt-3"), 1);
	EXPECT_EQ(ReadFile(folder / "settings.json.corrupt-1"), "first");
	EXPECT_EQ(ReadFile(folder / "settings.json.corrupt-2"), "second");
	EXPECT_EQ(ReadFile(folder / "settings.json.corrupt-3"), "third");
}

TEST_F(SettingsTest, FolderInPlaceOfTheFileIsUnreadableAndMovedAside)
{
	fs::create_directory(file);
	// A file inside the folder shows later that the folder was moved with its contents.
	WriteFile(file / "inside", "x");
	eng::LogCapture log;
	eng::Settings s = eng::Settings::OpenFile(file);
	EXPECT_TRUE(s.Values().empty());
	ASSERT_EQ(log.Lines().size(), 1u);
	EXPECT_NE(log.Lines()[0].find("not a plain file but a folder"), std::string::npos) << log.Lines()[0];
	EXPECT_EQ(ReadFile(folder / "settings.json.corrupt-1" / "inside"), "x");
	s.SetInt("FirstPlay", 1);
	EXPECT_EQ(eng::Settings::OpenFile(file).GetInt("FirstPlay"), 1);
}

TEST_F(SettingsTest, FileWithoutReadPermissionIsUnreadableAndMovedAside)
{
	WriteFile(file, "{\"GameLevelNum\": 1}");
	fs::permissions(file, fs::perms::none);
	// Moving a file needs write permission on its folder and not on the file itself. As root, the
	// folder must therefore belong to the child's user.
	HandToUnprivileged(folder);
	const fs::path target = file;
	// Exit code 1 means that values were read, 2 that the log was not as expected.
	const int result = RunUnprivileged([&target] {
		eng::LogCapture log;
		eng::Settings s = eng::Settings::OpenFile(target);
		if(!s.Values().empty())
			return 1;
		if(log.Lines().size() != 1 || !log.Contains("unreadable") || !log.Contains("corrupt-1"))
			return 2;
		return 0;
	});
	EXPECT_EQ(result, 0);
	EXPECT_FALSE(fs::exists(file));
	EXPECT_EQ(ReadFile(folder / "settings.json.corrupt-1"), "{\"GameLevelNum\": 1}");
}

// Runs fn in a child that a watchdog ends after 20 s, so a read that would
// block for ever fails the test instead of hanging it; fn's result, or -1.
int RunGuarded(const std::function<int()> &fn)
{
	const pid_t pid = ::fork();
	if(pid == 0)
	{
		::alarm(20);
		::_exit(fn());
	}
	int status = 0;
	// The alarm signal ends the child without a normal exit, so a blocked read comes out as -1
	// here.
	if(pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
		return -1;
	return WEXITSTATUS(status);
}

// One thing that can stand where the settings file should be, with the words that the log must use
// for it.
struct OddFileCase {
	const char *name;
	// Creates the odd entry at the file path; the folder is there for cases that need a second
	// path, such as the target of a link.
	std::function<void(const fs::path &file, const fs::path &folder)> make;
	const char *said; // what the one log line says it is
};

void PrintTo(const OddFileCase &c, std::ostream *os)
{
	*os << c.name;
}

class OddFileTest : public SettingsTest, public ::testing::WithParamInterface<OddFileCase> {};

// Opening never blocks or reads without end: anything but a plain file of a
// sane size gives the defaults, one line and is moved aside untouched.
TEST_P(OddFileTest, IsRefusedAndMovedAside)
{
	const OddFileCase &c = GetParam();
	c.make(file, folder);
	const fs::path target = file;
	const std::string said = c.said;
	const int result = RunGuarded([&target, &said] {
		eng::LogCapture log;
		eng::Settings s = eng::Settings::OpenFile(target);
		if(!s.Values().empty())
			return 1;
		if(log.Lines().size() != 1 || !log.Contains(said) || !log.Contains("corrupt-1"))
			return 2;
		// The bad entry is out of the way, so this write must succeed and add no second log line.
		s.SetInt("GameLevelNum", 2);
		return log.Lines().size() == 1 ? 0 : 3;
	});
	EXPECT_EQ(result, 0);
	// A plain file now, written by the first commit.
	EXPECT_EQ(fs::symlink_status(file).type(), fs::file_type::regular);
	// Read in the parent, which shows that the child's write really reached the disk.
	EXPECT_EQ(eng::Settings::OpenFile(file).GetInt("GameLevelNum"), 2);
	// symlink_status looks at the entry itself. For the dangling link fs::exists would follow it
	// and report that nothing is there.
	EXPECT_NE(fs::symlink_status(folder / "settings.json.corrupt-1").type(), fs::file_type::not_found);
}

// The link to a good file is refused although its contents would parse, and /dev/zero would never
// come to an end. The oversized file is valid JSON after its spaces, two bytes over the cap, so
// only its size can rule it out.
const OddFileCase oddFileCases[] = {
	{"Fifo", [](const fs::path &f, const fs::path &) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); }, "a FIFO"},
	{"LinkToDevZero", [](const fs::path &f, const fs::path &) { fs::create_symlink("/dev/zero", f); },
		"a symbolic link"},
	{"LinkToAGoodFile",
		[](const fs::path &f, const fs::path &folder) {
			WriteFile(folder / "elsewhere.json", "{\"GameLevelNum\": 7}");
			fs::create_symlink(folder / "elsewhere.json", f);
		},
		"a symbolic link"},
	{"DanglingLink", [](const fs::path &f, const fs::path &folder) { fs::create_symlink(folder / "gone.json", f); },
		"a symbolic link"},
	{"OverTheSizeCap",
		[](const fs::path &f, const fs::path &) { WriteFile(f, std::string(eng::Settings::MaxFileBytes, ' ') + "{}"); },
		"larger than 65536 bytes"},
};

INSTANTIATE_TEST_SUITE_P(Kinds, OddFileTest, ::testing::ValuesIn(oddFileCases),
	[](const ::testing::TestParamInfo<OddFileCase> &info) { return std::string(info.param.name); });

TEST_F(SettingsTest, ALinkedFileIsNeverWrittenThrough)
{
	WriteFile(folder / "elsewhere.json", "{\"GameLevelNum\": 7}");
	fs::create_symlink(folder / "elsewhere.json", file);
	eng::LogCapture log;
	eng::Settings s = eng::Settings::OpenFile(file);
	EXPECT_EQ(s.GetInt("GameLevelNum"), 0);
	s.SetInt("GameLevelNum", 3);
	// The write replaced the link at the settings path and did not go through it to the file it
	// pointed to.
	EXPECT_EQ(ReadFile(folder / "elsewhere.json"), "{\"GameLevelNum\": 7}");
	// The link itself was moved aside and still points to the same place.
	EXPECT_EQ(fs::read_symlink(folder / "settings.json.corrupt-1"), folder / "elsewhere.json");
}

TEST_F(SettingsTest, ALargeButSaneFileIsRead)
{
	// The JSON text is 19 characters long, so the padding brings the file to exactly the cap, and
	// a file of that size is still accepted.
	WriteFile(file, std::string(eng::Settings::MaxFileBytes - 19, ' ') + "{\"GameLevelNum\": 4}");
	ASSERT_EQ(fs::file_size(file), eng::Settings::MaxFileBytes);
	EXPECT_EQ(eng::Settings::OpenFile(file).GetInt("GameLevelNum"), 4);
}

TEST_F(SettingsTest, AValueThatIsNoIntegerIsNamedInOnePlainSentence)
{
	WriteFile(file, "{\"GameLevelNum\": 1.5}");
	eng::LogCapture log;
	eng::Settings s = eng::Settings::OpenFile(file);
	ASSERT_EQ(log.Lines().size(), 1u);
	EXPECT_NE(log.Lines()[0].find(" is not usable: the value of \"GameLevelNum\" is not a 32-bit integer; using the "
								  "defaults"),
		std::string::npos)
		<< log.Lines()[0];
}

TEST_F(SettingsTest, TemporaryFileLeftByACrashIsIgnoredAndRemoved)
{
	const fs::path temporary = eng::Settings::TemporaryFile(file);
	// The temporary file lies in the same folder as the settings, so whatever blocks that folder
	// also blocks a write.
	EXPECT_EQ(temporary, folder / "settings.json.tmp");
	{
		eng::Settings s = eng::Settings::OpenFile(file);
		s.SetInt("GameLevelNum", 1);
	}
	// A crash in the middle of the next commit: the new file only half written.
	WriteFile(temporary, "{\"GameLevelNum\": 0, \"Fir");
	eng::LogCapture log;
	eng::Settings s = eng::Settings::OpenFile(file);
	// The value comes from the last complete commit; the half-written file has no effect and is
	// not reported as corrupt.
	EXPECT_EQ(s.GetInt("GameLevelNum"), 1);
	EXPECT_FALSE(fs::exists(temporary));
	EXPECT_TRUE(log.Lines().empty());

	// A crash during the very first commit leaves only the temporary file.
	fs::remove(file);
	// This text is complete and valid, yet it must be ignored, because only a file under the final
	// name counts as committed.
	WriteFile(temporary, "{\"GameLevelNum\": 1}");
	eng::Settings fresh = eng::Settings::OpenFile(file);
	EXPECT_TRUE(fresh.Values().empty());
	EXPECT_FALSE(fs::exists(temporary));
	EXPECT_TRUE(log.Lines().empty());
}

TEST_F(SettingsTest, WriteToAReadOnlyFolderFailsAndKeepsTheOldFile)
{
	{
		// The first value is saved while the folder can still be written; the scope ends before
		// the permission is taken away.
		eng::Settings s = eng::Settings::OpenFile(file);
		s.SetInt("GameLevelNum", 1);
	}
	const std::string before = ReadFile(file);
	// Owned by root (or by this user) and read-only for the child.
	fs::permissions(folder, fs::perms::owner_write, fs::perm_options::remove);
	const fs::path target = file;
	const int result = RunUnprivileged([&target] {
		eng::LogCapture log;
		eng::Settings s = eng::Settings::OpenFile(target);
		if(s.GetInt("GameLevelNum") != 1)
			return 1;
		s.SetInt("GameLevelNum", 2);
		if(log.Lines().size() != 1 || !log.Contains("not saved"))
			return 2;
		// A failed write does not roll the value back: it stays in memory and is marked as
		// unsaved.
		if(s.GetInt("GameLevelNum") != 2 || !s.HasUnsavedChanges())
			return 3;
		// An explicit Save must return false as well, and it adds the second log line counted
		// below.
		if(s.Save())
			return 4;
		// Both failures give the reason the folder refused the file.
		if(log.Lines().size() != 2 || log.Count("cannot create") != 2 || log.Count("Permission denied") != 2)
			return 5;
		return 0;
	});
	EXPECT_EQ(result, 0);
	EXPECT_EQ(ReadFile(file), before);
	// The failed attempts left neither a temporary file nor a renamed one behind.
	EXPECT_EQ(Listing(folder), std::vector<std::string>{"settings.json"});
}

TEST_F(SettingsTest, CorruptFileInAReadOnlyFolderGivesTheFoldersReasonEachTime)
{
	WriteFile(file, "not json");
	fs::permissions(folder, fs::perms::owner_write, fs::perm_options::remove);
	const fs::path target = file;
	const int result = RunUnprivileged([&target] {
		eng::LogCapture log;
		eng::Settings s = eng::Settings::OpenFile(target);
		s.SetInt("GameLevelNum", 2);
		if(s.Save())
			return 1;
		// One line each for the opening, which cannot move the corrupt file aside, for the
		// automatic write in SetInt and for Save.
		if(log.Lines().size() != 3)
			return 2;
		for(const std::string &line : log.Lines())
			if(line.find("Permission denied") == std::string::npos)
			{
				// The parent sees only the number 3, so the child prints the line that lacks the
				// reason.
				std::fprintf(stderr, "%s\n", line.c_str());
				return 3;
			}
		return 0;
	});
	EXPECT_EQ(result, 0);
	// With no way to move the file, it must stay where it is, unchanged.
	EXPECT_EQ(ReadFile(file), "not json");
}

TEST_F(SettingsTest, MissingFolderUnderAReadOnlyOneGivesItsReasonEachTime)
{
	fs::permissions(folder, fs::perms::owner_write, fs::perm_options::remove);
	// The inner folder does not exist, and creating it under the read-only one is what fails.
	const fs::path target = folder / "wishlink" / "settings.json";
	const int result = RunUnprivileged([&target] {
		eng::LogCapture log;
		eng::Settings s = eng::Settings::OpenFile(target);
		s.SetInt("GameLevelNum", 2);
		if(s.Save())
			return 1;
		// Two lines and not three: opening a missing file reports nothing, so only SetInt and Save
		// add a line.
		if(log.Lines().size() != 2)
			return 2;
		for(const std::string &line : log.Lines())
			if(line.find("Permission denied") == std::string::npos)
			{
				std::fprintf(stderr, "%s\n", line.c_str());
				return 3;
			}
		return 0;
	});
	EXPECT_EQ(result, 0);
}

TEST_F(SettingsTest, FailedWriteKeepsTheValueUntilAWriteSucceeds)
{
	eng::Settings s = eng::Settings::OpenFile(file);
	s.SetInt("GameLevelNum", 1);
	const std::string before = ReadFile(file);
	// Something that is not a file blocks the temporary path: every write fails.
	const fs::path temporary = eng::Settings::TemporaryFile(file);
	fs::create_directory(temporary);
	// A folder with something in it cannot be removed as an empty one could, so the path stays
	// blocked.
	WriteFile(temporary / "keep", "");
	{
		eng::LogCapture log;
		s.SetInt("FirstPlay", 1);
		EXPECT_EQ(log.Count("not saved"), 1);
		EXPECT_FALSE(s.Save());
		EXPECT_EQ(log.Count("not saved"), 2);
	}
	EXPECT_EQ(ReadFile(file), before);
	EXPECT_EQ(s.GetInt("FirstPlay"), 1);
	EXPECT_TRUE(s.HasUnsavedChanges());

	fs::remove_all(temporary);
	// Setting an unchanged value still commits what is pending.
	s.SetInt("GameLevelNum", 1);
	// The value set was the same as before, but FirstPlay was still pending, so the call had to
	// write both.
	EXPECT_FALSE(s.HasUnsavedChanges());
	const std::map<std::string, int> expected = {{"FirstPlay", 1}, {"GameLevelNum", 1}};
	EXPECT_EQ(eng::Settings::OpenFile(file).Values(), expected);
}

TEST_F(SettingsTest, ValueOtherThanTheDefaultSurvivesManyRewrites)
{
	eng::Settings s = eng::Settings::OpenFile(file);
	// Zero is stored where the reads below use 1 as the fallback, so a rewrite that dropped the
	// key would show up at once.
	s.SetInt("SoundOn", 0);
	for(int i = 1; i <= 300; ++i)
	{
		s.SetInt("GameLevelNum", i);
		// Opens the file again after every 50th write, six times in all, to limit the extra
		// reading.
		if(i % 50 == 0)
		{
			eng::Settings reopened = eng::Settings::OpenFile(file);
			ASSERT_EQ(reopened.GetInt("SoundOn", 1), 0) << "after " << i << " rewrites";
			ASSERT_EQ(reopened.GetInt("GameLevelNum"), i);
		}
	}
	// 301 writes leave one file and no remains of the commits between.
	EXPECT_EQ(Listing(folder), std::vector<std::string>{"settings.json"});
}

// One environment and the folder expected from it.
struct FolderCase {
	const char *name;
	const char *xdg; // null: unset
	const char *home;
	const char *expected;
};

// Test names show the case, not its bytes.
void PrintTo(const FolderCase &c, std::ostream *os)
{
	*os << c.name;
}

// Environment variables belong to the whole process, so both are saved before each case and
// restored after it; otherwise later tests would see the values set here.
class DefaultFolderTest : public ::testing::TestWithParam<FolderCase> {
protected:
	void SetUp() override
	{
		Remember("XDG_DATA_HOME", savedXdg);
		Remember("HOME", savedHome);
	}
	void TearDown() override
	{
		Restore("XDG_DATA_HOME", savedXdg);
		Restore("HOME", savedHome);
	}
	static void Remember(const char *name, std::optional<std::string> &into)
	{
		// The text is copied, because the pointer from getenv may become invalid once the variable
		// is changed. An empty optional stands for a variable that was not set.
		if(const char *v = std::getenv(name))
			into = v;
	}
	static void Restore(const char *name, const std::optional<std::string> &value)
	{
		// A variable that was unset is removed again and not set to an empty text, which is a
		// different state.
		if(value)
			::setenv(name, value->c_str(), 1);
		else
			::unsetenv(name);
	}
	std::optional<std::string> savedXdg;
	std::optional<std::string> savedHome;
};

TEST_P(DefaultFolderTest, FollowsTheDataHome)
{
	const FolderCase &c = GetParam();
	// Null and the empty string are separate cases: the first removes the variable, the second
	// sets it to nothing.
	if(c.xdg)
		::setenv("XDG_DATA_HOME", c.xdg, 1);
	else
		::unsetenv("XDG_DATA_HOME");
	::setenv("HOME", c.home, 1);
	EXPECT_EQ(eng::Settings::DefaultFolder(), fs::path(c.expected));
	EXPECT_EQ(eng::Settings::DefaultFile(), fs::path(c.expected) / "settings.json");
}

// Only an absolute XDG_DATA_HOME is used. Unset, empty and relative values all lead to
// .local/share under HOME, so "data" gives /home/me/.local/share/wishlink.
const FolderCase folderCases[] = {
	{"XdgSet", "/data/me", "/home/me", "/data/me/wishlink"},
	{"XdgUnset", nullptr, "/home/me", "/home/me/.local/share/wishlink"},
	{"XdgEmpty", "", "/home/me", "/home/me/.local/share/wishlink"},
	{"XdgRelativeIsIgnored", "data", "/home/me", "/home/me/.local/share/wishlink"},
};

INSTANTIATE_TEST_SUITE_P(Environments, DefaultFolderTest, ::testing::ValuesIn(folderCases),
	[](const ::testing::TestParamInfo<FolderCase> &info) { return std::string(info.param.name); });

} // namespace
