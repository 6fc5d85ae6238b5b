// Stored settings: the persistent integer key-value store.
//
// File-backed stores live in one JSON file. Every committed write (Save) goes
// to a temporary file beside it, is flushed to disk and renamed over the old
// file, so a crash leaves either the old or the new file, never a torn one.
// A file that is corrupt or unreadable gives the defaults and one log line;
// it is moved aside (name.corrupt-N) and never silently overwritten.
// Values set are kept in memory at once; Save() commits them (SetInt on a
// file-backed store commits immediately unless autosave is turned off).
// A write that fails (full disk, read-only folder) logs, leaves the old file
// as it was and keeps the values pending, so the next write commits them.
// A temporary file left by a crash is never read; opening removes it.
// Only a plain file is read: a symbolic link (never followed), a FIFO, a
// device or a file over MaxFileBytes counts as corrupt and is moved aside.
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace eng {

class Settings {
public:
	// An in-memory store (tests, tools).
	Settings() = default;
	// A store kept in `file` (created on the first write).
	static Settings OpenFile(const std::filesystem::path &file);

	int GetInt(const std::string &key, int defaultValue = 0) const;
	void SetInt(const std::string &key, int value);
	bool HasKey(const std::string &key) const;
	void DeleteKey(const std::string &key);
	// Commits to the file; returns false (and logs) when it could not.
	bool Save();
	// Values set or deleted since the last successful commit (file-backed only).
	bool HasUnsavedChanges() const { return unsaved; }

	void SetAutoSave(bool value) { autoSave = value; }
	const std::filesystem::path &File() const { return file; }
	const std::map<std::string, int> &Values() const { return values; }

	// The per-user data folder for stored settings on desktop: $XDG_DATA_HOME
	// or ~/.local/share, plus "wishlink".
	static std::filesystem::path DefaultFolder();
	// DefaultFolder() / "settings.json".
	static std::filesystem::path DefaultFile();
	// Where a commit writes before renaming: the file's name plus ".tmp", beside it.
	static std::filesystem::path TemporaryFile(const std::filesystem::path &file);
	// The largest stored settings file read (a few keys take well under 1 KiB).
	static constexpr size_t MaxFileBytes = 64 * 1024;

private:
	void Load();
	void Commit();
	bool Write();
	bool MoveCorruptAside(std::string &outcome);

	std::map<std::string, int> values;
	std::filesystem::path file;
	bool autoSave = true;
	bool unsaved = false;
	// A corrupt file still sits at `file` (moving it aside failed); it must go before any write.
	bool corruptInPlace = false;
};

} // namespace eng
