/*
 * Loads scenes and template files through a ContentLibrary from JSON written to a temporary
 * folder, then checks the error list, the World's objects and the journal of lifecycle steps.
 * Broken scenes are table rows, run both by a direct LoadScene and by BuildScene on another thread
 * followed by LoadScene. The single tests cover references, templates, step order and scenes built
 * ahead, which are compared with a plain load of the same files. Journal() and
 * EngineObject::LiveCount() are shared by the whole process, so tests clear the first and measure
 * the second against a starting value.
 */
#include "engine/content/ContentTestTypes.h"

#include "engine/content/ContentLibrary.h"
#include "engine/content/StateDump.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace contenttest {
namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

// One scene that must be refused. The files are written to a fresh content folder, the scene is
// loaded, and the resulting errors are compared with the expected list.
struct BrokenCase {
	// Becomes the last part of the test's name, so it must be unique in the table and hold only
	// characters that GoogleTest accepts in a test name.
	const char *name;
	Files files; // "scenes/s.json" is the scene that is loaded
	// The complete list in the order reported: a missing, additional or reordered error fails the
	// test. The path before the first colon names the file at fault, which need not be the scene
	// itself.
	std::vector<std::string> expected;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it must stay
// in the same namespace as BrokenCase. Without it a failing row would be shown as raw bytes.
void PrintTo(const BrokenCase &c, std::ostream *os)
{
	*os << c.name;
}

// A scene with one object "A" (child "B" with a TestLabel) and a TestHud whose fields are given.
std::string HudScene(const std::string &fields)
{
	// The fields text is spliced in unescaped, so it must be a whole JSON object, braces included.
	// "A/B" carries only a TestHud and "A/L" only a TestLabel, which lets a row aim a label
	// reference at either the wrong or the right kind of object.
	return R"({"objects": [{"name": "A", "components": [{"type": "TestHud", "fields": )" + fields +
		R"(}], "children": [{"name": "B", "components": [{"type": "TestHud"}]}, {"name": "L", "components": [{"type": "TestLabel"}]}]}]})";
}

// The prefix of errors in the fields given to HudScene. It must be defined above brokenCases: both
// are set up at run time in the order they stand, and the table's rows read this string.
const std::string Hud = "scenes/s.json: /objects/0/components/0/fields/";

// Line and column numbers count from 1: in RepeatedKey the first "name" opens at column 15 and the
// second at column 28, so respacing that JSON changes the expected text. Paths count array entries
// from 0. Errors need not follow the order of the text: in WrongObjectKeys "extra" stands last but
// is listed first. A component's own check runs only when its fields were read without error, so
// count -3 beside a bad title yields the title error alone. A fault inside a template file can be
// listed under that file without a second error at the reference, as in BrokenTemplateFile.
const BrokenCase brokenCases[] = {
	{"BadJson", {{"scenes/s.json", "{\n  \"objects\": [\n    {\"name\": \"A\",}\n  ]\n}"}},
		{"scenes/s.json: expected valid JSON; at line 3, column 18: syntax error while parsing object key - "
		 "unexpected '}'; expected string literal"}},
	{"RepeatedKey", {{"scenes/s.json", R"({"objects": [{"name": "A", "name": "B"}]})"}},
		{"scenes/s.json: /objects/0/name: expected each key once in its object; \"name\" is given first at line 1, "
		 "column 15 and again at line 1, column 28"}},
	{"UnknownComponentType",
		{{"scenes/s.json", R"({"objects": [{"name": "A", "components": [{"type": "NoSuchThing"}]}]})"}},
		{"scenes/s.json: /objects/0/components/0/type: expected a registered component type, found \"NoSuchThing\""}},
	{"UnknownField", {{"scenes/s.json", HudScene(R"({"cuont": 3})")}},
		{Hud +
			"cuont: expected a field of TestHud (count, speed, title, flag, kind, tint, target, label, labels, icon, "
			"records, onClick, prefab, other), found \"cuont\""}},
	{"WholeNumberOutOfRange", {{"scenes/s.json", HudScene(R"({"count": 10000000000, "records": [], "labels": []})")}},
		{Hud + "count: expected a whole number from -2147483648 to 2147483647, found 10000000000"}},
	{"ComponentCheckReportsContent",
		{{"scenes/s.json",
			R"({"objects": [{"name": "A", "components": [{"type": "TestLabel"}, {"type": "TestHud", "fields": {"count": -2}}]}],
			   "templates": [{"name": "T", "children": [{"name": "U", "components": [{"type": "TestHud", "fields": {"count": -99}}]}]}]})"}},
		{"scenes/s.json: /objects/0/components/1/fields/count: expected a count from 0 up, found -2",
			"scenes/s.json: /templates/0/children/0/components/0/fields: expected content a TestHud can run with; its "
			"check failed: reference is null"}},
	{"ComponentCheckSkippedWhenItsFieldsFailed", {{"scenes/s.json", HudScene(R"({"count": -3, "title": 4})")}},
		{Hud + "title: expected a string, found a whole number"}},
	{"WrongFieldType", {{"scenes/s.json", HudScene(R"({"count": "three", "kind": "Plum", "tint": [1, 0]})")}},
		{Hud + "count: expected a whole number, found a string",
			Hud + "kind: expected one of enum(Apple|Pear), found \"Plum\"",
			Hud + "tint: expected a colour [r, g, b, a]: an array of 3 to 4 numbers, found 2 entries"}},
	{"WrongObjectKeys",
		{{"scenes/s.json",
			R"({"objects": [{"name": 5, "activ": true, "layer": "Nowhere", "transform": {"position": [1, 2], "spin": 3}}], "extra": 1})"}},
		{"scenes/s.json: /extra: expected a key of a scene file (layers, objects, templates), found \"extra\"",
			"scenes/s.json: /objects/0/activ: expected a key of a scene object (name, active, layer, transform, "
			"components, children), found \"activ\"",
			"scenes/s.json: /objects/0/name: expected a string, found a whole number",
			"scenes/s.json: /objects/0/layer: expected a known layer (Default, TransparentFX, Ignore Raycast, UI, "
			"Item, "
			"Nothing), found \"Nowhere\"",
			"scenes/s.json: /objects/0/transform/position: expected a vec3: an array of 3 numbers, found 2 entries",
			"scenes/s.json: /objects/0/transform/spin: expected a key of a transform (position, rotation, scale), "
			"found "
			"\"spin\""}},
	{"DanglingReference", {{"scenes/s.json", HudScene(R"({"target": {"ref": "A/Missing"}})")}},
		{Hud + "target/ref: expected a path to an object: \"A\" has no child \"Missing\" (its children: B, L)"}},
	{"DanglingRoot", {{"scenes/s.json", HudScene(R"({"target": {"ref": "Canvas/Hud"}})")}},
		{Hud + "target/ref: expected a path from a root object of this file, found no root \"Canvas\" (its roots: A)"}},
	{"ReferenceToTheWrongComponentType", {{"scenes/s.json", HudScene(R"({"label": {"ref": "A/B"}})")}},
		{Hud + "label: expected a reference to an object with a TestLabel component; \"A/B\" has TestHud"}},
	{"ReferenceNamingTheWrongComponentType",
		{{"scenes/s.json", HudScene(R"({"label": {"ref": "A/L", "component": "TestHud"}})")}},
		{Hud +
			"label/component: expected a component type that is a TestLabel (what this field holds), found "
			"\"TestHud\""}},
	{"ReferenceIndexTooHigh", {{"scenes/s.json", HudScene(R"({"label": {"ref": "A/L", "index": 1}})")}},
		{Hud + "label/index: expected an index below 1, the number of TestLabel components on \"A/L\""}},
	{"ComponentOnAnObjectReference",
		{{"scenes/s.json", HudScene(R"({"target": {"ref": "A/L", "component": "TestLabel"}})")}},
		{Hud +
			"target: expected a reference to a scene object, without \"component\" or \"index\" (this field holds "
			"an object)"}},
	{"ReferenceAsAString", {{"scenes/s.json", HudScene(R"({"target": "A/L"})")}},
		{Hud +
			"target: expected a reference: {\"ref\": \"Root/Child\"}, {\"template\": \"Name\"} or {\"template\": "
			"\"folder/file.json\"}, with an optional \"ref\" path inside the template, \"component\" and \"index\", "
			"found a string"}},
	{"MissingAsset", {{"scenes/s.json", HudScene(R"({"icon": "pictures/none.png"})")}},
		{Hud + "icon: expected an existing picture file, found nothing at \"pictures/none.png\""}},
	{"AssetPathLeavingContent", {{"scenes/s.json", HudScene(R"({"icon": "../outside.png"})")}},
		{Hud +
			"icon: expected a content path of a picture: a path that stays inside the content folder, found \"..\" "
			"in \"../outside.png\""}},
	{"AbsoluteAssetPath", {{"scenes/s.json", HudScene(R"({"icon": "/etc/passwd"})")}},
		{Hud +
			"icon: expected a content path of a picture: a path relative to the content folder, found the absolute "
			"path \"/etc/passwd\""}},
	{"BrokenAsset",
		{{"scenes/s.json", HudScene(R"({"records": [{"param": "x", "sound": "sounds/bad.snd"}]})")},
			{"sounds/bad.snd", "broken on purpose"}},
		{"sounds/bad.snd: expected a test sound that is not broken",
			Hud +
				"records/0/sound: expected a loadable test-sound: \"sounds/bad.snd\" is broken (its errors are listed "
				"under it)"}},
	{"DuplicateSiblingsAPathNeeds",
		{{"scenes/s.json",
			R"({"objects": [{"name": "Canvas", "children": [{"name": "Hud"}, {"name": "Hud"}]},
			   {"name": "X", "components": [{"type": "TestHud", "fields": {"target": {"ref": "Canvas/Hud"}}}]}]})"}},
		{"scenes/s.json: /objects/0/children/1/name: expected a name unique among its siblings: \"Hud\" is first "
		 "defined at /objects/0/children/0, and the reference at /objects/1/components/0/fields/target needs the path "
		 "\"Canvas/Hud\" to name one object"}},
	{"MissingTemplateFile", {{"scenes/s.json", HudScene(R"({"prefab": {"template": "levels/none.json"}})")}},
		{Hud + "prefab/template: expected an existing template file, found nothing at \"levels/none.json\""}},
	{"MissingTemplateInTheFile", {{"scenes/s.json", HudScene(R"({"prefab": {"template": "Tile"}})")}},
		{Hud + "prefab/template: expected a template of this file, found no template \"Tile\" (the file has none)"}},
	{"BrokenTemplateFile",
		{{"scenes/s.json", HudScene(R"({"prefab": {"template": "levels/l.json", "ref": "Role"}})")},
			{"levels/l.json",
				R"({"name": "Level", "children": [{"name": "Role", "components": [{"type": "Nope"}]}]})"}},
		{"levels/l.json: /children/0/components/0/type: expected a registered component type, found \"Nope\""}},
	{"EventWithUnknownOperation",
		{{"scenes/s.json",
			HudScene(
				R"({"onClick": [{"target": {"ref": "A/L"}, "component": "TestLabel", "operation": "Explode"}]})")}},
		{Hud + "onClick/0/operation: expected an operation of TestLabel (SetText), found \"Explode\""}},
	{"EventWithDanglingTarget",
		{{"scenes/s.json",
			HudScene(
				R"({"onClick": [{"target": {"ref": "A/Gone"}, "component": "TestLabel", "operation": "SetText", "argument": "x"}]})")}},
		{Hud + "onClick/0/target/ref: expected a path to an object: \"A\" has no child \"Gone\" (its children: B, L)"}},
	{"BadLayers", {{"scenes/s.json", R"({"layers": {"Board": 40, "Tiles": 8, "UI": 6}, "objects": []})"}},
		{"scenes/s.json: /layers/Board: expected a layer index, a whole number from 0 to 31, found 40",
			"scenes/s.json: /layers/Tiles: expected a free layer index: 8 is the layer \"Item\"",
			"scenes/s.json: /layers/UI: expected the index the layer \"UI\" already has, 5"}},
	{"TemplateFileGivenAScene", {{"scenes/s.json", HudScene(R"({"prefab": {"template": "scenes/s.json"}})")}},
		{Hud + "prefab/template: expected a template file, found the scene file \"scenes/s.json\""}},
};

// GoogleTest makes a new fixture for each row and test, so the files of one row can't be seen by
// another.
class BrokenScene : public ::testing::TestWithParam<BrokenCase> {
protected:
	// The component types must be registered before a load, or names such as TestHud would be
	// reported as unknown types. This runs before each test in the process, so registering must
	// tolerate being repeated.
	void SetUp() override { RegisterContentTestTypes(); }
	// Lives in the fixture and so outlasts the library in the test body that reads from its root.
	TempContent content;
};

// The direct path: one LoadScene call must report the whole expected list and leave the world as
// it was.
TEST_P(BrokenScene, IsRefusedWithEveryErrorNamed)
{
	for(const auto &[path, text] : GetParam().files)
		content.Write(path, text);
	eng::ContentLibrary library(content.Root());
	eng::World world;
	// Taken once the library and the world exist, so that the later comparison counts only what
	// the load itself creates and leaves behind.
	const size_t live = eng::EngineObject::LiveCount();
	// The scene path is fixed, which is why the rows have to supply "scenes/s.json"; their other
	// files are reached only through it.
	EXPECT_FALSE(library.LoadScene(world, "scenes/s.json"));
	EXPECT_EQ(ErrorTexts(library), GetParam().expected);
	// Nothing of the broken scene stays in the world.
	EXPECT_TRUE(world.Roots().empty());
	EXPECT_TRUE(world.Templates().empty());
	// Objects taken out of the world can still be counted until they are freed, so this has to
	// come before the live count is compared.
	world.FreeDestroyed();
	EXPECT_EQ(eng::EngineObject::LiveCount(), live);
}

// Takes the same rows through the two-step path, where the errors arise in one call and are
// checked after another. The expected list is shared with the direct test, so the two paths can't
// drift apart in wording or order.
TEST_P(BrokenScene, IsRefusedAlikeWhenBuiltAheadOnAThreadOfItsOwn)
{
	// As the window's start does: the scene built on a thread while the program's thread does something else,
	// then loaded.
	for(const auto &[path, text] : GetParam().files)
		content.Write(path, text);
	eng::ContentLibrary library(content.Root());
	eng::World world;
	const size_t live = eng::EngineObject::LiveCount();
	std::thread builder([&] { library.BuildScene(world, "scenes/s.json"); });
	// The lambda holds the library and the world by reference. Joining here means that the thread
	// is done with both before this one touches them again.
	builder.join();
	// A failed build still counts as built: BuildScene's outcome is not looked at here, and the
	// refusal comes from the LoadScene below.
	EXPECT_TRUE(library.HasBuiltScene());
	EXPECT_FALSE(library.LoadScene(world, "scenes/s.json"));
	// The load uses up the held build even when it refuses the scene, so nothing stale waits for
	// the next load.
	EXPECT_FALSE(library.HasBuiltScene());
	EXPECT_EQ(ErrorTexts(library), GetParam().expected);
	EXPECT_TRUE(world.Roots().empty());
	EXPECT_TRUE(world.Templates().empty());
	world.FreeDestroyed();
	EXPECT_EQ(eng::EngineObject::LiveCount(), live);
}

// The lambda turns each row's name into the test's suffix, as in
// Content/BrokenScene.IsRefusedWithEveryErrorNamed/BadJson. Without it the rows would be numbered,
// and inserting one would rename those after it.
INSTANTIATE_TEST_SUITE_P(Content, BrokenScene, ::testing::ValuesIn(brokenCases),
	[](const ::testing::TestParamInfo<BrokenCase> &info) { return std::string(info.param.name); });

// Fixture for the tests that write their own files, with the journal emptied as well as the types
// registered.
class SceneLoaderTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		RegisterContentTestTypes();
		// The journal outlives a single test, so entries from an earlier one would otherwise show
		// up in the comparisons.
		Journal().clear();
	}
	TempContent content;
};

// One load must go on past its first error and collect the rest, across several components and
// objects.
TEST_F(SceneLoaderTest, EveryErrorOfAFileIsListedInOrder)
{
	content.Write("scenes/s.json", R"({"objects": [
		{"name": "A", "components": [{"type": "TestHud", "fields": {"count": 1.5, "title": 7, "target": {"ref": "Nope"}}},
		                             {"type": "Missing"}, {"type": "TestLabel", "fields": {"text": "ok"}, "enabled": 1}]},
		{"name": "B", "children": [{"name": "C", "layer": 3}]}]})");
	eng::ContentLibrary library(content.Root());
	eng::World world;
	EXPECT_FALSE(library.LoadScene(world, "scenes/s.json"));
	// The dangling "Nope" sits in the first component but is reported last, after the layer error
	// in the second root. References are resolved once the objects have been read, which is also
	// why the message can name both roots, A and B. Note that 1.5 is called "a number" while 7 is
	// "a whole number".
	const std::vector<std::string> expected = {
		"scenes/s.json: /objects/0/components/0/fields/count: expected a whole number, found a number",
		"scenes/s.json: /objects/0/components/0/fields/title: expected a string, found a whole number",
		"scenes/s.json: /objects/0/components/1/type: expected a registered component type, found \"Missing\"",
		"scenes/s.json: /objects/0/components/2/enabled: expected a boolean (true or false), found a whole number",
		"scenes/s.json: /objects/1/children/0/layer: expected a layer name (a string), found a whole number",
		"scenes/s.json: /objects/0/components/0/fields/target/ref: expected a path from a root object of this file, "
		"found no root \"Nope\" (its roots: A, B)",
	};
	EXPECT_EQ(ErrorTexts(library), expected);
}

// The scene reaches a valid template file and has a valid template of its own, yet a single bad
// field must undo all of it.
TEST_F(SceneLoaderTest, BrokenSceneRunsNoStepAndLeavesNoTemplateFileBehind)
{
	content.Write("levels/l.json",
		R"({"name": "Level", "components": [{"type": "TestJournal", "fields": {"tag": "level"}}]})");
	// Only "count": "x" is wrong. Everything else would load, so whatever is left over afterwards
	// comes from parts that were already built when the scene was refused.
	content.Write("scenes/s.json", R"({"objects": [
		{"name": "Root", "components": [{"type": "TestJournal", "fields": {"tag": "root"}},
		                                {"type": "TestHud", "fields": {"prefab": {"template": "levels/l.json"}, "count": "x"}}],
		 "children": [{"name": "Child", "components": [{"type": "TestJournal", "fields": {"tag": "child"}}]}]}],
		"templates": [{"name": "Tile", "components": [{"type": "TestLabel"}]}]})");
	eng::ContentLibrary library(content.Root());
	eng::World world;
	const size_t live = eng::EngineObject::LiveCount();
	EXPECT_FALSE(library.LoadScene(world, "scenes/s.json"));
	// Exactly one error shows that the template file and "Tile" were accepted, so the checks below
	// really test the undoing of good content.
	EXPECT_EQ(library.Errors().size(), 1u);
	EXPECT_TRUE(Journal().empty()) << "no OnLoaded or OnCreate may run for a refused scene";
	EXPECT_TRUE(world.Roots().empty());
	EXPECT_TRUE(world.Templates().empty());
	// A whole frame gives any leftover object the chance to run its steps, and its end frees what
	// was destroyed, which the live count below relies on.
	world.Step(1 / 60.f);
	EXPECT_EQ(eng::EngineObject::LiveCount(), live);
	// The template file was not kept: loading it now builds it afresh.
	EXPECT_NE(library.LoadTemplate(world, "levels/l.json"), nullptr);
	// Just the level loaded on its own: neither "Tile" nor an earlier copy of the level is in the
	// list.
	EXPECT_EQ(world.Templates().size(), 1u);
}

// Reads many kinds of field in one scene, then clones its template to see which references move
// with the clone.
TEST_F(SceneLoaderTest, GoodSceneResolvesReferencesAndTemplateClonesAreRemapped)
{
	// The 4 by 2 size comes back below as the icon's rect (0, 0, 4, 2).
	content.Write("pictures/icon.png", MakePng(4, 2));
	content.Write("sounds/ok.snd", "beep");
	// A plain "ref" starts with a root's name, with or without a leading slash, while a "ref"
	// beside "template" starts below the template's root, so "Outline" and not "Tile/Outline". The
	// records refer to "Board", which is defined further down, so the order of objects in the file
	// doesn't limit what can be referred to.
	content.Write("scenes/s.json", R"({
		"layers": {"Board": 9},
		"objects": [
			{"name": "Canvas", "layer": "UI", "transform": {"position": [1, 2, 3], "scale": [2, 2, 2]},
			 "components": [{"type": "TestHud", "fields": {
				"count": 3, "speed": 0.5, "title": "hi", "flag": true, "kind": "Pear", "tint": "#ff000080",
				"target": {"ref": "Canvas/Hud/WinText"},
				"label": {"ref": "/Canvas/Hud/WinText", "component": "TestFancyLabel"},
				"labels": [{"ref": "Canvas/Hud/Many", "index": 1}, {"ref": "Canvas/Hud/WinText"}],
				"icon": "pictures/icon.png",
				"records": [{"param": "Win", "prop": {"ref": "Board"}, "sound": "sounds/ok.snd"}],
				"onClick": [{"target": {"ref": "Canvas/Hud/Many"}, "component": "TestLabel", "operation": "SetText", "argument": "clicked"}],
				"prefab": {"template": "Tile"}}}],
			 "children": [{"name": "Hud", "children": [
				{"name": "WinText", "components": [{"type": "TestFancyLabel", "fields": {"text": "win", "glow": 2}}]},
				{"name": "Many", "components": [{"type": "TestLabel", "fields": {"text": "first"}},
				                                {"type": "TestLabel", "fields": {"text": "second"}}]}]}]},
			{"name": "Board", "layer": "Board", "active": false}],
		"templates": [
			{"name": "Tile", "components": [{"type": "TestHud", "fields": {
				"target": {"template": "Tile", "ref": "Outline"},
				"label": {"template": "Tile", "ref": "Outline"},
				"other": {"ref": "Canvas", "component": "TestHud"}}}],
			 "children": [{"name": "Outline", "components": [{"type": "TestLabel", "fields": {"text": "outline"}}]}]}]})");
	eng::ContentLibrary library(content.Root());
	eng::World world;
	// Has to stop the test on failure, since the lines below index into the roots. The printed
	// errors tell why a load was refused.
	ASSERT_TRUE(library.LoadScene(world, "scenes/s.json")) << ::testing::PrintToString(ErrorTexts(library));

	ASSERT_EQ(world.Roots().size(), 2u);
	eng::SceneObject &canvas = *world.Roots()[0];
	EXPECT_EQ(world.LayerName(canvas.Layer()), "UI");
	EXPECT_EQ(canvas.LocalPosition(), glm::vec3(1, 2, 3));
	EXPECT_EQ(canvas.LocalScale(), glm::vec3(2, 2, 2));
	EXPECT_TRUE(canvas.ActiveSelf());
	eng::SceneObject &board = *world.Roots()[1];
	EXPECT_FALSE(board.ActiveSelf());
	EXPECT_EQ(board.Layer(), 9);
	// The name and the index must agree from both sides: the file defines "Board" as 9, and the
	// object that names the layer holds 9.
	EXPECT_EQ(world.LayerIndex("Board"), 9);

	auto *hud = canvas.GetComponent<TestHud>();
	ASSERT_NE(hud, nullptr);
	eng::SceneObject *win = canvas.FindPath("Hud/WinText");
	eng::SceneObject *many = canvas.FindPath("Hud/Many");
	// Both are dereferenced further down, so a missing object must end the test here.
	ASSERT_TRUE(win && many);
	EXPECT_EQ(hud->count, 3);
	EXPECT_EQ(hud->speed, 0.5f);
	EXPECT_EQ(hud->title, "hi");
	EXPECT_TRUE(hud->flag);
	EXPECT_EQ(hud->kind, TestKind::Pear);
	// The last two hex digits of "#ff000080" are the alpha: 0x80 is 128, and 128 / 255 is about
	// 0.502. The comparison allows for float rounding.
	EXPECT_NEAR(hud->tint.a, 128 / 255.f, 1e-6);
	EXPECT_EQ(hud->target.Get(), win);
	// The field holds a TestLabel, and the reference names TestFancyLabel. That is accepted
	// because the named type only has to be a kind of TestLabel.
	EXPECT_EQ(hud->label.Get(), win->GetComponent<TestFancyLabel>());
	ASSERT_EQ(hud->labels.size(), 2u);
	// Index counts from 0 among the matching components of the object, so index 1 on "Many" is its
	// second label.
	EXPECT_EQ(hud->labels[0]->text, "second");
	// This reference names no component, so the type of the field decides, and the TestFancyLabel
	// on "WinText" satisfies it.
	EXPECT_EQ(hud->labels[1].Get(), win->GetComponent<TestLabel>());
	ASSERT_TRUE(hud->icon);
	EXPECT_EQ(hud->icon->Path(), "pictures/icon.png");
	EXPECT_EQ(hud->icon->rect, glm::vec4(0, 0, 4, 2));
	ASSERT_EQ(hud->records.size(), 1u);
	EXPECT_EQ(hud->records[0].prop.Get(), &board);
	ASSERT_TRUE(hud->records[0].sound);
	EXPECT_EQ(hud->records[0].sound->text, "beep");
	// The event in the file gives no index for its target although "Many" has two labels. The call
	// must reach the first one, whose text changes from "first" to "clicked".
	hud->onClick.Invoke();
	EXPECT_EQ(many->GetComponents<TestLabel>()[0]->text, "clicked");

	ASSERT_EQ(world.Templates().size(), 1u);
	eng::SceneObject *tile = hud->prefab.Get();
	ASSERT_NE(tile, nullptr);
	EXPECT_TRUE(tile->IsTemplate());
	// The field points at the template held by the world itself, not at a copy made for the
	// reference.
	EXPECT_EQ(tile, world.Templates()[0]);
	eng::SceneObject &clone = world.Instantiate(*tile);
	auto *cloneHud = clone.GetComponent<TestHud>();
	ASSERT_NE(cloneHud, nullptr);
	// The template's target was its own "Outline". In the clone it must be the clone's child, or
	// changing one clone would reach into the template and so into later clones.
	EXPECT_EQ(cloneHud->target.Get(), clone.FindChild("Outline"));
	EXPECT_EQ(cloneHud->label->text, "outline");
	EXPECT_EQ(cloneHud->label.Get(), clone.FindChild("Outline")->GetComponent<TestLabel>());
	EXPECT_EQ(cloneHud->other.Get(), hud) << "a reference out of the template stays on the scene object";
}

// Two scenes are loaded into one world by one library, and both reach the same level file by
// different routes.
TEST_F(SceneLoaderTest, TemplateFileIsLoadedOnceAndItsInnerReferencesResolve)
{
	// Inside a template file a plain "ref" starts with the name of that file's root, here
	// "Level0". The level also pulls in a second template file, which no scene mentions.
	content.Write("levels/level0.json", R"({"name": "Level0", "components": [{"type": "TestHud", "fields": {
		"target": {"ref": "Level0/Role"}, "prefab": {"template": "effects/win.json"}}}],
		"children": [{"name": "Role", "components": [{"type": "TestLabel", "fields": {"text": "role"}}]}]})");
	content.Write("effects/win.json", R"({"name": "WinEffect", "active": false})");
	// Three fields refer to one file: its root object, a label on its child, and a component on
	// its root. All three must end up in the same loaded template.
	content.Write("scenes/a.json", R"({"objects": [{"name": "Game", "components": [{"type": "TestHud", "fields": {
		"prefab": {"template": "levels/level0.json"},
		"label": {"template": "levels/level0.json", "ref": "Role"},
		"other": {"template": "levels/level0.json", "component": "TestHud"}}}]}]})");
	content.Write("scenes/b.json", R"({"objects": [{"name": "Second", "components": [{"type": "TestHud", "fields": {
		"prefab": {"template": "levels/level0.json", "ref": "Role"}}}]}]})");
	eng::ContentLibrary library(content.Root());
	eng::World world;
	ASSERT_TRUE(library.LoadScene(world, "scenes/a.json")) << ::testing::PrintToString(ErrorTexts(library));
	auto *hud = world.Roots()[0]->GetComponent<TestHud>();
	eng::SceneObject *level = hud->prefab.Get();
	ASSERT_NE(level, nullptr);
	EXPECT_TRUE(level->IsTemplate());
	EXPECT_EQ(level->Name(), "Level0");
	EXPECT_EQ(hud->label->text, "role");
	auto *levelHud = hud->other.Get();
	ASSERT_NE(levelHud, nullptr);
	EXPECT_EQ(levelHud->target.Get(), level->FindChild("Role"));
	ASSERT_TRUE(levelHud->prefab);
	// The "active": false from the file is kept on the template.
	EXPECT_FALSE(levelHud->prefab->ActiveSelf());
	// Two files give two templates, the level and the effect it refers to, however many references
	// lead to them.
	EXPECT_EQ(world.Templates().size(), 2u);

	// A second scene reaches the same template, not a new copy; paths inside it still resolve.
	ASSERT_TRUE(library.LoadScene(world, "scenes/b.json")) << ::testing::PrintToString(ErrorTexts(library));
	EXPECT_EQ(world.Templates().size(), 2u);
	// Loading a scene adds to the world, so the first scene's root stays at 0 and "Second" is at
	// 1. The prefab field can also hold an object inside a template, here "Role", and not just its
	// root.
	EXPECT_EQ(world.Roots()[1]->GetComponent<TestHud>()->prefab.Get(), level->FindChild("Role"));
	EXPECT_EQ(library.LoadTemplate(world, "levels/level0.json"), level);

	// Clones of the level remap its inner reference.
	eng::SceneObject &copy = world.Instantiate(*level);
	EXPECT_EQ(copy.GetComponent<TestHud>()->target.Get(), copy.FindChild("Role"));
}

// Pins the order of the lifecycle steps across a parent, its child and an inactive root.
TEST_F(SceneLoaderTest, OnLoadedRunsWithReferencesSetThenCreationParentsFirst)
{
	content.Write("scenes/s.json", R"({"objects": [
		{"name": "Root", "components": [{"type": "TestJournal", "fields": {"tag": "root", "partner": {"ref": "Root/Child"}}}],
		 "children": [{"name": "Child", "components": [{"type": "TestJournal", "fields": {"tag": "child"}},
		                                                {"type": "TestLabel", "fields": {"text": "buddy"}}]}]},
		{"name": "Sleeper", "active": false, "components": [{"type": "TestJournal", "fields": {"tag": "sleeper"}}]}]})");
	eng::ContentLibrary library(content.Root());
	eng::World world;
	ASSERT_TRUE(library.LoadScene(world, "scenes/s.json")) << ::testing::PrintToString(ErrorTexts(library));
	// The entries starting with "loaded" come first for the whole scene, and only then do those
	// starting with "create", parent before child. "buddy" is the text of the label on Root's
	// partner object, so both the reference and the child's fields were set before Root's step
	// ran; a journal without a partner writes "none". Sleeper is inactive, so it is loaded but not
	// created.
	const std::vector<std::string> expected = {"loaded:root:buddy", "loaded:child:none", "loaded:sleeper:none",
		"create:root", "create:child"};
	EXPECT_EQ(Journal(), expected);
}

// A scene reaching a template file, a picture, layers, references and an inactive root, each step journaled.
void WriteJournaledScene(TempContent &content)
{
	content.Write("pictures/icon.png", MakePng(4, 2));
	content.Write("levels/l.json",
		R"({"name": "Level", "components": [{"type": "TestJournal", "fields": {"tag": "level"}}],
		"children": [{"name": "Role", "components": [{"type": "TestLabel", "fields": {"text": "role"}}]}]})");
	// Sleeper is inactive in the file while Root is not, so a build that holds the roots back must
	// remember each one's own setting. The "Board" layer and the level file show whether layers
	// and templates are handled at the right stage.
	content.Write("scenes/s.json", R"({"layers": {"Board": 9}, "objects": [
		{"name": "Root", "layer": "Board", "components": [{"type": "TestJournal", "fields": {"tag": "root", "partner": {"ref": "Root/Child"}}},
		                                                 {"type": "TestHud", "fields": {"count": 2, "icon": "pictures/icon.png",
		                                                  "prefab": {"template": "levels/l.json"}, "label": {"template": "levels/l.json", "ref": "Role"}}}],
		 "children": [{"name": "Child", "components": [{"type": "TestJournal", "fields": {"tag": "child"}},
		                                                {"type": "TestLabel", "fields": {"text": "buddy"}}]}]},
		{"name": "Sleeper", "active": false, "components": [{"type": "TestJournal", "fields": {"tag": "sleeper"}}]}]})");
}

// What a load left behind, copied out so that it can be compared after its library and world are
// gone.
struct Loaded {
	bool ok = false;
	std::vector<std::string> journal, errors;
	std::string state;
	// Minus one is what World::LayerIndex gives for a layer that isn't defined.
	int boardLayer = -1;
	size_t templates = 0;
};

// Makes the yardstick for the tests of scenes built ahead: the same files loaded in a single call,
// with a library and a world of their own.
Loaded LoadInOneGo(const TempContent &content, const std::string &path)
{
	// The journal is shared, so this load leaves its entries there. Callers have to clear it again
	// before the load they want to compare.
	Journal().clear();
	eng::ContentLibrary library(content.Root());
	eng::World world;
	Loaded l;
	l.ok = library.LoadScene(world, path);
	l.journal = Journal();
	l.errors = ErrorTexts(library);
	// The dumps are compared as text between different worlds, so they match only as long as a
	// dump depends on the content and not on which world holds it.
	l.state = eng::StateDump::Capture(world).dump();
	l.boardLayer = world.LayerIndex("Board");
	l.templates = world.Templates().size();
	return l;
}

// Splits the load in two and checks both halves: after the build nothing may have taken effect,
// and after the load the result must equal that of the single call.
TEST_F(SceneLoaderTest, ASceneBuiltAheadRunsNothingUntilItIsLoadedThenLoadsAsItDoesInOneGo)
{
	WriteJournaledScene(content);
	const Loaded once = LoadInOneGo(content, "scenes/s.json");
	ASSERT_TRUE(once.ok) << ::testing::PrintToString(once.errors);
	// Makes sure that the yardstick really defined the layer, since the test goes on to tell "not
	// yet defined" from 9.
	ASSERT_EQ(once.boardLayer, 9);

	Journal().clear();
	eng::ContentLibrary library(content.Root());
	eng::World world;
	// The build is given the path in an untidy spelling and the load below in a tidy one. They
	// must be recognised as the same scene, or the build would be thrown away and the work done
	// twice.
	std::thread builder([&] { library.BuildScene(world, "./scenes//s.json"); });
	builder.join();
	// Built and held back: no OnLoaded or creation step ran, no layer is defined, no root is active.
	EXPECT_TRUE(Journal().empty());
	EXPECT_EQ(world.LayerIndex("Board"), -1);
	ASSERT_EQ(world.Roots().size(), 2u);
	for(const eng::SceneObject *root : world.Roots())
		EXPECT_FALSE(root->ActiveSelf());
	// Unlike the layers, the template file is already in the world at this stage.
	EXPECT_EQ(world.Templates().size(), once.templates);
	// A second build waits for the first one's load and changes nothing.
	library.BuildScene(world, "scenes/s.json");
	EXPECT_EQ(world.Roots().size(), 2u);
	// Remembered so that the end of the test can tell finished objects from rebuilt ones, which
	// would look alike in the state dump.
	const eng::ObjectId root = world.Roots()[0]->Id();

	ASSERT_TRUE(library.LoadScene(world, "scenes/s.json")) << ::testing::PrintToString(ErrorTexts(library));
	EXPECT_FALSE(library.HasBuiltScene());
	EXPECT_EQ(Journal(), once.journal);
	EXPECT_EQ(ErrorTexts(library), once.errors);
	EXPECT_EQ(world.LayerIndex("Board"), 9);
	EXPECT_EQ(eng::StateDump::Capture(world).dump(), once.state);
	// Each root gets the state its file asks for: Root is switched on by the load, while Sleeper
	// stays off. Activating both would also add a creation step to the journal.
	EXPECT_TRUE(world.Roots()[0]->ActiveSelf());
	EXPECT_FALSE(world.Roots()[1]->ActiveSelf());
	// The objects built ahead are the scene's: the load finished them rather than building it again.
	ASSERT_EQ(world.Roots().size(), 2u);
	EXPECT_EQ(world.Roots()[0]->Id(), root);
}

// A build for one scene must leave no trace when a different scene is loaded next, whatever state
// the build was in.
TEST_F(SceneLoaderTest, AnotherSceneLoadedAfterABuildLoadsAsItDoesAlone)
{
	WriteJournaledScene(content);
	const Loaded alone = LoadInOneGo(content, "scenes/s.json");
	ASSERT_TRUE(alone.ok);
	struct Case {
		const char *name;
		std::string built; // the scene built ahead, "scenes/other.json"
	};
	// The first case brings a layer and a template of its own, the second fails to build, and the
	// third fails too but reaches the level file that the loaded scene also needs. Dropping that
	// last build must not take the level away from the scene or leave it with two copies.
	const Case cases[] = {
		{"a good scene",
			R"({"layers": {"Other": 12}, "objects": [{"name": "Other", "components": [{"type": "TestJournal", "fields": {"tag": "other"}}]}],
			"templates": [{"name": "T", "components": [{"type": "TestLabel"}]}]})"},
		{"a broken scene", R"({"objects": [{"name": "Other", "components": [{"type": "Nope"}]}]})"},
		{"a scene reaching the same template file", R"({"objects": [{"name": "Other", "components": [
			{"type": "TestHud", "fields": {"prefab": {"template": "levels/l.json"}, "count": "x"}}]}]})"},
	};
	for(const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		// Overwrites the file of the previous case. The library is made anew in each round, so it
		// holds nothing read from the older text.
		content.Write("scenes/other.json", c.built);
		Journal().clear();
		eng::ContentLibrary library(content.Root());
		eng::World world;
		// Counted before the build, so that objects left over from the discarded scene would show
		// up in the difference below.
		const size_t live = eng::EngineObject::LiveCount();
		library.BuildScene(world, "scenes/other.json");
		ASSERT_TRUE(library.LoadScene(world, "scenes/s.json")) << ::testing::PrintToString(ErrorTexts(library));
		EXPECT_EQ(Journal(), alone.journal);
		// The errors of a discarded broken build must not be carried into the list of the scene
		// that is loaded.
		EXPECT_EQ(ErrorTexts(library), alone.errors);
		// Layer 12 of the first case was only waiting in the build, so discarding the build means
		// that it is not defined at all.
		EXPECT_EQ(world.LayerIndex("Other"), -1);
		EXPECT_EQ(world.LayerIndex("Board"), 9);
		EXPECT_EQ(world.Templates().size(), alone.templates);
		EXPECT_EQ(eng::StateDump::Capture(world).dump(), alone.state);
		// What was built for the other scene is freed with the frame's end.
		world.Step(1 / 60.f);
		// What the world holds after the discarded build and the real load, taken before the
		// second world below adds its own objects.
		const size_t left = eng::EngineObject::LiveCount() - live;
		eng::World fresh;
		eng::ContentLibrary freshLibrary(content.Root());
		// The first world is still alive here, so the fresh load is measured as a difference too.
		// Its starting point is taken with library and world in place, just as the first one was,
		// which makes the two numbers comparable.
		const size_t before = eng::EngineObject::LiveCount();
		ASSERT_TRUE(freshLibrary.LoadScene(fresh, "scenes/s.json"));
		fresh.Step(1 / 60.f);
		// An equal growth shows that the discarded build left no live objects, without fixing how
		// many the scene itself needs.
		EXPECT_EQ(left, eng::EngineObject::LiveCount() - before);
	}
}

// A build belongs to the world it was made for. Matching the path alone is not enough, because its
// objects already sit in that world.
TEST_F(SceneLoaderTest, TheSameSceneLoadedIntoAnotherWorldThanItWasBuiltForLoadsThereAsItDoesAlone)
{
	WriteJournaledScene(content);
	const Loaded alone = LoadInOneGo(content, "scenes/s.json");
	ASSERT_TRUE(alone.ok);
	Journal().clear();
	eng::ContentLibrary library(content.Root());
	eng::World builtFor, other;
	library.BuildScene(builtFor, "scenes/s.json");
	// Shows that the build did put objects into this world, so finding it empty at the end means
	// something.
	ASSERT_FALSE(builtFor.Roots().empty());
	ASSERT_TRUE(library.LoadScene(other, "scenes/s.json")) << ::testing::PrintToString(ErrorTexts(library));
	EXPECT_EQ(Journal(), alone.journal);
	EXPECT_EQ(ErrorTexts(library), alone.errors);
	EXPECT_EQ(eng::StateDump::Capture(other).dump(), alone.state);
	// The world it was built for is left with nothing of it once its frame ends.
	builtFor.Step(1 / 60.f);
	// The roots are checked after the step, since the discarded objects are only required to be
	// gone by the end of that frame.
	EXPECT_TRUE(builtFor.Roots().empty());
	EXPECT_EQ(builtFor.LayerIndex("Board"), -1);
}

// The counterpart of the DuplicateSiblingsAPathNeeds row: equal names are an error only when a
// reference has to pick one of them.
TEST_F(SceneLoaderTest, DuplicateSiblingNamesNoPathNeedsAreAllowed)
{
	content.Write("scenes/s.json", R"({"objects": [{"name": "Tile"}, {"name": "Tile"}]})");
	eng::ContentLibrary library(content.Root());
	eng::World world;
	EXPECT_TRUE(library.LoadScene(world, "scenes/s.json")) << ::testing::PrintToString(ErrorTexts(library));
	EXPECT_EQ(world.Roots().size(), 2u);
}

// Each file's template refers to the other's, so neither can be finished first. A template has to
// be findable before its references are resolved, or the loading would go round without end.
TEST_F(SceneLoaderTest, TemplateFilesMayReferToEachOtherInACycle)
{
	content.Write("levels/a.json",
		R"({"name": "A", "components": [{"type": "TestHud", "fields": {"prefab": {"template": "levels/b.json"}}}]})");
	content.Write("levels/b.json",
		R"({"name": "B", "components": [{"type": "TestHud", "fields": {"prefab": {"template": "levels/a.json"}}}]})");
	eng::ContentLibrary library(content.Root());
	eng::World world;
	eng::SceneObject *a = library.LoadTemplate(world, "levels/a.json");
	ASSERT_NE(a, nullptr) << ::testing::PrintToString(ErrorTexts(library));
	eng::SceneObject *b = a->GetComponent<TestHud>()->prefab.Get();
	ASSERT_NE(b, nullptr);
	// Following the references from a to b and on must lead back to the very same object, not to a
	// second copy of a.
	EXPECT_EQ(b->GetComponent<TestHud>()->prefab.Get(), a);
	EXPECT_EQ(world.Templates().size(), 2u);
}

} // namespace
} // namespace contenttest
