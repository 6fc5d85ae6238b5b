// Fuzzes the stored settings reader: whatever the file holds, opening gives
// either its values or the defaults (the file moved aside), and what was
// opened is written back and read again unchanged.
#include "FuzzSupport.h"

#include "engine/core/Log.h"
#include "engine/core/Settings.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	const std::filesystem::path folder = wlfuzz::Scratch() / "settings";
	std::filesystem::remove_all(folder);
	const std::filesystem::path file = folder / "settings.json";
	wlfuzz::WriteBytes(file, data, size);
	eng::LogCapture quiet;
	eng::Settings s = eng::Settings::OpenFile(file);
	// A refused file is never read in part.
	if(!std::filesystem::exists(file) && !s.Values().empty())
		std::abort();
	const auto values = s.Values();
	s.SetInt("FuzzWritten", 1);
	auto expected = values;
	expected["FuzzWritten"] = 1;
	if(eng::Settings::OpenFile(file).Values() != expected)
		std::abort();
	return 0;
}
