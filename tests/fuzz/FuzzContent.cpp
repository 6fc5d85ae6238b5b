// Fuzzes the content check: the input's first byte picks a file kind, the
// rest is that file, alone in a content folder, checked the way
// `wishlink --check-content` checks a folder. Whatever the bytes, the check
// must end with a verdict: errors listed (each naming a file) or none.
#include "FuzzSupport.h"

#include "app/Registration.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/Log.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Where each kind's file stands in the folder; the first byte of an input picks one.
const char *const kindPaths[] = {
	"scenes/f.json",
	"levels/f.json",
	"effects/f.json",
	"clips/f.clip.json",
	"animators/f.animator.json",
	"materials/f.mat.json",
	"meshes/f.mesh.json",
	"shaders/f.shader.json",
	"pictures/f.picture.json",
	"pictures/white.png.json",
};
constexpr size_t kindCount = sizeof kindPaths / sizeof kindPaths[0];

std::filesystem::path Root()
{
	return wlfuzz::Scratch() / "content";
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
	RegisterAllTypes();
	// The one picture a sidecar can describe: a white 1 x 1 PNG.
	static const uint8_t png[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
		0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0x15, 0xc4,
		0x89, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0xf8, 0xff, 0xff, 0xff, 0x7f, 0x00,
		0x09, 0xfb, 0x03, 0xfd, 0xe3, 0x55, 0xf2, 0x9c, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42,
		0x60, 0x82};
	wlfuzz::WriteBytes(Root() / "pictures/white.png", png, sizeof png);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if(size < 1)
		return 0;
	const std::filesystem::path file = Root() / kindPaths[data[0] % kindCount];
	wlfuzz::WriteBytes(file, data + 1, size - 1);
	{
		eng::LogCapture quiet;
		eng::ContentLibrary library(Root());
		const bool good = library.CheckAll();
		if(good != library.Errors().empty())
			std::abort();
		for(const eng::ContentError &e : library.Errors())
			if(e.file.empty() || e.Text().size() > 4096)
			{
				std::fprintf(stderr, "an error without a file or far too long: %.200s\n", e.Text().c_str());
				std::abort();
			}
	}
	std::filesystem::remove(file);
	return 0;
}
