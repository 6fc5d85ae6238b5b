// make_splats: writes the game's splat atlas (wl::MakeSplatAtlas) as a PNG,
// or with --check compares it with the committed file.
//   make_splats --out content/textures/splats.png
//   make_splats --check content/textures/splats.png
#include "paint/SplatAtlas.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char **argv)
{
	if(argc != 3 || (std::strcmp(argv[1], "--out") != 0 && std::strcmp(argv[1], "--check") != 0))
	{
		std::fprintf(stderr, "usage: make_splats --out|--check FILE.png\n");
		return 2;
	}
	const auto atlas = wl::MakeSplatAtlas();
	const int w = atlas->width, h = atlas->height;
	// The texture's row 0 is the bottom; a PNG starts at the top.
	std::vector<unsigned char> top(static_cast<size_t>(w) * h * 4);
	for(int y = 0; y < h; ++y)
		std::memcpy(&top[static_cast<size_t>(h - 1 - y) * w * 4], &atlas->pixels[static_cast<size_t>(y) * w * 4],
			static_cast<size_t>(w) * 4);
	if(std::strcmp(argv[1], "--out") == 0)
	{
		if(!stbi_write_png(argv[2], w, h, 4, top.data(), w * 4))
		{
			std::fprintf(stderr, "make_splats: cannot write %s\n", argv[2]);
			return 1;
		}
		return 0;
	}
	int fw = 0, fh = 0, channels = 0;
	unsigned char *file = stbi_load(argv[2], &fw, &fh, &channels, 4);
	const bool same = file && fw == w && fh == h && std::memcmp(file, top.data(), top.size()) == 0;
	stbi_image_free(file);
	if(!same)
	{
		std::fprintf(stderr, "make_splats: %s differs from the generated atlas; run the splats target\n", argv[2]);
		return 1;
	}
	return 0;
}
