// Baked meshes: every mesh of the content folder reads the same from its baked
// form as from its JSON; a baked file made from another text than the JSON's
// (edited since) is passed over; a truncated or corrupt one is refused and the
// JSON read, with its errors as precise as without a baked file.
#include "engine/content/MeshBinary.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/RegisterRender.h"
#include "engine/content/RenderContent.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class MeshContext : public eng::LoadContext {
public:
	void Error(const std::string &pointer, const std::string &expected) override
	{
		errors.push_back(pointer + ": expected " + expected);
	}
	void DeferRef(const eng::Json &, const std::string &pointer, const eng::TypeInfo *,
		std::function<void(eng::EngineObject *)>) override
	{
		errors.push_back(pointer + ": a reference");
	}
	std::shared_ptr<eng::Asset> LoadAsset(const char *, const eng::Json &, const std::string &pointer) override
	{
		errors.push_back(pointer + ": an asset");
		return nullptr;
	}
	std::vector<std::string> errors;
};

fs::path ContentFolder()
{
	return fs::path(WL_SOURCE_DIR) / "content";
}

std::vector<std::string> ErrorTextsOf(const eng::ContentLibrary &library)
{
	std::vector<std::string> texts;
	for(const eng::ContentError &e : library.Errors())
		texts.push_back(e.Text());
	return texts;
}

std::string ReadBytes(const fs::path &file)
{
	std::ifstream in(file, std::ios::binary);
	std::ostringstream text;
	text << in.rdbuf();
	return text.str();
}

void WriteBytes(const fs::path &file, const std::string &bytes)
{
	fs::create_directories(file.parent_path());
	std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

class Folder {
public:
	Folder()
	{
		const auto *test = ::testing::UnitTest::GetInstance()->current_test_info();
		std::string name = std::string(test->test_suite_name()) + "_" + test->name();
		std::replace(name.begin(), name.end(), '/', '_');
		path = fs::temp_directory_path() / ("wl_meshbin_" + std::to_string(getpid()) + "_" + name);
		fs::remove_all(path);
		fs::create_directories(path);
	}
	~Folder() { fs::remove_all(path); }
	fs::path path;
};

// Every list of two meshes, compared exactly (floats to the bit).
void ExpectSameMesh(const eng::Mesh &a, const eng::Mesh &b)
{
	EXPECT_EQ(a.name, b.name);
	EXPECT_EQ(a.vertices, b.vertices);
	EXPECT_EQ(a.normals, b.normals);
	EXPECT_EQ(a.uv, b.uv);
	EXPECT_EQ(a.uv2, b.uv2);
	EXPECT_EQ(a.colors, b.colors);
	ASSERT_EQ(a.weights.size(), b.weights.size());
	for(size_t i = 0; i < a.weights.size(); ++i)
	{
		EXPECT_EQ(a.weights[i].bone, b.weights[i].bone) << "weight " << i;
		EXPECT_EQ(a.weights[i].weight, b.weights[i].weight) << "weight " << i;
	}
	EXPECT_EQ(a.bindPoses, b.bindPoses);
	EXPECT_EQ(a.submeshes, b.submeshes);
	EXPECT_EQ(a.Path(), b.Path());
}

std::vector<std::string> ContentMeshes()
{
	std::vector<std::string> paths;
	for(const auto &entry : fs::recursive_directory_iterator(ContentFolder()))
		if(entry.is_regular_file() && entry.path().string().ends_with(".mesh.json"))
			paths.push_back(entry.path().lexically_relative(ContentFolder()).generic_string());
	std::sort(paths.begin(), paths.end());
	return paths;
}

class ContentMeshTest : public ::testing::TestWithParam<std::string> {};

TEST_P(ContentMeshTest, ReadsTheSameFromItsBakedFormAsFromItsJson)
{
	Folder folder;
	const std::string path = GetParam();
	const fs::path json = ContentFolder() / path, baked = folder.path / (path + ".bin");
	std::string why;
	ASSERT_TRUE(eng::BakeMeshFile(json, baked, why)) << why;

	std::shared_ptr<eng::Mesh> direct;
	ASSERT_EQ(eng::ReadMeshBinary(ReadBytes(baked), ReadBytes(json), direct, why), eng::BakedMeshResult::Read) << why;
	MeshContext fromJson, fromBaked;
	const std::shared_ptr<eng::Mesh> a = eng::LoadMeshFile(path, json, fromJson);
	const std::shared_ptr<eng::Mesh> b = eng::LoadMeshFile(path, json, fromBaked, baked);
	ASSERT_NE(a, nullptr);
	ASSERT_NE(b, nullptr);
	EXPECT_TRUE(fromJson.errors.empty());
	EXPECT_TRUE(fromBaked.errors.empty());
	ExpectSameMesh(*a, *b);
	direct->SetPath(path);
	ExpectSameMesh(*a, *direct);
}

// The build bakes the content folder, and a library of that folder reads the baked files it made.
TEST_P(ContentMeshTest, TheBuildsBakedFormIsCurrent)
{
	const eng::ContentLibrary library(ContentFolder());
	const fs::path baked = library.BakedFile(GetParam());
	ASSERT_FALSE(baked.empty());
	std::shared_ptr<eng::Mesh> mesh;
	std::string why;
	EXPECT_EQ(eng::ReadMeshBinary(ReadBytes(baked), ReadBytes(ContentFolder() / GetParam()), mesh, why),
		eng::BakedMeshResult::Read)
		<< baked << ": " << why;
}

INSTANTIATE_TEST_SUITE_P(EveryContentMesh, ContentMeshTest, ::testing::ValuesIn(ContentMeshes()),
	[](const ::testing::TestParamInfo<std::string> &info) {
		std::string name = info.param.substr(info.param.rfind('/') + 1);
		name = name.substr(0, name.find('.'));
		std::replace_if(
			name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
		return name;
	});

TEST(MeshBinaryTest, OtherContentFoldersStartWithoutBakedFiles)
{
	Folder folder;
	EXPECT_TRUE(eng::ContentLibrary(folder.path).BakedFile("meshes/cat.mesh.json").empty());
	EXPECT_FALSE(eng::ContentLibrary(ContentFolder()).BakedFile("meshes/cat.mesh.json").empty());
}

// A small skinned mesh with every list and two sub-meshes.
const char *Leaf = R"({
	"name": "Leaf",
	"vertices": [[0, 0, 0], [0, 1, 0], [1, 1, 0], [1, 0, 0.5]],
	"uv": [[0, 0], [0, 1], [1, 1], [1, 0]],
	"uv2": [[0, 0], [0, 0.5], [0.5, 0.5], [0.5, 0]],
	"colors": ["#ff0000", [0, 1, 0], [0, 0, 1, 0.5], "#ffffff80"],
	"weights": [{"bones": [0], "weights": [1]}, {"bones": [0, 1], "weights": [0.5, 0.5]},
		{"bones": [1], "weights": [1]}, {"bones": [1, 0], "weights": [0.25, 0.75]}],
	"bindPoses": [[[1,0,0,0],[0,1,0,0],[0,0,1,0],[0,0,0,1]], [[1,0,0,0],[0,1,0,-1],[0,0,1,0],[0,0,0,1]]],
	"submeshes": [[0, 1, 2], [0, 2, 3]]
})";

class LeafFiles {
public:
	LeafFiles()
	{
		WriteBytes(json, Leaf);
		std::string why;
		EXPECT_TRUE(eng::BakeMeshFile(json, baked, why)) << why;
		bytes = ReadBytes(baked);
	}
	Folder folder;
	fs::path json = folder.path / "meshes/leaf.mesh.json", baked = folder.path / "baked/meshes/leaf.mesh.json.bin";
	std::string bytes;
};

// What the loader reads: the mesh, its errors, and the warnings it logged.
struct Loaded {
	std::shared_ptr<eng::Mesh> mesh;
	std::vector<std::string> errors;
	int refusals = 0;
};

Loaded Load(const LeafFiles &files)
{
	eng::LogCapture log;
	MeshContext ctx;
	Loaded loaded;
	loaded.mesh = eng::LoadMeshFile("meshes/leaf.mesh.json", files.json, ctx, files.baked);
	loaded.errors = ctx.errors;
	loaded.refusals = log.Count("is refused", eng::LogLevel::Warning);
	return loaded;
}

TEST(MeshBinaryTest, AnEditedJsonIsReadInsteadOfTheBakedFile)
{
	const struct {
		const char *what;
		std::string from, to;
	} edits[] = {
		{"a vertex moved, the file as long as before", "[1, 0, 0.5]", "[1, 0, 0.7]"},
		{"a vertex moved, the file longer", "[1, 0, 0.5]", "[1, 0, 0.75]"},
		{"a name changed", "\"Leaf\"", "\"Lief\""},
	};
	for(const auto &edit : edits)
	{
		SCOPED_TRACE(edit.what);
		LeafFiles files;
		std::string text = Leaf;
		text.replace(text.find(edit.from), edit.from.size(), edit.to);
		WriteBytes(files.json, text);
		std::shared_ptr<eng::Mesh> stale;
		std::string why;
		EXPECT_EQ(eng::ReadMeshBinary(files.bytes, text, stale, why), eng::BakedMeshResult::Stale);
		EXPECT_EQ(stale, nullptr);

		const Loaded loaded = Load(files);
		ASSERT_NE(loaded.mesh, nullptr);
		EXPECT_EQ(loaded.refusals, 0); // an edit is no fault of the baked file
		MeshContext ctx;
		ExpectSameMesh(*loaded.mesh, *eng::LoadMeshFile("meshes/leaf.mesh.json", files.json, ctx));
	}
	LeafFiles files;
	std::string text = Leaf;
	text.replace(text.find("[1, 0, 0.5]"), 11, "[1, 0, 0.7]");
	WriteBytes(files.json, text);
	EXPECT_FLOAT_EQ(Load(files).mesh->vertices[3].z, 0.7f);
}

TEST(MeshBinaryTest, ATruncatedOrCorruptBakedFileIsRefusedAndTheJsonRead)
{
	LeafFiles good;
	const size_t size = good.bytes.size(), header = 48;
	ASSERT_GT(size, header + 100);
	const auto flip = [&](size_t at) {
		std::string b = good.bytes;
		b[at] = static_cast<char>(b[at] ^ 0x20);
		return b;
	};
	const struct {
		const char *what;
		std::string bytes;
	} cases[] = {
		{"empty", ""},
		{"half the magic", good.bytes.substr(0, 4)},
		{"the header cut short", good.bytes.substr(0, header - 1)},
		{"the header alone", good.bytes.substr(0, header)},
		{"half the payload", good.bytes.substr(0, header + (size - header) / 2)},
		{"the last byte missing", good.bytes.substr(0, size - 1)},
		{"a byte more", good.bytes + "x"},
		{"the magic changed", flip(1)},
		{"another version", flip(8)},
		{"a vertex's byte changed", flip(header + 4 + 4 + 20 + 3)},
		{"the last index changed", flip(size - 4)},
		{"the payload hash changed", flip(header - 1)},
	};
	for(const auto &c : cases)
	{
		SCOPED_TRACE(c.what);
		std::shared_ptr<eng::Mesh> mesh;
		std::string why;
		EXPECT_EQ(eng::ReadMeshBinary(c.bytes, Leaf, mesh, why), eng::BakedMeshResult::Bad);
		EXPECT_EQ(mesh, nullptr);
		EXPECT_FALSE(why.empty());

		LeafFiles files;
		WriteBytes(files.baked, c.bytes);
		const Loaded loaded = Load(files);
		ASSERT_NE(loaded.mesh, nullptr);
		EXPECT_TRUE(loaded.errors.empty());
		EXPECT_EQ(loaded.refusals, 1);
		MeshContext ctx;
		ExpectSameMesh(*loaded.mesh, *eng::LoadMeshFile("meshes/leaf.mesh.json", files.json, ctx));
	}
}

// Payloads whose hashes check out but whose contents do not: nothing in them is trusted.
TEST(MeshBinaryTest, ABakedMeshWithBadIndicesOrCountsIsRefused)
{
	const auto mesh = [] {
		eng::Mesh m;
		m.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
		m.Triangles() = {0, 1, 2};
		m.bindPoses = {glm::mat4(1.f)};
		m.weights.assign(3, eng::BoneWeight{});
		return m;
	};
	eng::Mesh index = mesh(), partial = mesh(), bone = mesh(), negative = mesh(), none = mesh();
	index.Triangles() = {0, 1, 3};
	partial.Triangles() = {0, 1};
	bone.weights[2].bone[1] = 1;
	bone.weights[2].weight[1] = 0.5f;
	negative.weights[0].bone[3] = -1;
	none.submeshes.clear();
	const struct {
		const char *what;
		const eng::Mesh &mesh;
	} cases[] = {
		{"an index past the vertices", index},
		{"a part of a triangle", partial},
		{"a bone without a bind pose", bone},
		{"a negative bone", negative},
		{"no sub-mesh", none},
	};
	for(const auto &c : cases)
	{
		SCOPED_TRACE(c.what);
		std::shared_ptr<eng::Mesh> read;
		std::string why;
		EXPECT_EQ(eng::ReadMeshBinary(eng::WriteMeshBinary(c.mesh, "{}"), "{}", read, why), eng::BakedMeshResult::Bad);
		EXPECT_EQ(read, nullptr);
	}
	std::shared_ptr<eng::Mesh> read;
	std::string why;
	EXPECT_EQ(eng::ReadMeshBinary(eng::WriteMeshBinary(mesh(), "{}"), "{}", read, why), eng::BakedMeshResult::Read)
		<< why;
}

// A broken JSON beside a baked file of its earlier text gives the errors it gives alone.
TEST(MeshBinaryTest, ABrokenJsonGivesItsPreciseErrorsWithABakedFileBesideIt)
{
	const struct {
		std::string from, to, error;
	} breaks[] = {
		{"[1, 0, 0.5]", "[1, 0]", "/vertices/3: expected"},
		{"[0, 2, 3]", "[0, 2, 4]", "/submeshes/1/2: expected a vertex index"},
		{"\"name\": \"Leaf\",", "\"name\": \"Leaf\"", ": expected"},
	};
	for(const auto &b : breaks)
	{
		SCOPED_TRACE(b.to);
		LeafFiles files;
		std::string text = Leaf;
		text.replace(text.find(b.from), b.from.size(), b.to);
		WriteBytes(files.json, text);
		const Loaded loaded = Load(files);
		EXPECT_EQ(loaded.mesh, nullptr);
		MeshContext alone;
		EXPECT_EQ(eng::LoadMeshFile("meshes/leaf.mesh.json", files.json, alone), nullptr);
		EXPECT_EQ(loaded.errors, alone.errors);
		ASSERT_FALSE(loaded.errors.empty());
		EXPECT_NE(loaded.errors[0].find(b.error), std::string::npos) << loaded.errors[0];

		std::string why;
		EXPECT_FALSE(eng::BakeMeshFile(files.json, files.baked, why));
		EXPECT_FALSE(fs::exists(files.baked)); // the earlier baked file is gone too
		EXPECT_NE(why.find(b.error.substr(0, b.error.find(':'))), std::string::npos) << why;
	}
}

// A content folder and a baked folder beside it whose scene names meshes: one baked from its text, one baked from
// another text (stale), one whose baked file is corrupt, one without a baked file and a broken one.
class BakedScene {
public:
	BakedScene()
	{
		eng::RegisterRenderTypes();
		WriteBytes(root / "scenes/s.json", R"({"objects": [], "meshes": ["meshes/good.mesh.json",
			"meshes/stale.mesh.json", "meshes/bad.mesh.json", "meshes/plain.mesh.json", "meshes/broken.mesh.json"]})");
		for(const char *name : {"good", "stale", "bad", "plain"})
			WriteBytes(root / "meshes" / (std::string(name) + ".mesh.json"), Leaf);
		WriteBytes(root / "meshes/broken.mesh.json", R"({"vertices": [[0, 0]]})");
		std::string why;
		for(const char *name : {"good", "stale", "bad"})
			EXPECT_TRUE(eng::BakeMeshFile(root / "meshes" / (std::string(name) + ".mesh.json"),
				baked / "meshes" / (std::string(name) + ".mesh.json.bin"), why))
				<< why;
		WriteBytes(root / "meshes/stale.mesh.json", Renamed());
		std::string bad = ReadBytes(baked / "meshes/bad.mesh.json.bin");
		bad[bad.size() - 5] ^= 0x20;
		WriteBytes(baked / "meshes/bad.mesh.json.bin", bad);
	}
	static std::string Renamed()
	{
		std::string text = Leaf;
		return text.replace(text.find("\"Leaf\""), 6, "\"Lief\"");
	}
	Folder folder;
	fs::path root = folder.path / "content", baked = folder.path / "baked";
};

// Each mesh loads, reports and logs the same whether a worker read its baked form or the loader did.
TEST(MeshBinaryTest, BakedMeshesReadAheadLoadAsTheyDoWithoutAPrefetch)
{
	BakedScene scene;
	eng::ContentLibrary fetched(scene.root), plain(scene.root);
	fetched.SetBakedFolder(scene.baked);
	plain.SetBakedFolder(scene.baked);
	fetched.PrefetchScene("scenes/s.json");
	const struct {
		const char *path;
		const char *name; // of the mesh read; null: none
		int refusals;
	} cases[] = {
		{"meshes/good.mesh.json", "Leaf", 0},
		{"meshes/stale.mesh.json", "Lief", 0},
		{"meshes/bad.mesh.json", "Leaf", 1},
		{"meshes/plain.mesh.json", "Leaf", 0},
		{"meshes/broken.mesh.json", nullptr, 0},
	};
	for(const auto &c : cases)
	{
		SCOPED_TRACE(c.path);
		eng::LogCapture fetchedLog;
		const auto a = fetched.Load<eng::Mesh>(c.path);
		const int fetchedRefusals = fetchedLog.Count("is refused", eng::LogLevel::Warning);
		eng::LogCapture plainLog;
		const auto b = plain.Load<eng::Mesh>(c.path);
		EXPECT_EQ(fetchedRefusals, c.refusals);
		EXPECT_EQ(plainLog.Count("is refused", eng::LogLevel::Warning), c.refusals);
		EXPECT_EQ(ErrorTextsOf(fetched), ErrorTextsOf(plain));
		ASSERT_EQ(a == nullptr, c.name == nullptr);
		ASSERT_EQ(b == nullptr, c.name == nullptr);
		if(!a)
			continue;
		EXPECT_EQ(a->name, c.name);
		ExpectSameMesh(*a, *b);
		EXPECT_EQ(a->Version(), b->Version());
	}
	EXPECT_FALSE(ErrorTextsOf(plain).empty());
	// The three baked files were read by the workers; the two meshes without one by the loader alone.
	EXPECT_EQ(fetched.MeshesAhead(), 3u);
	EXPECT_EQ(plain.MeshesAhead(), 0u);
}

// A mesh file or a baked file changed after the workers read them is read as it is when the load reads it.
TEST(MeshBinaryTest, AMeshChangedSinceTheWorkersReadItIsReadAsItIsNow)
{
	BakedScene scene;
	eng::ContentLibrary library(scene.root);
	library.SetBakedFolder(scene.baked);
	library.PrefetchScene("scenes/s.json");
	library.PrefetchList(); // the workers have read the mesh files
	WriteBytes(scene.root / "meshes/good.mesh.json", BakedScene::Renamed());
	const auto renamed = library.Load<eng::Mesh>("meshes/good.mesh.json");
	ASSERT_NE(renamed, nullptr);
	EXPECT_EQ(renamed->name, "Lief");
	EXPECT_EQ(library.MeshesAhead(), 0u);

	// Baked bytes other than those the worker read are not answered for it, nor is the mesh handed out later.
	const std::string source = BakedScene::Renamed(); // the stale mesh's text, as the worker read it
	const std::string bytes = ReadBytes(scene.baked / "meshes/stale.mesh.json.bin");
	eng::BakedMeshResult result = eng::BakedMeshResult::Bad;
	std::shared_ptr<eng::Mesh> mesh;
	std::string why;
	EXPECT_FALSE(library.TakeBakedMesh("meshes/stale.mesh.json", source, bytes + "x", result, mesh, why));
	EXPECT_FALSE(library.TakeBakedMesh("meshes/stale.mesh.json", source, bytes, result, mesh, why));
	EXPECT_EQ(mesh, nullptr);
	EXPECT_EQ(library.MeshesAhead(), 0u);

	// A baked file corrupted since is refused, whenever the worker read it, and the JSON read.
	std::string bad = ReadBytes(scene.baked / "meshes/good.mesh.json.bin");
	WriteBytes(scene.baked / "meshes/plain.mesh.json.bin", bad.substr(0, bad.size() / 2));
	eng::LogCapture log;
	const auto plain = library.Load<eng::Mesh>("meshes/plain.mesh.json");
	ASSERT_NE(plain, nullptr);
	EXPECT_EQ(plain->name, "Leaf");
	EXPECT_EQ(log.Count("is refused", eng::LogLevel::Warning), 1);
}

} // namespace
