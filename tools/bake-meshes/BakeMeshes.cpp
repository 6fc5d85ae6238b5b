// bake_meshes: writes the baked form (engine/content/MeshBinary.h) of mesh
// files of the content folder, for the game to read instead of their JSON.
// The build runs it on every *.mesh.json; a broken mesh file is named and
// left unbaked (the game reads its JSON and reports the errors there).
//   bake_meshes CONTENT_DIR OUT_DIR STAMP PATH...   (PATH: a content path, "meshes/cat.mesh.json")
#include "engine/content/RenderContent.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char **argv)
{
	if(argc < 4)
	{
		std::fprintf(stderr, "usage: bake_meshes CONTENT_DIR OUT_DIR STAMP PATH...\n");
		return 2;
	}
	const std::filesystem::path content = argv[1], out = argv[2];
	int baked = 0;
	for(int i = 4; i < argc; ++i)
	{
		const std::string path = argv[i];
		std::string why;
		if(eng::BakeMeshFile(content / path, out / (path + ".bin"), why))
			++baked;
		else
			std::fprintf(stderr, "bake_meshes: %s not baked (the game reads its JSON):\n%s\n", path.c_str(),
				why.c_str());
	}
	std::ofstream(argv[3]) << baked << " baked\n";
	return 0;
}
