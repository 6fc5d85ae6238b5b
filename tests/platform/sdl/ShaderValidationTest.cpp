// Every shader the backend can draw with, built-in or content, compiles
// and links as desktop GLSL 330 core and as GLSL ES 300 (the Android
// target), checked by glslangValidator (Debian's glslang-tools) with the
// prologue the device prepends.
#include "GlTestSupport.h"

#include "engine/render/Shader.h"
#include "platform/sdl/GlBuiltinShaders.h"
#include "platform/sdl/GlslSource.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct Source {
	std::string name;
	std::string vertex;
	std::string fragment;
};

// The validator on the PATH, or empty.
std::string FindValidator()
{
	const char *path = std::getenv("PATH");
	std::stringstream dirs(path ? path : "");
	std::string dir;
	while(std::getline(dirs, dir, ':'))
		if(!dir.empty() && access((fs::path(dir) / "glslangValidator").c_str(), X_OK) == 0)
			return (fs::path(dir) / "glslangValidator").string();
	return "";
}

std::vector<Source> AllShaders(std::vector<std::string> &problems)
{
	std::vector<Source> all;
	for(const sdl::BuiltinShader &b : sdl::BuiltinShaders())
		all.push_back({b.name, b.vertex, b.fragment});
	gltest::RegisterTypes();
	eng::ContentLibrary library(gltest::ContentFolder());
	for(const auto &entry : fs::recursive_directory_iterator(library.Root() / "shaders"))
	{
		const std::string file = entry.path().string();
		if(!entry.is_regular_file() || file.size() < 12 || file.compare(file.size() - 12, 12, ".shader.json") != 0)
			continue;
		const std::string path = fs::relative(entry.path(), library.Root()).generic_string();
		auto shader = library.Load<eng::Shader>(path);
		if(!shader)
		{
			problems.push_back(path + " does not load");
			continue;
		}
		for(size_t i = 0; i < shader->passes.size(); ++i)
			all.push_back(
				{shader->name + " pass " + std::to_string(i), shader->passes[i].vertex, shader->passes[i].fragment});
	}
	for(const eng::ContentError &e : library.Errors())
		problems.push_back(e.Text());
	return all;
}

TEST(ShaderValidation, EveryShaderBuildsForDesktopAndForOpenGlEs)
{
	const std::string validator = FindValidator();
	if(validator.empty())
		GTEST_SKIP() << "glslangValidator is not installed (tools/install-deps installs glslang-tools)";
	std::vector<std::string> problems;
	const std::vector<Source> shaders = AllShaders(problems);
	EXPECT_TRUE(problems.empty()) << problems.front();
	ASSERT_GE(shaders.size(), 7u); // the built-ins and the game's own content shaders

	const fs::path dir = fs::temp_directory_path() / ("wishlink-glsl-" + std::to_string(getpid()));
	fs::create_directories(dir);
	int checked = 0;
	for(const Source &s : shaders)
		for(const sdl::GlslDialect dialect : {sdl::GlslDialect::Desktop330, sdl::GlslDialect::Es300})
		{
			const std::string stem = std::to_string(checked++);
			const fs::path vert = dir / (stem + ".vert"), frag = dir / (stem + ".frag"), log = dir / (stem + ".log");
			std::ofstream(vert) << sdl::VersionedSource(s.vertex, dialect);
			std::ofstream(frag) << sdl::VersionedSource(s.fragment, dialect);
			// -l links the two stages, so what one writes and the other reads must agree as well.
			const std::string command =
				validator + " -l '" + vert.string() + "' '" + frag.string() + "' > '" + log.string() + "' 2>&1";
			const int status = std::system(command.c_str());
			std::ifstream in(log);
			std::stringstream text;
			text << in.rdbuf();
			EXPECT_EQ(status, 0) << s.name << " as " << sdl::DialectName(dialect) << ":\n" << text.str();
		}
	fs::remove_all(dir);
	EXPECT_EQ(checked, static_cast<int>(shaders.size()) * 2);
}

} // namespace
