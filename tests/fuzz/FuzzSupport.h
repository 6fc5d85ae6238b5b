// Shared by the fuzz targets: a scratch folder that lives as long as the
// process, and files written into it for each input.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace wlfuzz {

// A fresh folder under /dev/shm when it exists (inputs are written for every
// run), removed again when the process ends normally.
inline const std::filesystem::path &Scratch()
{
	static const std::filesystem::path folder = [] {
		const std::filesystem::path base =
			std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
		std::string pattern = (base / "wl-fuzz-XXXXXX").string();
		if(!::mkdtemp(pattern.data()))
			std::abort();
		std::atexit([] { std::filesystem::remove_all(Scratch()); });
		return std::filesystem::path(pattern);
	}();
	return folder;
}

inline void WriteBytes(const std::filesystem::path &file, const uint8_t *data, size_t size)
{
	std::filesystem::create_directories(file.parent_path());
	std::ofstream out(file, std::ios::binary | std::ios::trunc);
	out.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
}

} // namespace wlfuzz
