#include "engine/core/Settings.h"

#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace eng {

namespace fs = std::filesystem;

namespace {
std::string ErrorText(int error)
{
	return std::strerror(error);
}

std::string Quoted(const fs::path &p)
{
	// Built by appending: g++ 12 at -O3 warns falsely (-Wrestrict) on "'" + string.
	std::string quoted(1, '\'');
	quoted += p.native();
	quoted += '\'';
	return quoted;
}

// The whole file, or the reason it could not be read. Only a plain file of
// at most MaxFileBytes is read: a FIFO would block start-up, a device (or a
// link to one) could be read without end. Symbolic links are refused, never
// followed: a link is moved aside like any unusable file, its target left alone.
std::optional<std::string> ReadAll(const fs::path &file, std::string &why)
{
	const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
	if(fd < 0)
	{
		why = errno == ELOOP ? "a symbolic link (never followed: settings are read only from a plain file)"
							 : "unreadable: " + ErrorText(errno);
		return std::nullopt;
	}
	struct stat st {};
	if(::fstat(fd, &st) != 0)
	{
		why = "unreadable: " + ErrorText(errno);
		::close(fd);
		return std::nullopt;
	}
	if(!S_ISREG(st.st_mode))
	{
		why = std::string("not a plain file but ") +
			(S_ISDIR(st.st_mode)           ? "a folder"
					: S_ISFIFO(st.st_mode) ? "a FIFO"
					: S_ISCHR(st.st_mode)  ? "a character device"
					: S_ISBLK(st.st_mode)  ? "a block device"
					: S_ISSOCK(st.st_mode) ? "a socket"
										   : "something else");
		::close(fd);
		return std::nullopt;
	}
	const std::string tooLarge = "larger than " + std::to_string(Settings::MaxFileBytes) + " bytes";
	if(static_cast<unsigned long long>(st.st_size) > Settings::MaxFileBytes)
	{
		why = tooLarge;
		::close(fd);
		return std::nullopt;
	}
	std::string text;
	char buffer[4096];
	for(;;)
	{
		const ssize_t n = ::read(fd, buffer, sizeof buffer);
		if(n < 0 && (errno == EINTR || errno == EAGAIN))
			continue;
		if(n < 0)
		{
			why = "unreadable: " + ErrorText(errno);
			::close(fd);
			return std::nullopt;
		}
		if(n == 0)
			break;
		text.append(buffer, static_cast<size_t>(n));
		if(text.size() > Settings::MaxFileBytes)
		{
			why = tooLarge;
			::close(fd);
			return std::nullopt;
		}
	}
	::close(fd);
	return text;
}

// Parses the stored object; on any fault leaves `out` untouched and says why.
bool Parse(const std::string &text, std::map<std::string, int> &out, std::string &why)
{
	const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
	if(j.is_discarded())
	{
		why = "not valid JSON";
		return false;
	}
	if(!j.is_object())
	{
		why = std::string("a JSON ") + j.type_name() + " instead of an object";
		return false;
	}
	std::map<std::string, int> parsed;
	for(const auto &[key, value] : j.items())
	{
		bool fits = false;
		if(value.is_number_unsigned())
			fits = value.get<uint64_t>() <= static_cast<uint64_t>(INT_MAX);
		else if(value.is_number_integer())
		{
			const int64_t v = value.get<int64_t>();
			fits = v >= INT_MIN && v <= INT_MAX;
		}
		if(!fits)
		{
			why = "not usable: the value of \"" + key + "\" is not a 32-bit integer";
			return false;
		}
		parsed[key] = static_cast<int>(value.get<int64_t>());
	}
	out = std::move(parsed);
	return true;
}

bool WriteAll(int fd, const std::string &text)
{
	size_t done = 0;
	while(done < text.size())
	{
		const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
		if(n < 0 && errno == EINTR)
			continue;
		if(n < 0)
			return false;
		done += static_cast<size_t>(n);
	}
	return true;
}

bool SyncFolder(const fs::path &folder)
{
	const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if(fd < 0)
		return false;
	// Some file systems cannot sync a folder; the rename is still in place.
	const bool ok = ::fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP;
	::close(fd);
	return ok;
}

fs::path FolderOf(const fs::path &file)
{
	return file.has_parent_path() ? file.parent_path() : fs::path(".");
}
} // namespace

Settings Settings::OpenFile(const fs::path &file)
{
	Settings s;
	s.file = file;
	s.Load();
	return s;
}

void Settings::Load()
{
	// A temporary file is only ever complete once it has been renamed, so one
	// still lying here is what a crash left behind: never read, just removed.
	// (unlink leaves anything that is not a plain file alone.)
	::unlink(TemporaryFile(file).c_str());

	std::error_code ec;
	const fs::file_status status = fs::symlink_status(file, ec);
	if(status.type() == fs::file_type::not_found)
		return;

	std::string why;
	if(ec)
		why = "unreadable: " + ec.message();
	else if(std::optional<std::string> text = ReadAll(file, why))
	{
		if(Parse(*text, values, why))
			return;
	}

	values.clear();
	corruptInPlace = true;
	std::string outcome;
	MoveCorruptAside(outcome);
	Log::Warning("Stored settings file " + Quoted(file) + " is " + why + "; using the defaults; " + outcome);
}

bool Settings::MoveCorruptAside(std::string &outcome)
{
	if(!corruptInPlace)
		return true;
	const std::string base = file.string() + ".corrupt-";
	std::error_code ec;
	for(int n = 1; n < INT_MAX; ++n)
	{
		const fs::path aside = base + std::to_string(n);
		if(fs::symlink_status(aside, ec).type() != fs::file_type::not_found)
			continue;
		if(::rename(file.c_str(), aside.c_str()) != 0)
		{
			outcome = "it could not be moved aside to " + Quoted(aside) + " (" + ErrorText(errno) +
				") and stays in place until it can";
			return false;
		}
		corruptInPlace = false;
		SyncFolder(FolderOf(file));
		outcome = "it was kept as " + Quoted(aside);
		return true;
	}
	outcome = "it could not be moved aside (no free name)";
	return false;
}

int Settings::GetInt(const std::string &key, int defaultValue) const
{
	auto it = values.find(key);
	return it == values.end() ? defaultValue : it->second;
}

void Settings::SetInt(const std::string &key, int value)
{
	auto [it, inserted] = values.try_emplace(key, value);
	if(!inserted && it->second == value && !unsaved)
		return;
	it->second = value;
	Commit();
}

bool Settings::HasKey(const std::string &key) const
{
	return values.count(key) > 0;
}

void Settings::DeleteKey(const std::string &key)
{
	if(values.erase(key) == 0)
		return;
	Commit();
}

void Settings::Commit()
{
	if(file.empty())
		return;
	unsaved = true;
	if(autoSave)
		Write();
}

bool Settings::Save()
{
	if(file.empty())
		return true;
	unsaved = true;
	return Write();
}

bool Settings::Write()
{
	const std::string failed = "Stored settings not saved to " + Quoted(file) + " (the values stay in memory): ";
	std::string outcome;
	if(!MoveCorruptAside(outcome))
	{
		Log::Error(failed + "the corrupt file there " + outcome);
		return false;
	}

	const fs::path folder = FolderOf(file);
	std::error_code ec;
	if(!fs::create_directories(folder, ec) && ec)
	{
		// Its own reason: the temporary file below would only say the folder is missing.
		Log::Error(failed + "cannot create the folder " + Quoted(folder) + ": " + ec.message());
		return false;
	}

	nlohmann::json j = nlohmann::json::object();
	for(const auto &[key, value] : values)
		j[key] = value;
	const std::string text = j.dump(1, '\t') + "\n";

	const fs::path temporary = TemporaryFile(file);
	const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
	if(fd < 0)
	{
		Log::Error(failed + "cannot create " + Quoted(temporary) + ": " + ErrorText(errno));
		return false;
	}
	std::string step;
	if(!WriteAll(fd, text))
		step = "writing";
	else if(::fsync(fd) != 0)
		step = "flushing";
	const int error = errno;
	if(::close(fd) != 0 && step.empty())
		step = "closing";
	if(step.empty() && ::rename(temporary.c_str(), file.c_str()) != 0)
		step = "renaming";
	if(!step.empty())
	{
		const std::string reason = ErrorText(step == "writing" || step == "flushing" ? error : errno);
		::unlink(temporary.c_str());
		Log::Error(failed + step + " " + Quoted(temporary) + " failed: " + reason);
		return false;
	}
	if(!SyncFolder(folder))
	{
		// The new file is in place but may not survive a power cut: write again next time.
		Log::Error(failed + "syncing the folder " + Quoted(folder) + " failed: " + ErrorText(errno));
		return false;
	}
	unsaved = false;
	return true;
}

fs::path Settings::DefaultFolder()
{
	// Relative values are ignored, as the XDG base-directory rules ask.
	const char *xdg = std::getenv("XDG_DATA_HOME");
	if(xdg && *xdg && fs::path(xdg).is_absolute())
		return fs::path(xdg) / "wishlink";
	const char *home = std::getenv("HOME");
	if(!home || !*home)
	{
		const passwd *user = ::getpwuid(::getuid());
		home = user && user->pw_dir ? user->pw_dir : ".";
	}
	return fs::path(home) / ".local" / "share" / "wishlink";
}

fs::path Settings::DefaultFile()
{
	return DefaultFolder() / "settings.json";
}

fs::path Settings::TemporaryFile(const fs::path &target)
{
	fs::path temporary = target;
	temporary += ".tmp";
	return temporary;
}

} // namespace eng
