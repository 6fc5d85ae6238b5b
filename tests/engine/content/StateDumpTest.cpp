/*
 * Loads small scenes from temporary content and checks the JSON that a capture of the world gives
 * back. A scene is written to disk, loaded through the library and then captured, either whole
 * after two steps or field by field around the destruction of a referenced object. Component types
 * must be registered before a load, which the fixture does. A separate check turns degrees into a
 * quaternion and back without a scene.
 */
#include "engine/content/ContentTestTypes.h"

#include "engine/content/ContentLibrary.h"
#include "engine/content/StateDump.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

namespace contenttest {
namespace {

class StateDumpTest : public ::testing::Test {
protected:
	// Runs before each test of the fixture, so registering the same types again has to work.
	void SetUp() override { RegisterContentTestTypes(); }
	TempContent content;
};

TEST_F(StateDumpTest, TinySceneDumpsExactly)
{
	content.Write("pictures/i.png", MakePng(1, 1));
	content.Write("scenes/s.json", R"({"objects": [
		{"name": "Canvas", "layer": "UI", "transform": {"position": [1, 0.1, 0], "rotation": [30, 45, 60]},
		 "components": [{"type": "TestLabel", "enabled": false, "fields": {"text": "hi"}}],
		 "children": [{"name": "Win", "active": false, "components": [{"type": "TestLabel"}, {"type": "TestLabel"}]}]},
		{"name": "Game", "components": [{"type": "TestJournal", "fields": {"tag": "g", "partner": {"ref": "Canvas/Win", "index": 1}}}]}],
		"templates": [{"name": "Tile"}]})");
	eng::ContentLibrary library(content.Root());
	eng::World world;
	ASSERT_TRUE(library.LoadScene(world, "scenes/s.json")) << ::testing::PrintToString(ErrorTexts(library));
	world.GetRandom().Seed(9);
	// 0.25 is exact in binary, so two steps give a time of exactly 0.5 along with frame 2.
	world.Step(0.25f);
	world.Step(0.25f);
	// What the scene leaves out comes back filled in: Win gets layer Default, scale 1 and enabled
	// labels with empty text. The template appears by name alone, not among the objects. Equality
	// is exact, so the position 0.1 has to come out as the same double that parsing 0.1 gives.
	const eng::Json expected = eng::Json::parse(R"({
		"frame": 2, "time": 0.5, "seed": 9, "templates": ["Tile"],
		"objects": [
			{"name": "Canvas", "active": true, "layer": "UI",
			 "position": [1, 0.1, 0], "rotation": [30, 45, 60], "scale": [1, 1, 1],
			 "components": [{"type": "TestLabel", "enabled": false, "fields": {"text": "hi"}}],
			 "children": [
				{"name": "Win", "active": false, "layer": "Default",
				 "position": [0, 0, 0], "rotation": [0, 0, 0], "scale": [1, 1, 1],
				 "components": [{"type": "TestLabel", "enabled": true, "fields": {"text": ""}},
				                {"type": "TestLabel", "enabled": true, "fields": {"text": ""}}],
				 "children": []}]},
			{"name": "Game", "active": true, "layer": "Default",
			 "position": [0, 0, 0], "rotation": [0, 0, 0], "scale": [1, 1, 1],
			 "components": [{"type": "TestJournal", "enabled": true,
			                 "fields": {"tag": "g", "partner": {"object": "/Canvas/Win", "component": "TestLabel", "index": 1}}}],
			 "children": []}]})");
	EXPECT_EQ(eng::StateDump::Capture(world), expected) << eng::StateDump::Capture(world).dump(1);
}

TEST_F(StateDumpTest, ReferencesShowPathsAssetsAndNullOnceDestroyed)
{
	content.Write("pictures/i.png", MakePng(1, 1));
	content.Write("scenes/s.json", R"({"objects": [
		{"name": "A", "children": [{"name": "B", "components": [{"type": "TestLabel"}]}]},
		{"name": "Hud", "components": [{"type": "TestHud", "fields": {
			"target": {"ref": "A/B"}, "label": {"ref": "A/B"}, "icon": "pictures/i.png",
			"prefab": {"template": "Tile", "ref": "Inner"},
			"onClick": [{"target": {"ref": "A/B"}, "component": "TestLabel", "operation": "SetText", "argument": "x"}]}}]}],
		"templates": [{"name": "Tile", "children": [{"name": "Inner"}]}]})");
	eng::ContentLibrary library(content.Root());
	eng::World world;
	ASSERT_TRUE(library.LoadScene(world, "scenes/s.json")) << ::testing::PrintToString(ErrorTexts(library));
	// Captures afresh on each call. Hud stays object 1 throughout, because only the child B is
	// destroyed and not the root A.
	auto fields = [&] { return eng::StateDump::Capture(world)["objects"][1]["components"][0]["fields"]; };
	eng::Json before = fields();
	EXPECT_EQ(before["target"], "/A/B");
	EXPECT_EQ(before["label"], eng::Json({{"object", "/A/B"}, {"component", "TestLabel"}}));
	EXPECT_EQ(before["icon"], "pictures/i.png");
	EXPECT_EQ(before["prefab"], eng::Json({{"template", "/Tile/Inner"}}));
	EXPECT_EQ(before["onClick"][0]["target"], eng::Json({{"object", "/A/B"}, {"component", "TestLabel"}}));
	EXPECT_EQ(before["other"], nullptr);
	// No step runs before the next capture, so the references have to read null at once.
	world.Destroy(*world.Find("A/B"));
	eng::Json after = fields();
	EXPECT_EQ(after["target"], nullptr);
	EXPECT_EQ(after["label"], nullptr);
	EXPECT_EQ(after["onClick"][0]["target"], nullptr);
}

TEST(StateDumpEuler, RotationsRoundTripThroughContentForm)
{
	// Several sets of Euler angles can describe one rotation, so a new case may come back as other
	// numbers though the rotation is right.
	const glm::vec3 cases[] = {{0, 0, 0}, {30, 45, 60}, {-20, 170, 5}, {0, 90, 0}, {10, 0, -90}};
	for(const glm::vec3 &e : cases)
	{
		eng::ErrorCollector errors;
		glm::quat q;
		eng::FieldTraits<glm::quat>::Load(q, eng::Json::array({e.x, e.y, e.z}), errors, "");
		const glm::vec3 back = eng::StateDump::EulerDegrees(q);
		for(int i = 0; i < 3; ++i)
			EXPECT_NEAR(back[i], e[i], 1e-3) << e.x << " " << e.y << " " << e.z;
	}
}

} // namespace
} // namespace contenttest
