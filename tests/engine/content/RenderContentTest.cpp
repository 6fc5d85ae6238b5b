/*
 * Feeds small JSON texts and hand-built files to the parsers of materials, shaders, meshes and
 * sounds. A parser gets a TestContext, which hands out assets from a map and gathers errors as
 * text; a test then checks either the finished asset or a null result together with the recorded
 * errors. Tests that need files on disk write them into a TempFolder, which lives as long as the
 * test body. The error tables look at the first error, so a parser must report the precise cause
 * before anything that follows from it.
 */
#include "engine/content/RenderContent.h"
#include "engine/render/Texture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace {

namespace fs = std::filesystem;

// A content loader stand-in: assets by path, every error written down as "pointer: expected ...".
class TestContext : public eng::LoadContext {
public:
	void Error(const std::string &pointer, const std::string &expected) override
	{
		// An error about the whole document has an empty pointer, so its text starts with ":
		// expected".
		errors.push_back(pointer + ": expected " + expected);
	}
	void DeferRef(const eng::Json &, const std::string &pointer, const eng::TypeInfo *,
		std::function<void(eng::EngineObject *)>) override
	{
		errors.push_back(pointer + ": no references in assets");
	}
	// The kind is written down but not compared with the asset found, so a test can hand a parser
	// an asset of the wrong kind.
	std::shared_ptr<eng::Asset> LoadAsset(const char *kind, const eng::Json &value, const std::string &pointer) override
	{
		// Noted before the lookup, so requests for missing assets are listed too.
		requested.push_back(std::string(kind) + ":" + value.get<std::string>());
		auto it = assets.find(value.get<std::string>());
		if(it == assets.end())
		{
			// With quietMissing set the caller gets null and no error, and has to fail on the null
			// alone.
			if(!quietMissing)
				errors.push_back(pointer + ": missing " + value.get<std::string>());
			return nullptr;
		}
		return it->second;
	}
	std::string AllErrors() const
	{
		std::string s;
		for(const std::string &e : errors)
			s += e + "\n";
		return s;
	}
	std::map<std::string, std::shared_ptr<eng::Asset>> assets;
	bool quietMissing = false; // like the content library, which records a missing asset itself
	std::vector<std::string> errors;
	// "kind:path" of each request, in the order the parser made them.
	std::vector<std::string> requested;
};

class TempFolder {
public:
	TempFolder()
	{
		// Needs a running test: current_test_info() is null outside one. The suite is not part of
		// the name, so tests of the same name in two suites would share a folder.
		path = fs::temp_directory_path() /
			("wl_render_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
				::testing::UnitTest::GetInstance()->current_test_info()->name());
		// Clears what an earlier run that ended before the destructor may have left behind.
		fs::remove_all(path);
		fs::create_directories(path);
	}
	~TempFolder() { fs::remove_all(path); }
	fs::path Write(const std::string &name, const std::string &text) const
	{
		const fs::path file = path / name;
		fs::create_directories(file.parent_path());
		// The temporary stream closes at the end of this statement, so the text is on disk before
		// a parser opens the file. Binary mode keeps the bytes exact, which the sound files need.
		std::ofstream(file, std::ios::binary) << text;
		return file;
	}
	fs::path path;
};

class MaterialContentTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		unlit = std::make_shared<eng::Shader>();
		unlit->name = "Wishlink/Unlit";
		// One shader under two paths: the first is the path derived from its name, the second is
		// for materials that give a path.
		ctx.assets["shaders/Wishlink/Unlit.shader.json"] = unlit;
		ctx.assets["shaders/unlit.shader.json"] = unlit;
		apple = std::make_shared<eng::Texture>(2, 2);
		ctx.assets["pictures/apple.png"] = apple;
	}
	TestContext ctx;
	std::shared_ptr<eng::Shader> unlit;
	std::shared_ptr<eng::Texture> apple;
};

TEST_F(MaterialContentTest, ReadsEveryPropertyKind)
{
	// One property of each form a material may hold. The form of the value alone decides its type:
	// three or four numbers make a vector, four rows a matrix, and longer lists need an object
	// that names their kind.
	const eng::Json j = eng::Json::parse(R"({
		"shader": "Wishlink/Unlit",
		"queue": 3000,
		"properties": {
			"_Glossiness": 0.5,
			"_Color": "#ff000080",
			"_Tint": [0.5, 0.25, 1],
			"_Offset": [1, 2, 3, 4],
			"_MainTex": "pictures/apple.png",
			"_Mask": null,
			"_Matrix": [[1, 2, 3, 4], [0, 1, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]],
			"_Weights": {"floats": [1, 2, 3]},
			"_Points": {"vectors": [[1, 2, 3, 4], [5, 6, 7]]},
			"_Bones": {"matrices": [[[1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]]]}
		}
	})");
	auto m = eng::ParseMaterial(j, ctx);
	ASSERT_NE(m, nullptr) << ctx.AllErrors();
	EXPECT_TRUE(ctx.errors.empty());
	EXPECT_EQ(m->shader, unlit);
	EXPECT_EQ(m->renderQueue, 3000);
	EXPECT_EQ(m->GetFloat("_Glossiness"), 0.5f);
	// The last two digits of "#ff000080" are the alpha: 0x80 is 128 of 255.
	EXPECT_NEAR(m->GetColor("_Color").a, 128 / 255.f, 1e-6f);
	EXPECT_EQ(m->GetColor("_Color").r, 1.f);
	EXPECT_EQ(m->GetVector("_Tint"), glm::vec4(0.5f, 0.25f, 1, 1)); // three numbers: a colour, opaque
	EXPECT_EQ(m->GetVector("_Offset"), glm::vec4(1, 2, 3, 4));
	EXPECT_EQ(m->GetTexture("_MainTex"), apple);
	// A null texture is stored as a property without a texture, not dropped; GetTexture alone
	// could not tell the two apart.
	ASSERT_TRUE(m->HasProperty("_Mask"));
	EXPECT_EQ(m->GetTexture("_Mask"), nullptr);
	// Rows as written: the first row's last entry is the x translation.
	EXPECT_EQ(m->GetMatrix("_Matrix") * glm::vec4(0, 0, 0, 1), glm::vec4(4, 0, 0, 1));
	// The second column, 2 and 1, comes out whole, so the rows of the JSON were transposed into
	// glm's column order.
	EXPECT_EQ(m->GetMatrix("_Matrix") * glm::vec4(0, 1, 0, 0), glm::vec4(2, 1, 0, 0));
	EXPECT_EQ(std::get<std::vector<float>>(*m->Find("_Weights")), (std::vector<float>{1, 2, 3}));
	// Three numbers get a fourth of 1 inside a list as well, as "_Tint" does on its own.
	EXPECT_EQ(std::get<std::vector<glm::vec4>>(*m->Find("_Points"))[1], glm::vec4(5, 6, 7, 1));
	EXPECT_EQ(std::get<std::vector<glm::mat4>>(*m->Find("_Bones")).size(), 1u);
	// A bare shader name is turned into a path, "shaders/" + name + ".shader.json", and the shader
	// is asked for before the textures.
	EXPECT_EQ(ctx.requested[0], "shader:shaders/Wishlink/Unlit.shader.json");
}

TEST_F(MaterialContentTest, ShaderByPathIsLoadedAsItIs)
{
	auto m = eng::ParseMaterial(eng::Json::parse(R"({"shader": "shaders/unlit.shader.json"})"), ctx);
	ASSERT_NE(m, nullptr) << ctx.AllErrors();
	EXPECT_EQ(m->ShaderName(), "Wishlink/Unlit");
	// The queue of a material that names none.
	EXPECT_EQ(m->renderQueue, 2000);
}

struct ErrorCase {
	// Becomes the end of the test's name, so it must be unique and made of letters, digits and
	// underscores.
	const char *name;
	const char *json;
	const char *pointer;  // where the first error must be
	const char *mentions; // text the first error must contain
};

// Takes the shader and texture from the material fixture, so a case fails for its own fault and
// not for want of assets.
class MaterialErrorTest : public MaterialContentTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(MaterialErrorTest, ErrorNamesTheJsonPointer)
{
	const ErrorCase &c = GetParam();
	auto m = eng::ParseMaterial(eng::Json::parse(c.json), ctx);
	EXPECT_EQ(m, nullptr);
	ASSERT_FALSE(ctx.errors.empty());
	const std::string &first = ctx.errors[0];
	// rfind from position 0 tests for a prefix. The ": " after the pointer makes the match exact:
	// "/properties/_M" would not pass for "/properties/_M/1".
	EXPECT_EQ(first.rfind(std::string(c.pointer) + ": ", 0), 0u) << first;
	EXPECT_NE(first.find(c.mentions), std::string::npos) << first;
}

// How deep the pointer goes depends on the form: a bad entry in a plain vector is reported at the
// property, since the value then fits no form, while a bad entry in "floats", "vectors" or a
// matrix is reported at its own index. A slash inside a property name is escaped as ~1, as JSON
// pointers require.
INSTANTIATE_TEST_SUITE_P(Errors, MaterialErrorTest,
	::testing::Values(ErrorCase{"notAnObject", R"([1, 2])", "", "a material object"},
		ErrorCase{"noShader", R"({"properties": {}})", "", "\"shader\""},
		ErrorCase{"shaderNotAString", R"({"shader": 3})", "/shader", "a shader path"},
		ErrorCase{"unknownShader", R"({"shader": "Wishlink/Nope"})", "/shader", "shaders/Wishlink/Nope.shader.json"},
		ErrorCase{"unknownKey", R"({"shader": "Wishlink/Unlit", "colour": 1})", "/colour", "shader, queue, properties"},
		ErrorCase{"queueNotWhole", R"({"shader": "Wishlink/Unlit", "queue": 2.5})", "/queue", "a whole number"},
		ErrorCase{"propertiesNotObject", R"({"shader": "Wishlink/Unlit", "properties": [1]})", "/properties",
			"an object of named properties"},
		ErrorCase{"vectorEntry", R"({"shader": "Wishlink/Unlit", "properties": {"_Color": [1, "x", 0]}})",
			"/properties/_Color", "a property value"},
		ErrorCase{"badColourText", R"({"shader": "Wishlink/Unlit", "properties": {"_Color": "#12"}})",
			"/properties/_Color", "#rrggbb"},
		ErrorCase{"twoNumbers", R"({"shader": "Wishlink/Unlit", "properties": {"_V": [1, 2]}})", "/properties/_V",
			"a property value"},
		ErrorCase{"matrixRow",
			R"({"shader": "Wishlink/Unlit", "properties": {"_M": [[1,0,0,0],[0,1,0],[0,0,1,0],[0,0,0,1]]}})",
			"/properties/_M/1", "matrix row"},
		ErrorCase{"floatArrayEntry", R"({"shader": "Wishlink/Unlit", "properties": {"_A": {"floats": [1, true]}}})",
			"/properties/_A/floats/1", "a number"},
		ErrorCase{"vectorArrayEntry",
			R"({"shader": "Wishlink/Unlit", "properties": {"_A": {"vectors": [[1,2,3,4], 5]}}})",
			"/properties/_A/vectors/1", "vector"},
		ErrorCase{"unknownArrayKind", R"({"shader": "Wishlink/Unlit", "properties": {"_A": {"ints": [1]}}})",
			"/properties/_A", "\"floats\" | \"vectors\" | \"matrices\""},
		ErrorCase{"missingTexture", R"({"shader": "Wishlink/Unlit", "properties": {"_MainTex": "pictures/pear.png"}})",
			"/properties/_MainTex", "pictures/pear.png"},
		ErrorCase{"propertyNameWithSlash", R"({"shader": "Wishlink/Unlit", "properties": {"a/b": false}})",
			"/properties/a~1b", "a property value"}),
	[](const auto &info) { return std::string(info.param.name); });

TEST_F(MaterialContentTest, ShaderNamedOtherwiseThanItsFileIsAnError)
{
	auto other = std::make_shared<eng::Shader>();
	other->name = "Wishlink/Something";
	// Found under the path for "Wishlink/Lit" while calling itself something else. A shader asked
	// for by name must carry that name.
	ctx.assets["shaders/Wishlink/Lit.shader.json"] = other;
	EXPECT_EQ(eng::ParseMaterial(eng::Json::parse(R"({"shader": "Wishlink/Lit"})"), ctx), nullptr);
	ASSERT_EQ(ctx.errors.size(), 1u);
	EXPECT_NE(ctx.errors[0].find("names itself \"Wishlink/Something\""), std::string::npos) << ctx.errors[0];
}

TEST_F(MaterialContentTest, AMissingAssetBreaksTheMaterialEvenWhenReportedElsewhere)
{
	// Both a missing texture and a missing shader must make the material null although the context
	// reports nothing.
	ctx.quietMissing = true;
	EXPECT_EQ(eng::ParseMaterial(
				  eng::Json::parse(R"({"shader": "Wishlink/Unlit", "properties": {"_MainTex": "pictures/pear.png"}})"),
				  ctx),
		nullptr);
	EXPECT_EQ(eng::ParseMaterial(eng::Json::parse(R"({"shader": "Wishlink/Gone"})"), ctx), nullptr);
	EXPECT_TRUE(ctx.errors.empty()); // no second report of what the library reported
}

TEST_F(MaterialContentTest, TextureSlotGivenAnotherAssetKindIsAnError)
{
	// The slot's path leads to a real asset, so what fails is the parser's own check of its kind.
	ctx.assets["shaders/x.shader.json"] = unlit;
	EXPECT_EQ(
		eng::ParseMaterial(eng::Json::parse(
							   R"({"shader": "Wishlink/Unlit", "properties": {"_MainTex": "shaders/x.shader.json"}})"),
			ctx),
		nullptr);
	ASSERT_EQ(ctx.errors.size(), 1u);
	EXPECT_NE(ctx.errors[0].find("a texture, found an asset of kind shader"), std::string::npos);
}

TEST(ShaderContentTest, ReadsPassesWithSourcesNextToTheFile)
{
	TempFolder dir;
	dir.Write("shaders/paint/blit.vert", "void main() {}\n");
	dir.Write("shaders/paint/blit0.frag", "// composite\nvoid main() {}\n");
	// Left empty because the JSON is passed in parsed; the path serves to find the sources beside
	// it.
	const fs::path file = dir.Write("shaders/paint/blit.json", "");
	TestContext ctx;
	const eng::Json j = eng::Json::parse(R"({
		"name": "Hidden/PaintBlit",
		"passes": [
			{"vertex": "blit.vert", "fragment": "blit0.frag"},
			{"vertex": "blit.vert", "fragment": "blit0.frag", "blend": true, "depthTest": false, "depthWrite": false}
		]
	})");
	auto shader = eng::ParseShader(j, file, ctx);
	ASSERT_NE(shader, nullptr) << ctx.AllErrors();
	EXPECT_EQ(shader->name, "Hidden/PaintBlit");
	ASSERT_EQ(shader->passes.size(), 2u);
	EXPECT_EQ(shader->passes[0].vertex, "void main() {}\n");
	EXPECT_EQ(shader->passes[0].fragment, "// composite\nvoid main() {}\n");
	// The first pass sets no state, so these are the defaults: blending off, depth test on.
	EXPECT_FALSE(shader->passes[0].blend);
	EXPECT_TRUE(shader->passes[0].depthTest);
	EXPECT_TRUE(shader->passes[1].blend);
	EXPECT_FALSE(shader->passes[1].depthTest);
	EXPECT_FALSE(shader->passes[1].depthWrite);
}

TEST(ShaderContentTest, ErrorsNameThePassAndKey)
{
	TempFolder dir;
	dir.Write("shaders/ok.vert", "void main() {}\n");
	// The spaces before #version are deliberate: the directive must be noticed even when indented,
	// and the error gives its line.
	dir.Write("shaders/versioned.frag", "  #version 330 core\nvoid main() {}\n");
	// Exists one folder above the shader file, so the ".." case is refused for its path and not
	// because the file is missing.
	dir.Write("secret.frag", "void main() {}\n");
	const fs::path file = dir.Write("shaders/s.json", "");
	const struct {
		const char *json;
		const char *pointer;
		const char *mentions;
	} cases[] = {
		{R"({"passes": [{"vertex": "ok.vert", "fragment": "ok.vert"}]})", "", "\"name\""},
		{R"({"name": "S", "passes": []})", "/passes", "one or more passes"},
		{R"({"name": "S", "passes": [{"vertex": "ok.vert"}]})", "/passes/0", "\"fragment\""},
		{R"({"name": "S", "passes": [{"vertex": "ok.vert", "fragment": "gone.frag"}]})", "/passes/0/fragment",
			"gone.frag"},
		{R"({"name": "S", "passes": [{"vertex": "ok.vert", "fragment": "../secret.frag"}]})", "/passes/0/fragment",
			"without \"..\""},
		{R"({"name": "S", "passes": [{"vertex": "/etc/passwd", "fragment": "ok.vert"}]})", "/passes/0/vertex",
			"relative"},
		{R"({"name": "S", "passes": [{"vertex": "ok.vert", "fragment": "versioned.frag"}]})", "/passes/0/fragment",
			"line 1"},
		{R"({"name": "S", "passes": [{"vertex": "ok.vert", "fragment": "ok.vert", "blend": "yes"}]})",
			"/passes/0/blend", "a boolean"},
		{R"({"name": "S", "passes": [{"vertex": "ok.vert", "fragment": "ok.vert", "cull": "back"}]})", "/passes/0/cull",
			"a key of a pass"},
	};
	for(const auto &c : cases)
	{
		// A fresh context for each case, so errors[0] belongs to this case.
		TestContext ctx;
		EXPECT_EQ(eng::ParseShader(eng::Json::parse(c.json), file, ctx), nullptr) << c.json;
		ASSERT_FALSE(ctx.errors.empty()) << c.json;
		EXPECT_EQ(ctx.errors[0].rfind(std::string(c.pointer) + ": ", 0), 0u) << ctx.errors[0];
		EXPECT_NE(ctx.errors[0].find(c.mentions), std::string::npos) << ctx.errors[0];
	}
}

TEST(MeshContentTest, ReadsAMeshAndFillsMissingNormals)
{
	TestContext ctx;
	const eng::Json j = eng::Json::parse(R"({
		"name": "Leaf",
		"vertices": [[0, 0, 0], [0, 1, 0], [1, 1, 0]],
		"uv": [[0, 0], [0, 1], [1, 1]],
		"colors": ["#ff0000", [0, 1, 0], [0, 0, 1, 0.5]],
		"weights": [{"bones": [0], "weights": [1]}, {"bones": [0, 1], "weights": [0.5, 0.5]}, {"bones": [1], "weights": [1]}],
		"bindPoses": [[[1,0,0,0],[0,1,0,0],[0,0,1,0],[0,0,0,1]], [[1,0,0,0],[0,1,0,-1],[0,0,1,0],[0,0,0,1]]],
		"triangles": [0, 1, 2]
	})");
	auto mesh = eng::ParseMesh(j, ctx);
	ASSERT_NE(mesh, nullptr) << ctx.AllErrors();
	EXPECT_EQ(mesh->name, "Leaf");
	ASSERT_EQ(mesh->normals.size(), 3u);
	// The edges from the first vertex are (0, 1, 0) and (1, 1, 0); their cross product is (0, 0,
	// -1).
	EXPECT_EQ(mesh->normals[0], glm::vec3(0, 0, -1)); // clockwise seen from -z
	EXPECT_EQ(mesh->colors[2], eng::Color(0, 0, 1, 0.5f));
	EXPECT_EQ(mesh->weights[1].bone[1], 1);
	EXPECT_EQ(mesh->weights[1].weight[1], 0.5f);
	// A vertex with fewer than four bones has weight 0 in the slots left over.
	EXPECT_EQ(mesh->weights[0].weight[1], 0.f);
	// The -1 ends the second row, so it is a move along y: the point at y = 1 lands on the origin.
	EXPECT_EQ(mesh->bindPoses[1] * glm::vec4(0, 1, 0, 1), glm::vec4(0, 0, 0, 1));
	EXPECT_EQ(mesh->Triangles(), (std::vector<uint32_t>{0, 1, 2}));
}

TEST(MeshContentTest, ErrorsNameTheirPointer)
{
	// Most cases have a single vertex, so 0 is the one valid index and one entry the right length
	// for "uv". Two bones with one weight are reported at the weight entry itself, an unknown bone
	// at its place in "bones".
	const struct {
		const char *json;
		const char *pointer;
		const char *mentions;
	} cases[] = {
		{R"({"triangles": []})", "", "\"vertices\""},
		{R"({"vertices": [[0,0,0]]})", "", "\"triangles\""},
		{R"({"vertices": [[0,0,0], [1,0]], "triangles": []})", "/vertices/1", "vec3"},
		{R"({"vertices": [[0,0,0]], "uv": [[0,0], [1,1]], "triangles": []})", "/uv", "one entry per vertex (1)"},
		{R"({"vertices": [[0,0,0]], "triangles": [0, 0]})", "/triangles", "multiple of 3"},
		{R"({"vertices": [[0,0,0]], "triangles": [0, 0, 3]})", "/triangles/2", "vertex index"},
		{R"({"vertices": [[0,0,0]], "submeshes": [[0,0,0], [0,0,-1]]})", "/submeshes/1/2", "vertex index"},
		{R"({"vertices": [[0,0,0]], "weights": [{"bones": [0, 1], "weights": [1]}], "bindPoses": [], "triangles": []})",
			"/weights/0", "1 to 4 bones"},
		{R"({"vertices": [[0,0,0]], "weights": [{"bones": [2], "weights": [1]}], "bindPoses": [], "triangles": []})",
			"/weights/0/bones/0", "a bone with a bind pose"},
		{R"({"vertices": [[0,0,0]], "triangles": [], "faces": []})", "/faces", "a key of a mesh"},
	};
	for(const auto &c : cases)
	{
		TestContext ctx;
		EXPECT_EQ(eng::ParseMesh(eng::Json::parse(c.json), ctx), nullptr) << c.json;
		ASSERT_FALSE(ctx.errors.empty()) << c.json;
		EXPECT_EQ(ctx.errors[0].rfind(std::string(c.pointer) + ": ", 0), 0u) << ctx.errors[0];
		EXPECT_NE(ctx.errors[0].find(c.mentions), std::string::npos) << ctx.errors[0];
	}
}

TEST(MeshContentTest, BuiltinNamesGiveTheBuiltinShapes)
{
	TestContext ctx;
	for(const char *name : {"builtin:quad", "builtin:cube", "builtin:sphere"})
	{
		// An empty path will do, as a builtin name is answered without reading a file.
		auto asset = eng::LoadMeshFile(name, fs::path(), ctx);
		auto mesh = asset;
		ASSERT_NE(mesh, nullptr) << name;
		EXPECT_EQ(mesh->Path(), name);
		EXPECT_FALSE(mesh->Triangles().empty());
	}
	// 24 is 6 faces of 4 corners: the faces share no vertices, so each can have its own normals.
	EXPECT_EQ(eng::BuiltinMesh("builtin:cube")->vertices.size(), 24u);
	EXPECT_EQ(eng::LoadMeshFile("builtin:cone", fs::path(), ctx), nullptr);
	// The context is shared with the loop above, so a count of one also shows that the three valid
	// names reported nothing.
	ASSERT_EQ(ctx.errors.size(), 1u);
	EXPECT_NE(ctx.errors[0].find("builtin:quad, builtin:cube, builtin:sphere"), std::string::npos);
}

// A PCM WAVE file: a LIST chunk before "fmt " and "data", as some editors write.
std::string Wav(uint32_t sampleRate, uint16_t channels, uint16_t bits, uint32_t frames)
{
	// Little-endian, as RIFF wants: 22050 is 0x5622 and gives the bytes 22 56 00 00.
	auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
	auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
	// Bytes per frame over all channels: 2 channels of 16 bits make 4, so 11025 frames take 44100
	// bytes.
	const uint32_t blockAlign = channels * bits / 8;
	const uint32_t dataSize = frames * blockAlign;
	// The size field says 3 and leaves out the padding byte; a reader that skips just 3 bytes
	// would look for "fmt " one byte too early.
	std::string list = "LIST" + u32(3) + "abc" + std::string(1, '\0'); // odd size, padded
	std::string fmt = "fmt " + u32(16) + u16(1) + u16(channels) + u32(sampleRate) + u32(sampleRate * blockAlign) +
		u16(static_cast<uint16_t>(blockAlign)) + u16(bits);
	std::string data = "data" + u32(dataSize) + std::string(dataSize, '\0');
	const std::string body = "WAVE" + list + fmt + data;
	// The RIFF size counts from "WAVE" on, without the 8 bytes of tag and size before it.
	return "RIFF" + u32(static_cast<uint32_t>(body.size())) + body;
}

// Builds a page holding one whole packet. The packet must be shorter than 255 bytes: its length
// goes into a single byte, and 255 there would mean that the packet continues.
std::string OggPage(uint64_t granule, const std::string &packet)
{
	std::string page = "OggS";
	page += '\0'; // version
	page += '\0'; // header type
	// The granule position, 64 bits with the low byte first: 132300 is 0x204CC and starts CC 04
	// 02.
	for(int i = 0; i < 8; ++i)
		page += char(granule >> (8 * i));
	page += std::string(12, '\0'); // serial, sequence, checksum
	// One segment, whose length follows.
	page += '\1';
	page += char(packet.size());
	return page + packet;
}

TEST(SoundContentTest, LengthComesFromTheFileHeader)
{
	TempFolder dir;
	const fs::path wav = dir.Write("sounds/click.wav", Wav(22050, 2, 16, 11025));
	// The Vorbis identification header: packet type and "vorbis", four bytes of version, two
	// channels, then the sample rate, low byte first. The lengths given to std::string keep zero
	// bytes from ending the text.
	std::string vorbisId = std::string("\x01vorbis", 7) + std::string(4, '\0') + '\x02';
	for(uint32_t rate = 44100, i = 0; i < 4; ++i)
		vorbisId += char(rate >> (8 * i));
	vorbisId += std::string(13, '\0');
	// The last page's granule position over the rate gives the length: 132300 / 44100 is 3
	// seconds. The upper-case extension must be accepted too.
	const fs::path ogg = dir.Write("sounds/music.OGG", OggPage(0, vorbisId) + OggPage(44100 * 3, "audio"));
	// Opus positions count at 48000 per second and include the pre-skip, here the bytes 38 01, or
	// 312: (96312 - 312) / 48000 is 2 seconds.
	const fs::path opus = dir.Write("sounds/voice.ogg",
		OggPage(0, std::string("OpusHead\x01\x01", 10) + std::string("\x38\x01", 2) + std::string(7, '\0')) +
			OggPage(48000 * 2 + 312, "audio"));

	TestContext ctx;
	auto clip = eng::ParseSound(wav, ctx);
	ASSERT_NE(clip, nullptr) << ctx.AllErrors();
	// 44100 bytes of data at 22050 * 4 = 88200 bytes a second.
	EXPECT_FLOAT_EQ(clip->length, 0.5f);
	EXPECT_EQ(clip->name, "click");
	EXPECT_TRUE(fs::path(clip->file).is_absolute());
	auto music = eng::ParseSound(ogg, ctx);
	ASSERT_NE(music, nullptr) << ctx.AllErrors();
	EXPECT_FLOAT_EQ(music->length, 3.f);
	auto voice = eng::ParseSound(opus, ctx);
	ASSERT_NE(voice, nullptr) << ctx.AllErrors();
	EXPECT_FLOAT_EQ(voice->length, 2.f); // 312 samples of pre-skip do not count
	EXPECT_TRUE(ctx.errors.empty());
}

TEST(SoundContentTest, RefusesMissingWrongKindAndBrokenFiles)
{
	TempFolder dir;
	const fs::path mp3 = dir.Write("sounds/a.mp3", "ID3");
	const fs::path broken = dir.Write("sounds/b.wav", "not a wave file");
	// RIFF bytes under an .ogg name: the extension picks the reader, which then misses "OggS".
	const fs::path notOgg = dir.Write("sounds/c.ogg", "RIFF....");
	const struct {
		fs::path file;
		const char *mentions;
	} cases[] = {
		{dir.path / "sounds/none.wav", "an existing sound file"},
		{mp3, ".wav or .ogg"},
		{broken, "a RIFF WAVE file"},
		{notOgg, "OggS"},
	};
	for(const auto &c : cases)
	{
		TestContext ctx;
		EXPECT_EQ(eng::ParseSound(c.file, ctx), nullptr) << c.file;
		ASSERT_EQ(ctx.errors.size(), 1u) << c.file;
		EXPECT_NE(ctx.errors[0].find(c.mentions), std::string::npos) << ctx.errors[0];
	}
}

TEST(ContentFileTest, BrokenJsonIsReportedAgainstTheWholeFile)
{
	TempFolder dir;
	// Cut off after the key, so parsing fails at the end of the text.
	const fs::path file = dir.Write("materials/bad.json", "{\"shader\": ");
	TestContext ctx;
	EXPECT_EQ(eng::LoadMaterialFile("materials/bad.json", file, ctx), nullptr);
	ASSERT_EQ(ctx.errors.size(), 1u);
	// Nothing before the colon: text that does not parse has no element to point to.
	EXPECT_EQ(ctx.errors[0].rfind(": expected valid JSON", 0), 0u) << ctx.errors[0];
}

} // namespace
