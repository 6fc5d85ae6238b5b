/*
 * Checks that a UI component builds its mesh on demand from its rectangle and colour, and that the
 * mesh builder turns vertices and triangles into mesh data. The graphic tests put a rectangle and
 * a component on an object, change something and ask for the mesh; the build count and the mesh
 * version then tell whether it was rebuilt. The builder tests need no world and work on the
 * builder directly. The font tests write small files to a temporary folder, load them and look at
 * the result and the collected errors.
 */
#include "engine/ui/Graphic.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Font.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshBuilder.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Counts how often its mesh is populated and leaves the geometry to the base class, so the tests
// see the default quad and the number of builds together.
class Panel : public eng::Graphic {
	ENG_COMPONENT(Panel, eng::Graphic)
public:
	int builds = 0;

protected:
	void PopulateMesh(eng::MeshBuilder &builder) override
	{
		++builds;
		Graphic::PopulateMesh(builder);
	}
};
void Panel::Describe(eng::TypeBuilder<Panel> &) {}
ENG_DEFINE_COMPONENT(Panel)

template <class T>
T &MakeGraphic(eng::World &world, glm::vec2 size, glm::vec2 pivot)
{
	eng::SceneObject &o = world.CreateObject("Graphic");
	// Added before the graphic, so the graphic finds this rectangle; on an object without one it
	// would get its own.
	auto *rect = o.AddComponent<eng::RectTransform>();
	rect->sizeDelta = size;
	rect->pivot = pivot;
	return *o.AddComponent<T>();
}

TEST(Graphic, DefaultMeshIsOneQuadOverTheRectangle)
{
	eng::World world;
	Panel &panel = MakeGraphic<Panel>(world, {100, 50}, {0.25f, 0.5f});
	panel.color = eng::Color(1, 0.5f, 0, 0.8f);
	const eng::Mesh &mesh = *panel.GetMesh();

	// The pivot is the local origin: a quarter of 100 lies left of it and half of 50 below it, so
	// x runs from -25 to 75 and y from -25 to 25. The corners go bottom-left, top-left, top-right,
	// bottom-right.
	const glm::vec3 positions[] = {{-25, -25, 0}, {-25, 25, 0}, {75, 25, 0}, {75, -25, 0}};
	const glm::vec2 uvs[] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
	// The sizes are asserted, not just expected, because the loop below indexes four entries of
	// each array.
	ASSERT_EQ(mesh.vertices.size(), 4u);
	ASSERT_EQ(mesh.uv.size(), 4u);
	ASSERT_EQ(mesh.colors.size(), 4u);
	for(int i = 0; i < 4; ++i)
	{
		EXPECT_EQ(mesh.vertices[i], positions[i]) << "vertex " << i;
		EXPECT_EQ(mesh.uv[i], uvs[i]) << "vertex " << i;
		EXPECT_EQ(mesh.colors[i], panel.color) << "vertex " << i;
	}
	EXPECT_EQ(mesh.Triangles(), (std::vector<uint32_t>{0, 1, 2, 2, 3, 0}));
}

TEST(Graphic, RebuildsOnlyWhenSomethingChanged)
{
	eng::World world;
	Panel &panel = MakeGraphic<Panel>(world, {10, 10}, {0.5f, 0.5f});
	panel.GetMesh();
	// The first GetMesh has built the mesh, so this second call must return it as it is, which the
	// count of 1 confirms.
	const uint64_t version = panel.GetMesh()->Version();
	EXPECT_EQ(panel.builds, 1);
	EXPECT_FALSE(panel.NeedsRebuild());

	struct Change {
		const char *name;
		std::function<void()> apply;
	};
	// The changes are applied in turn to the same panel and add up. Size and pivot are assigned on
	// the rectangle with no call on the panel, so the panel has to notice them by itself.
	const Change changes[] = {
		{"colour", [&] { panel.SetAnimatedColor(eng::Color(0, 1, 0)); }},
		{"size",
			[&] {
				panel.GetRectTransform()->sizeDelta = {20, 10};
			}},
		{"pivot",
			[&] {
				panel.GetRectTransform()->pivot = {0, 0};
			}},
		{"vertices dirty", [&] { panel.SetVerticesDirty(); }},
		{"all dirty", [&] { panel.SetAllDirty(); }},
	};
	// The expected count, raised once per change: it starts at 1 and ends at 6 after the five
	// changes.
	int builds = panel.builds;
	uint64_t lastVersion = version;
	for(const Change &c : changes)
	{
		c.apply();
		EXPECT_TRUE(panel.NeedsRebuild()) << c.name;
		panel.GetMesh();
		panel.GetMesh();
		EXPECT_EQ(panel.builds, ++builds) << c.name << ": one rebuild, however often the mesh is asked for";
		// A higher version shows that the mesh was filled again. These further GetMesh calls must
		// not build either, or the count would be off in the next round.
		EXPECT_GT(panel.GetMesh()->Version(), lastVersion) << c.name;
		lastVersion = panel.GetMesh()->Version();
	}
	// Moving the graphic changes nothing in its local mesh.
	panel.Object().SetPosition({300, 300, 0});
	EXPECT_FALSE(panel.NeedsRebuild());
}

// A loaded graphic makes its mesh and room for a quad at once; its first GetMesh still builds the quad of the
// rectangle and colour it has then, as one that made its mesh on the spot does.
TEST(Graphic, AMeshMadeAtLoadIsBuiltOnTheFirstDrawWithWhatTheGraphicHasThen)
{
	eng::World world;
	Panel &panel = MakeGraphic<Panel>(world, {100, 50}, {0.5f, 0.5f});
	panel.OnLoaded();
	EXPECT_TRUE(panel.NeedsRebuild());
	EXPECT_EQ(panel.builds, 0);
	// Both values change after the load, so the corners must be at ±10 and ±5; a quad built at
	// load would have them at ±50 and ±25.
	panel.GetRectTransform()->sizeDelta = {20, 10};
	panel.color = eng::Color(0, 1, 0, 1);
	const std::shared_ptr<eng::Mesh> &mesh = panel.GetMesh();
	EXPECT_EQ(panel.builds, 1);
	ASSERT_EQ(mesh->vertices.size(), 4u);
	EXPECT_EQ(mesh->vertices[0], glm::vec3(-10, -5, 0));
	EXPECT_EQ(mesh->vertices[2], glm::vec3(10, 5, 0));
	EXPECT_EQ(mesh->colors[1], eng::Color(0, 1, 0, 1));
	EXPECT_EQ(mesh->Triangles().size(), 6u);
	EXPECT_FALSE(panel.NeedsRebuild());

	// Loading again (a reload of its content) keeps the mesh the renderer knows.
	const uint64_t version = mesh->Version();
	panel.OnLoaded();
	EXPECT_EQ(panel.GetMesh().get(), mesh.get());
	// An equal version means that neither the second load nor the GetMesh after it filled the mesh
	// again.
	EXPECT_EQ(mesh->Version(), version);
}

TEST(Graphic, MaterialDirtyBumpsItsVersion)
{
	eng::World world;
	Panel &panel = MakeGraphic<Panel>(world, {10, 10}, {0.5f, 0.5f});
	const uint64_t before = panel.MaterialVersion();
	panel.SetAllDirty();
	EXPECT_GT(panel.MaterialVersion(), before);
}

TEST(Graphic, GetsARectTransformWhenItsObjectHasNone)
{
	eng::World world;
	eng::SceneObject &o = world.CreateObject("Bare");
	auto *panel = o.AddComponent<Panel>();
	ASSERT_NE(panel->GetRectTransform(), nullptr);
	// Exactly one: the graphic adds a single rectangle, however it came to need it.
	EXPECT_EQ(o.GetComponents<eng::RectTransform>().size(), 1u);
}

TEST(Graphic, KnowsItsCanvas)
{
	eng::World world;
	eng::SceneObject &root = world.CreateObject("Canvas");
	auto *canvas = root.AddComponent<eng::Canvas>();
	// This object has no canvas of its own, so the leaf must look past its direct parent to find
	// the one on the root.
	eng::SceneObject &mid = world.CreateObject("Mid", &root);
	eng::SceneObject &leaf = world.CreateObject("Leaf", &mid);
	auto *panel = leaf.AddComponent<Panel>();
	EXPECT_EQ(panel->GetCanvas(), canvas);
	// The world does hold a canvas, but not above this object, so the answer is null.
	eng::SceneObject &loose = world.CreateObject("Loose");
	EXPECT_EQ(loose.AddComponent<Panel>()->GetCanvas(), nullptr);
}

TEST(MeshBuilder, ClearKeepsTheStorage)
{
	eng::MeshBuilder builder;
	for(int i = 0; i < 64; ++i)
		builder.AddQuad({});
	// Taken after 64 quads, when the storage has grown to its full size for this test. The same 64
	// quads must then fit without a reallocation, which would move the data.
	const auto *vertexData = builder.Vertices().data();
	const auto *indexData = builder.Indices().data();
	const size_t capacity = builder.Vertices().capacity();
	builder.Clear();
	EXPECT_EQ(builder.VertexCount(), 0);
	EXPECT_EQ(builder.TriangleCount(), 0);
	for(int i = 0; i < 64; ++i)
		builder.AddQuad({});
	EXPECT_EQ(builder.Vertices().data(), vertexData);
	EXPECT_EQ(builder.Indices().data(), indexData);
	EXPECT_EQ(builder.Vertices().capacity(), capacity);
	// 64 quads of four vertices and two triangles each: 256 and 128, with nothing left over from
	// before the Clear.
	EXPECT_EQ(builder.VertexCount(), 256);
	EXPECT_EQ(builder.TriangleCount(), 128);
}

TEST(MeshBuilder, QuadsAfterTheFirstNumberTheirOwnVertices)
{
	eng::MeshBuilder builder;
	// Takes index 0, so the quad's own vertices are 1 to 4 and its usual 0, 1, 2, 2, 3, 0 moves up
	// by one.
	builder.AddVertex({9, 9, 0}, eng::Color(), {0, 0});
	builder.AddQuad({});
	EXPECT_EQ(builder.Indices(), (std::vector<uint32_t>{1, 2, 3, 3, 4, 1}));
}

TEST(MeshBuilder, TrianglesNamingMissingVerticesAreLeftOutOfTheMesh)
{
	eng::MeshBuilder builder;
	builder.AddVertex({0, 0, 0}, eng::Color(), {0, 0});
	builder.AddVertex({1, 0, 0}, eng::Color(), {1, 0});
	builder.AddVertex({0, 1, 0}, eng::Color(), {0, 1});
	builder.AddTriangle(0, 1, 2);
	builder.AddTriangle(2, 1, 3); // vertex 3 does not exist
	eng::Mesh mesh;
	const uint64_t before = mesh.Version();
	// Capturing starts after the triangles were added, so the one message counted below comes from
	// FillMesh, not from AddTriangle.
	eng::LogCapture log;
	builder.FillMesh(mesh);
	EXPECT_EQ(mesh.Triangles(), (std::vector<uint32_t>{0, 1, 2}));
	// Only the bad triangle is dropped; the three vertices stay, including those it named.
	EXPECT_EQ(mesh.vertices.size(), 3u);
	EXPECT_GT(mesh.Version(), before);
	EXPECT_EQ(log.Count("a triangle names a vertex that does not exist"), 1);
}

TEST(MeshBuilder, VertexAccessOutOfRangeIsLoggedAndIgnored)
{
	eng::MeshBuilder builder;
	builder.AddVertex({1, 2, 3}, eng::Color(), {0, 0});
	eng::LogCapture log;
	// With one vertex, index 1 is just past the end. This write and the read at -1 log one message
	// each, hence the count of 2; the read yields a default vertex.
	builder.SetVertex(1, {});
	EXPECT_EQ(builder.GetVertex(-1), eng::UIVertex{});
	EXPECT_EQ(log.Count("vertex index out of range"), 2);
	EXPECT_EQ(builder.GetVertex(0).position, glm::vec3(1, 2, 3));
}

TEST(Text, KeepsItsStringAndBuildsNoGlyphs)
{
	eng::World world;
	eng::Text &text = MakeGraphic<eng::Text>(world, {300, 80}, {0.5f, 0.5f});
	text.text = "3/10";
	text.alignment = eng::TextAnchor::MiddleCenter;
	EXPECT_TRUE(text.GetMesh()->vertices.empty());
	EXPECT_EQ(text.text, "3/10");
	EXPECT_TRUE(text.raycastTarget);
}

// Gives each test a folder of its own, named after the test, and removes it with its files
// afterwards.
class FontLoad : public ::testing::Test {
protected:
	void SetUp() override
	{
		folder = std::filesystem::temp_directory_path() /
			("wl_font_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
				::testing::UnitTest::GetInstance()->current_test_info()->name());
		std::filesystem::create_directories(folder);
	}
	void TearDown() override { std::filesystem::remove_all(folder); }
	std::filesystem::path Write(const std::string &name, const std::string &bytes)
	{
		std::filesystem::path p = folder / name;
		// Binary mode keeps the bytes as given, line ends included. The unnamed stream closes at
		// the end of this statement, so the file is complete before the path is returned.
		std::ofstream(p, std::ios::binary) << bytes;
		return p;
	}
	std::filesystem::path folder;
};

TEST_F(FontLoad, AcceptsTrueTypeAndOpenTypeFiles)
{
	// The first entry passes its length because its bytes begin with a zero, where a plain C
	// string would end. The files hold a four-byte signature and filler, which is enough for Load.
	const std::pair<const char *, std::string> files[] = {
		{"truetype.ttf", std::string("\0\1\0\0rest", 8)},
		{"apple.ttf", "true...."},
		{"cff.otf", "OTTO...."},
		{"set.ttc", "ttcf...."},
	};
	for(const auto &[name, bytes] : files)
	{
		eng::ErrorCollector errors;
		const std::filesystem::path file = Write(name, bytes);
		std::shared_ptr<eng::Font> font = eng::Font::Load(std::string("fonts/") + name, file, errors);
		ASSERT_NE(font, nullptr) << name;
		EXPECT_TRUE(errors.errors.empty()) << name;
		EXPECT_EQ(font->file, file);
		EXPECT_EQ(font->Path(), std::string("fonts/") + name);
		EXPECT_STREQ(font->Kind(), "font");
	}
}

TEST_F(FontLoad, RefusesMissingAndForeignFiles)
{
	struct Case {
		const char *name;
		std::filesystem::path file;
		const char *expected;
	};
	// The picture bears a font's extension, so it is the content that gets it refused. The short
	// file ends before four bytes, and the missing one is only named, not written.
	const Case cases[] = {
		{"a picture", Write("picture.ttf", "\x89PNG\r\n\x1a\n"), "a TrueType or OpenType font file"},
		{"too short", Write("short.ttf", "tr"), "a TrueType or OpenType font file"},
		{"missing", folder / "none.ttf", "a readable font file"},
	};
	for(const Case &c : cases)
	{
		eng::ErrorCollector errors;
		EXPECT_EQ(eng::Font::Load("fonts/x.ttf", c.file, errors), nullptr) << c.name;
		// Asserted because the next line reads the first error.
		ASSERT_EQ(errors.errors.size(), 1u) << c.name;
		EXPECT_NE(errors.errors[0].find(c.expected), std::string::npos) << c.name << ": " << errors.errors[0];
	}
}

} // namespace
