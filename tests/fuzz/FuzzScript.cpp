// Fuzzes the input script reader: any file is either a script (events in
// frame order, points on a sane scale) or a list of errors naming the file.
#include "FuzzSupport.h"

#include "platform/headless/InputScript.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	const std::filesystem::path file = wlfuzz::Scratch() / "script.json";
	wlfuzz::WriteBytes(file, data, size);
	eng::InputScript script;
	std::vector<eng::ContentError> errors;
	const bool read = script.ParseFile(file, errors);
	if(read != errors.empty())
		std::abort();
	uint64_t last = 0;
	for(const eng::InputScript::Event &e : script.Events())
	{
		if(e.frame < 1 || e.frame < last || !std::isfinite(e.point.x) || !std::isfinite(e.point.y))
			std::abort();
		last = e.frame;
	}
	for(const eng::ContentError &e : errors)
		if(e.file != file.string() || e.Text().size() > 4096)
			std::abort();
	return 0;
}
