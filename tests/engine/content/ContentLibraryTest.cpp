/*
 * Checks how a content library turns content paths into files and assets, and what it reports when
 * it refuses one. A test writes a small content folder to disk, builds one or two libraries over
 * it and compares results and error texts word for word, order included. Single loads cover path
 * rules, caching and broken files, CheckAll walks whole folders, and the prefetch tests hold a
 * library whose workers read ahead against the files or against a library without a prefetch.
 * Errors pile up in a library across loads until they are cleared, so the order of the loads
 * decides the expected lists.
 */
#include "engine/content/ContentTestTypes.h"

#include "engine/content/ContentLibrary.h"
#include "engine/content/PictureLoader.h"
#include "engine/content/RegisterRender.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/Picture.h"
#include "engine/render/Texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace contenttest {
namespace {

namespace fs = std::filesystem;

class ContentLibraryTest : public ::testing::Test {
protected:
	// Runs before each test, so in one process the same types and loaders are registered many
	// times over.
	void SetUp() override { RegisterContentTestTypes(); }
	// Built anew with each fixture object, so tests share no files. It outlives the libraries,
	// which are locals of the test bodies.
	TempContent content;
};

// One row of the path table; `why` is compared as a prefix and is not looked at for accepted
// paths.
struct PathCase {
	const char *path;
	bool accepted;
	const char *why; // the start of the reason when refused
};

TEST_F(ContentLibraryTest, PathsThatLeaveTheContentFolderAreRefused)
{
	content.Write("pictures/a.png", MakePng(1, 1));
	// The outside folder is a sibling of the content folder within the same temporary base, so the
	// cleanup of the fixture removes it too.
	fs::create_directories(content.Root() / "../outside");
	{
		std::ofstream secret(content.Root() / "../outside/secret.png");
		secret << "x";
	}
	// A link's target is relative to the folder that holds the link: from pictures/ it takes two
	// steps up to reach outside/, while the folder link below, which sits in the root, takes one.
	fs::create_symlink("../../outside/secret.png", content.Root() / "pictures/link-out.png");
	fs::create_directory_symlink("../outside", content.Root() / "out");
	fs::create_symlink("a.png", content.Root() / "pictures/link-in.png");
	// The accepted rows are three spellings of one file. "pictures/../pictures/a.png" would end
	// inside the folder and is still refused, so ".." is turned down wherever it leads.
	const PathCase cases[] = {
		{"pictures/a.png", true, ""},
		{"./pictures//a.png", true, ""},
		{"pictures/link-in.png", true, ""},
		{"../x.png", false, "a path that stays inside the content folder, found \"..\""},
		{"pictures/../../x.png", false, "a path that stays inside the content folder, found \"..\""},
		{"pictures/../pictures/a.png", false, "a path that stays inside the content folder, found \"..\""},
		{"/etc/passwd", false, "a path relative to the content folder, found the absolute path"},
		{"pictures\\a.png", false, "a path with \"/\" separators"},
		{"", false, "an empty path"},
		{"pictures/link-out.png", false,
			"a path that stays inside the content folder, found \"pictures/link-out.png\", which a symbolic link leads "
			"outside it"},
		{"out/secret.png", false,
			"a path that stays inside the content folder, found \"out/secret.png\", which a symbolic link"},
	};
	eng::ContentLibrary library(content.Root());
	for(const PathCase &c : cases)
	{
		std::string why;
		// An empty path means refusal, and the reason then comes back through `why`.
		const fs::path resolved = library.Resolve(c.path, &why);
		EXPECT_EQ(!resolved.empty(), c.accepted) << c.path << ": " << why;
		// canonical follows links, so link-in.png has to resolve to the a.png it points to and not
		// to its own name.
		if(c.accepted)
			EXPECT_EQ(resolved, fs::canonical(content.Root() / "pictures/a.png")) << c.path;
		else
			EXPECT_EQ(why.rfind(c.why, 0), 0u) << c.path << ": " << why;
	}
	// Loading through a refused path records the error against the referring file and loads nothing.
	EXPECT_EQ(library.Load("picture", "out/secret.png", "scenes/s.json", "/objects/0"), nullptr);
	// A count of one also shows that the refused Resolve calls in the loop recorded nothing; they
	// only filled `why`. It is an ASSERT because the next lines index the list.
	ASSERT_EQ(library.Errors().size(), 1u);
	EXPECT_EQ(library.Errors()[0].file, "scenes/s.json");
	EXPECT_EQ(library.Errors()[0].pointer, "/objects/0");
}

TEST_F(ContentLibraryTest, AssetsAreCachedByKindAndPath)
{
	content.Write("pictures/a.png", MakePng(3, 5));
	eng::ContentLibrary library(content.Root());
	auto first = library.Load<eng::Picture>("pictures/a.png");
	// A different spelling of the same path. The comparison below is between shared pointers, so a
	// second, equal picture would fail it.
	auto again = library.Load<eng::Picture>("./pictures/a.png");
	ASSERT_TRUE(first);
	EXPECT_EQ(first, again);
	// The same path under another kind is a separate cache entry: it yields the texture, which
	// must be the very object the picture already holds.
	auto texture = library.Load<eng::Texture>("pictures/a.png");
	EXPECT_EQ(first->texture, texture) << "a PNG picture uses the file's texture asset";
	EXPECT_TRUE(library.Errors().empty());
}

TEST_F(ContentLibraryTest, UnknownKindAndBrokenAssetAreReportedOnceEach)
{
	// The test sound loader fails on a text that starts with "broken".
	content.Write("sounds/bad.snd", "broken");
	eng::ContentLibrary library(content.Root());
	EXPECT_EQ(library.Load("nothing-like-it", "sounds/bad.snd", "scenes/s.json", "/x"), nullptr);
	EXPECT_EQ(library.Load("test-sound", "sounds/bad.snd", "scenes/s.json", "/a"), nullptr);
	EXPECT_EQ(library.Load("test-sound", "sounds/bad.snd", "scenes/s.json", "/b"), nullptr);
	// The loader's own error stands once although the sound is asked for twice, while each
	// reference to it gets a line of its own. The unknown kind is blamed on the referring file,
	// and the sound is not opened for it.
	const std::vector<std::string> expected = {
		"scenes/s.json: /x: expected an asset kind that has a loader, found \"nothing-like-it\"",
		"sounds/bad.snd: expected a test sound that is not broken",
		"scenes/s.json: /a: expected a loadable test-sound: \"sounds/bad.snd\" is broken (its errors are listed under "
		"it)",
		"scenes/s.json: /b: expected a loadable test-sound: \"sounds/bad.snd\" is broken (its errors are listed under "
		"it)",
	};
	EXPECT_EQ(ErrorTexts(library), expected);
}

TEST_F(ContentLibraryTest, PngPictureTakesItsSizeAndPixelsFromTheFile)
{
	// 2 x 2, rows top first: red, green / blue, white.
	content.Write("pictures/p.png", MakePng(2, 2, {0xff0000ffu, 0x00ff00ffu, 0x0000ffffu, 0xffffffffu}));
	eng::ContentLibrary library(content.Root());
	auto picture = library.Load<eng::Picture>("pictures/p.png");
	ASSERT_TRUE(picture) << ::testing::PrintToString(ErrorTexts(library));
	// Without a sidecar the picture covers the whole image, with its pivot in the middle and 100
	// pixels per unit.
	EXPECT_EQ(picture->rect, glm::vec4(0, 0, 2, 2));
	EXPECT_EQ(picture->pivot, glm::vec2(0.5f, 0.5f));
	EXPECT_EQ(picture->pixelsPerUnit, 100.f);
	ASSERT_TRUE(picture->texture);
	EXPECT_EQ(picture->texture->width, 2);
	EXPECT_EQ(picture->texture->height, 2);
	// Row 0 of the texture is the bottom row of the image.
	EXPECT_EQ(picture->texture->GetPixel(0, 0), glm::vec4(0, 0, 1, 1));
	// GetPixel takes the column, then the row counted from the bottom, so in this image of two
	// rows (0, 1) is the top left pixel, red.
	EXPECT_EQ(picture->texture->GetPixel(0, 1), glm::vec4(1, 0, 0, 1));
	EXPECT_EQ(picture->texture->GetPixel(1, 1), glm::vec4(0, 1, 0, 1));
	EXPECT_EQ(picture->OuterUV(), glm::vec4(0, 0, 1, 1));
}

TEST_F(ContentLibraryTest, SidecarAndPictureFileSetRectPivotAndScale)
{
	content.Write("pictures/atlas.png", MakePng(8, 4));
	// A sidecar is found by its name: the image's full file name with ".json" added.
	content.Write("pictures/atlas.png.json", R"({"rect": [4, 0, 4, 2], "pivot": [0, 1], "pixelsPerUnit": 50})");
	// Gives neither pivot nor scale, so that the defaults can be checked against the sidecar of
	// the same atlas.
	content.Write("pictures/apple.picture.json", R"({"texture": "pictures/atlas.png", "rect": [0, 2, 2, 2]})");
	// The size must come from the real element: the comment holds a decoy with width 1, one value
	// carries a px unit and the other stands in single quotes.
	content.Write("pictures/icon.svg",
		R"(<?xml version="1.0"?><!-- <svg width="1"> --><svg xmlns="http://www.w3.org/2000/svg" width="120px" height='64'><rect/></svg>)");
	eng::ContentLibrary library(content.Root());
	auto atlas = library.Load<eng::Picture>("pictures/atlas.png");
	auto apple = library.Load<eng::Picture>("pictures/apple.picture.json");
	auto icon = library.Load<eng::Picture>("pictures/icon.svg");
	ASSERT_TRUE(atlas && apple && icon) << ::testing::PrintToString(ErrorTexts(library));
	EXPECT_EQ(atlas->rect, glm::vec4(4, 0, 4, 2));
	EXPECT_EQ(atlas->pivot, glm::vec2(0, 1));
	EXPECT_EQ(atlas->pixelsPerUnit, 50.f);
	// The rect as fractions of the 8 x 4 image, in the order left, bottom, right, top: 4/8, 0/4,
	// (4+4)/8 and (0+2)/4 give 0.5, 0, 1, 0.5.
	EXPECT_EQ(atlas->OuterUV(), glm::vec4(0.5f, 0, 1, 0.5f));
	EXPECT_EQ(apple->rect, glm::vec4(0, 2, 2, 2));
	// Both pictures share one cached texture. The 50 pixels per unit belong to the atlas picture
	// and not to that texture, so the apple keeps 100.
	EXPECT_EQ(apple->texture, atlas->texture);
	EXPECT_EQ(apple->pixelsPerUnit, 100.f);
	EXPECT_EQ(icon->rect, glm::vec4(0, 0, 120, 64));
	EXPECT_EQ(icon->texture->width, 120);
	EXPECT_EQ(icon->texture->Path(), "pictures/icon.svg");
}

TEST_F(ContentLibraryTest, BrokenPicturesNameTheFileAndWhatWasExpected)
{
	// The signature takes 8 bytes and the IHDR chunk 25, so cutting at 40 leaves the length of the
	// IDAT chunk and three letters of its name.
	std::string truncated = MakePng(4, 4);
	truncated.resize(40);
	std::string corrupt = MakePng(4, 4);
	// Four bytes past the start of "IDAT" is the first byte of its data. The chunk's checksum is
	// not recomputed, so it no longer matches either.
	corrupt[corrupt.find("IDAT") + 4] = '\x07'; // not a zlib stream
	content.Write("pictures/corrupt.png", corrupt);
	content.Write("pictures/notpng.png", "GIF89a....");
	content.Write("pictures/truncated.png", truncated);
	content.Write("pictures/side.png", MakePng(4, 4));
	// Three faults in one sidecar, to show that a load goes on after the first. The rect starts at
	// 2 and is 4 long, so it would end at 6 in an image of 4.
	content.Write("pictures/side.png.json", R"({"rect": [2, 2, 4, 4], "pixelsPerUnit": 0, "tint": 1})");
	// A viewBox alone does not count as a size.
	content.Write("pictures/nosize.svg", R"(<svg viewBox="0 0 10 10"></svg>)");
	content.Write("pictures/percent.svg", R"(<svg width="100%" height="10"></svg>)");
	content.Write("pictures/far.picture.json", R"({"texture": "../elsewhere.png"})");
	eng::ContentLibrary library(content.Root());
	// The loads run in this order, and the expected errors below follow it.
	for(const char *path : {"pictures/corrupt.png", "pictures/notpng.png", "pictures/truncated.png",
			"pictures/side.png", "pictures/nosize.svg", "pictures/percent.svg", "pictures/far.picture.json"})
		EXPECT_EQ(library.Load<eng::Picture>(path), nullptr) << path;
	// Errors name the file at fault: the sidecar and not its image, and for the far texture the
	// picture file that refers to it. The unknown field of the sidecar comes before the faulty
	// known ones, though it is written last.
	const std::vector<std::string> expected = {
		"pictures/corrupt.png: expected a PNG image that decodes (Corrupt PNG)",
		"pictures/notpng.png: expected a PNG file, found one without the PNG signature",
		"pictures/truncated.png: expected a complete PNG file, found one cut short",
		"pictures/side.png.json: /tint: expected a field of picture sidecar (rect, pivot, pixelsPerUnit), found "
		"\"tint\"",
		"pictures/side.png.json: /rect: expected a rect [x, y, width, height] of positive size inside the 4 x 4 image",
		"pictures/side.png.json: /pixelsPerUnit: expected a number of pixels per unit above 0",
		"pictures/nosize.svg: expected width and height attributes on the <svg> element",
		"pictures/percent.svg: expected a width and height in pixels above 0 on the <svg> element, found \"100%\" and "
		"\"10\"",
		"pictures/far.picture.json: /texture: expected a content path of a texture: a path that stays inside the "
		"content folder, found \"..\" in \"../elsewhere.png\"",
	};
	EXPECT_EQ(ErrorTexts(library), expected);
}

TEST_F(ContentLibraryTest, CheckAllListsEveryErrorOfTheFolderOnce)
{
	content.Write("pictures/good.png", MakePng(2, 2));
	content.Write("pictures/bad.png", "nope");
	content.Write("pictures/orphan.png.json", R"({"pivot": [0, 0]})");
	// Two scenes use this template, but its error may be listed only once.
	content.Write("levels/shared.json", R"({"name": "Shared", "components": [{"type": "Gone"}]})");
	// No scene names this file, so the check has to find it while walking the folder.
	content.Write("levels/orphan.json", R"({"name": "Orphan", "children": [{"name": 1}]})");
	content.Write("scenes/one.json", R"({"objects": [{"name": "A", "components": [{"type": "TestHud", "fields": {
		"prefab": {"template": "levels/shared.json"}, "icon": "pictures/good.png"}}]}]})");
	content.Write("scenes/two.json", R"({"objects": [{"name": "B", "components": [{"type": "TestHud", "fields": {
		"prefab": {"template": "levels/shared.json"}}}]}]})");
	content.Write("scenes/three.json", R"({"objects": [{"name": "C", "active": "yes"}]})");
	content.Write("sounds/s.snd", "broken");
	// Not valid JSON, yet it appears neither among the errors nor in the log, because the walk
	// leaves the hidden folder alone.
	content.Write(".hidden/ignored.json", "not json");
	content.Write("notes.txt", "nothing to check");
	for(const char *licence : {"fonts/Face-OFL.txt", "LICENSE", "art/Licence.md", "sounds/COPYING.txt", "NOTICE.md"})
		content.Write(licence, "a licence");
	// The .json in the middle of the name does not make it JSON content; what counts is how the
	// name ends.
	content.Write("fonts/official.json.bak", "not a licence");
	fs::create_symlink("../../nowhere.png", content.Root() / "pictures/gone.png"); // dangling, and out of the folder
	eng::ContentLibrary library(content.Root());
	// Created before CheckAll so that it is listening when the messages about unclaimed files are
	// logged.
	eng::LogCapture log;
	EXPECT_FALSE(library.CheckAll());
	// The walk reports links first, then scenes (with what they reach), then every file no scene reached.
	const std::vector<std::string> expected = {
		"pictures/gone.png: expected a file inside the content folder; this symbolic link leads outside it",
		"levels/shared.json: /components/0/type: expected a registered component type, found \"Gone\"",
		"scenes/three.json: /objects/0/active: expected a boolean (true or false), found a string",
		"levels/orphan.json: /children/0/name: expected a string, found a whole number",
		"pictures/bad.png: expected a PNG file, found one without the PNG signature",
		"pictures/orphan.png.json: expected an image \"pictures/orphan.png\" beside this picture sidecar",
		"sounds/s.snd: expected a test sound that is not broken",
	};
	// shared.json comes ahead of three.json because scene one already reached it. Files that no
	// loader claims are missing here: they are logged and are no errors.
	EXPECT_EQ(ErrorTexts(library), expected);
	EXPECT_TRUE(log.Contains("no loader claims \"notes.txt\""));
	EXPECT_TRUE(log.Contains("no loader claims \"fonts/official.json.bak\""));
	// Licences ride beside the files they cover and are no content.
	EXPECT_EQ(log.Count("no loader claims"), 2);
}

TEST_F(ContentLibraryTest, CheckAllNamesWhatIsNeitherAFileNorAFolder)
{
	content.Write("pictures/good.png", MakePng(2, 2));
	// The FIFO stands where the sidecar of good.png would be. Opening a FIFO for reading waits for
	// a writer, so a check that opened the file before looking at its type would hang here.
	ASSERT_EQ(::mkfifo((content.Root() / "pictures/good.png.json").c_str(), 0644), 0);
	// The link stays inside the folder, so its place is no fault. The error goes under the link's
	// own name and says what it leads to.
	fs::create_symlink("good.png.json", content.Root() / "pictures/link.picture.json");
	eng::ContentLibrary library(content.Root());
	EXPECT_FALSE(library.CheckAll());
	const std::vector<std::string> expected = {
		"pictures/good.png.json: expected a regular file, found a FIFO",
		"pictures/link.picture.json: expected a regular file, found a link to a FIFO",
	};
	EXPECT_EQ(ErrorTexts(library), expected);
}

TEST_F(ContentLibraryTest, APathWithANulIsRefusedNotCutShort)
{
	content.Write("pictures/good.png", MakePng(2, 2));
	eng::ContentLibrary library(content.Root());
	// The length is given because a C string would end at the NUL: 17 characters for
	// "pictures/good.png", one NUL and 4 for ".txt" make 22.
	const std::string path("pictures/good.png\0.txt", 22);
	std::string why;
	// Cut short at the NUL, the path would name good.png, which exists, and would wrongly resolve.
	EXPECT_TRUE(library.Resolve(path, &why).empty());
	EXPECT_EQ(why, "a path without NUL characters, found \"pictures/good.png\\u0000.txt\"");
	EXPECT_EQ(library.Load("picture", path, "scenes/s.json", "/objects/0/fields/icon"), nullptr);
	ASSERT_EQ(library.Errors().size(), 1u);
	EXPECT_EQ(library.Errors()[0].Text(),
		"scenes/s.json: /objects/0/fields/icon: expected a content path of a picture: a path without NUL characters, "
		"found \"pictures/good.png\\u0000.txt\"");
}

TEST_F(ContentLibraryTest, AnUnknownBuiltInMeshIsTheReferringFilesError)
{
	// The fixture's own registration does not make this call, so it comes here, before the first
	// mesh is asked for.
	eng::RegisterRenderTypes();
	eng::ContentLibrary library(content.Root());
	// The same unknown name from two files must give two errors. Unlike a broken file, a built-in
	// name has no file of its own to carry the error.
	for(const char *from : {"scenes/a.json", "scenes/b.json"})
		EXPECT_EQ(library.Load("mesh", "builtin:pyramid", from, "/objects/0/components/0/fields/mesh"), nullptr);
	const std::string expected = ": /objects/0/components/0/fields/mesh: expected one of the built-in meshes "
								 "builtin:quad, builtin:cube, builtin:sphere, found \"builtin:pyramid\"";
	EXPECT_EQ(ErrorTexts(library), (std::vector<std::string>{"scenes/a.json" + expected, "scenes/b.json" + expected}));
	// A built-in name is no path in the folder and must not be counted among the files read.
	EXPECT_FALSE(library.FilesRead().count("builtin:pyramid"));
	// The refusals do not spoil the names that exist: the cube loads although this test wrote no
	// file at all.
	EXPECT_NE(library.Load("mesh", "builtin:cube", "scenes/a.json", ""), nullptr);
}

TEST_F(ContentLibraryTest, CheckAllPassesAGoodFolder)
{
	content.Write("pictures/good.png", MakePng(2, 2));
	content.Write("pictures/good.png.json", R"({"pivot": [0, 0]})");
	content.Write("levels/level0.json", R"({"name": "Level0", "children": [{"name": "Role"}]})");
	// The object uses a layer that the scene itself declares, and "ref" picks the child named Role
	// inside the template, so both lookups have to succeed.
	content.Write("scenes/game.json", R"({"layers": {"Board": 9}, "objects": [{"name": "Game", "layer": "Board",
		"components": [{"type": "TestHud", "fields": {"prefab": {"template": "levels/level0.json", "ref": "Role"}}}]}]})");
	eng::ContentLibrary library(content.Root());
	EXPECT_TRUE(library.CheckAll()) << ::testing::PrintToString(ErrorTexts(library));
	// A sidecar and a template count as read although no caller named them directly.
	EXPECT_TRUE(library.FilesRead().count("pictures/good.png.json"));
	EXPECT_TRUE(library.FilesRead().count("levels/level0.json"));
}

// A path inside the folder resolves to what weakly_canonical makes of it, whether it names a file, a missing
// one, one in a missing folder, a file taken for a folder, or goes through a link or an odd separator.
TEST_F(ContentLibraryTest, PathsInsideTheFolderResolveAsTheFileSystemHasThem)
{
	content.Write("pictures/a.png", MakePng(1, 1));
	fs::create_symlink("a.png", content.Root() / "pictures/link-in.png");
	fs::create_directory_symlink("pictures", content.Root() / "linked");
	eng::ContentLibrary library(content.Root());
	// Missing files and folders still resolve: whether a file exists is not for Resolve to decide,
	// only where the path leads.
	for(const char *path :
		{"pictures/a.png", "pictures/missing.png", "missing/deeper/x.png", "pictures/a.png/x", "pictures/link-in.png",
			"linked/a.png", "linked/missing.png", "./pictures//a.png", "pictures/./a.png", "pictures/", "pictures"})
	{
		std::string why;
		const fs::path resolved = library.Resolve(path, &why);
		std::error_code ec;
		// The error_code form does not throw, so a failure shows up as a failed assertion that
		// names the path.
		const fs::path expected = fs::weakly_canonical(library.Root() / path, ec);
		ASSERT_FALSE(ec) << path;
		// Comparing the native strings is stricter than comparing paths, which ignores doubled
		// separators.
		EXPECT_EQ(resolved.native(), expected.native()) << path << ": " << why;
	}
	// Resolve returns a path with its links followed, so this holds only if Root() has none left
	// in it either.
	EXPECT_EQ(library.Resolve("linked/a.png"), library.Root() / "pictures/a.png");
	EXPECT_EQ(library.Resolve("pictures/link-in.png"), library.Root() / "pictures/a.png");
}

// A scene that reaches pictures through a template, a material and a picture file, with a cycle back to itself,
// a path that leaves the folder and a picture nothing names.
void WritePrefetchScene(const TempContent &content)
{
	content.Write("scenes/s.json", R"({"objects": [{"name": "a", "image": "pictures/a.png"}],
		"templates": ["templates/t.json"]})");
	// "back" closes the cycle to the scene, and "image" is a second spelling of a.png, which the
	// scene names already.
	content.Write("templates/t.json", R"({"name": "t", "material": "materials/m.mat.json", "back": "scenes/s.json",
		"picture": "pictures/frame.picture.json", "outside": "../x.png", "image": "./pictures//a.png"})");
	content.Write("materials/m.mat.json",
		R"({"shader": "Wishlink/Unlit", "properties": {"_MainTex": "textures/c.png"}})");
	content.Write("pictures/frame.picture.json", R"({"texture": "pictures/b.png"})");
	// Three pixels wide and two high, top row first: red, green, blue, then the bottom row
	// starting with white.
	content.Write("pictures/a.png",
		MakePng(3, 2, {0xff0000ff, 0x00ff00ff, 0x0000ffff, 0xffffffff, 0x000000ff, 0x80808080}));
	content.Write("pictures/b.png", MakePng(1, 1, {0x12345678}));
	// Thirty bytes end inside the checksum of the first chunk: signature 8, length 4, name 4, data
	// 13 and one checksum byte.
	content.Write("textures/c.png", MakePng(2, 1).substr(0, 30)); // cut short: no PNG that decodes
	content.Write("pictures/d.png", MakePng(1, 1));
}

TEST_F(ContentLibraryTest, APrefetchFindsThePngFilesTheSceneReaches)
{
	WritePrefetchScene(content);
	eng::ContentLibrary library(content.Root());
	library.PrefetchScene("scenes/s.json");
	std::vector<std::string> found = library.PrefetchList();
	// Sorted because the test sets no store by the order in which the files are found.
	std::sort(found.begin(), found.end());
	// a.png is listed once despite its two spellings, and the path that leaves the folder is
	// listed as it was written. The JSON files on the way are not part of this list.
	EXPECT_EQ(found, (std::vector<std::string>{"../x.png", "pictures/a.png", "pictures/b.png", "textures/c.png"}));
	eng::DecodedPng decoded;
	EXPECT_FALSE(library.TakePrefetched("../x.png", decoded)); // never read: the loader refuses it as ever
	// It lies in the folder, but nothing the scene reaches names it.
	EXPECT_FALSE(library.TakePrefetched("pictures/d.png", decoded));
	ASSERT_TRUE(library.TakePrefetched("pictures/b.png", decoded));
	EXPECT_TRUE(decoded.read);
	EXPECT_EQ(decoded.width, 1);
	EXPECT_FALSE(library.TakePrefetched("pictures/b.png", decoded)); // handed out once
}

// Each texture reads and reports the same whether a worker decoded it or the loader did.
TEST_F(ContentLibraryTest, PrefetchedTexturesLoadAsTheyDoWithoutAPrefetch)
{
	WritePrefetchScene(content);
	// Two libraries over one folder, each with its own cache and errors; only the first
	// prefetches.
	eng::ContentLibrary fetched(content.Root()), plain(content.Root());
	fetched.PrefetchScene("scenes/s.json");
	// The cut c.png has to fail in both libraries. d.png is not reached by the prefetch, so both
	// read it from the file.
	for(const char *path : {"pictures/a.png", "pictures/b.png", "textures/c.png", "pictures/d.png"})
	{
		SCOPED_TRACE(path);
		const auto a = fetched.Load<eng::Texture>(path), b = plain.Load<eng::Texture>(path);
		ASSERT_EQ(a == nullptr, b == nullptr);
		if(a)
		{
			EXPECT_EQ(a->width, b->width);
			EXPECT_EQ(a->height, b->height);
			EXPECT_EQ(a->pixels, b->pixels);
			EXPECT_EQ(a->format, b->format);
			EXPECT_EQ(a->linear, b->linear);
		}
		// The lists are not cleared between paths, so this compares what has gathered so far,
		// order included.
		EXPECT_EQ(ErrorTexts(fetched), ErrorTexts(plain));
	}
	ASSERT_EQ(ErrorTexts(plain).size(), 1u);
	EXPECT_NE(ErrorTexts(plain)[0].find("textures/c.png"), std::string::npos);
	// A row takes 3 pixels of 4 bytes, 12 in all, so bytes 12 to 15 hold the first pixel of the
	// second row.
	const auto a = fetched.Load<eng::Texture>("pictures/a.png");
	ASSERT_NE(a, nullptr);
	// Bottom row first: the top-left red pixel is the first of the second row.
	EXPECT_EQ(std::vector<uint8_t>(a->pixels.begin() + 12, a->pixels.begin() + 16),
		(std::vector<uint8_t>{0xff, 0, 0, 0xff}));
}

// JSON files the scene reaches, each as the workers read it: a template, one with a syntax error, one that
// repeats a key, materials (one whose shader is missing, one cut short) and a mesh, whose JSON is never parsed
// ahead (its baked form is read). The scene itself has a field of the wrong kind.
void WriteParseAheadScene(const TempContent &content)
{
	// The text fields are plain strings to the scene loader, but the workers follow them as paths.
	// That lets the materials be read ahead without the scene loading them.
	content.Write("scenes/s.json", R"({"objects": [
		{"name": "a", "components": [{"type": "TestHud", "fields": {"count": "three"}}]},
		{"name": "b", "components": [{"type": "TestHud", "fields": {"prefab": {"template": "templates/t.json"}}}]},
		{"name": "c", "components": [{"type": "TestHud", "fields": {"prefab": {"template": "templates/bad.json"}}}]},
		{"name": "d", "components": [{"type": "TestHud", "fields": {"prefab": {"template": "templates/twice.json"}}}]},
		{"name": "e", "components": [{"type": "TestLabel", "fields": {"text": "materials/m.mat.json"}},
			{"type": "TestLabel", "fields": {"text": "materials/cut.mat.json"}},
			{"type": "TestLabel", "fields": {"text": "meshes/x.mesh.json"}}]}]})");
	content.Write("templates/t.json", R"({"name": "t", "components": [{"type": "TestLabel",
		"fields": {"text": "tee"}}]})");
	content.Write("templates/bad.json", "{\"name\": \"bad\",\n  \"components\": [}\n");
	// Valid syntax with a key given twice, which has to be reported and not settled by keeping one
	// of the values.
	content.Write("templates/twice.json", R"({"name": "twice", "name": "again"})");
	content.Write("materials/m.mat.json", R"({"shader": "Nowhere/Missing", "renderQueue": 3000})");
	content.Write("materials/cut.mat.json", R"({"shader": "Wishlink/Unl)");
	content.Write("meshes/x.mesh.json", R"({"positions": [0, 0, 0]})");
}

// A load reads, reports and refuses each file the same whether a worker parsed it or the loader did: the scene
// and its templates through the scene loader, materials through their loader, each file through ReadJson.
TEST_F(ContentLibraryTest, FilesParsedAheadReadAsTheyDoWithoutAPrefetch)
{
	eng::RegisterRenderTypes();
	WriteParseAheadScene(content);
	eng::ContentLibrary fetched(content.Root()), plain(content.Root());
	// Has to come before LoadScene, which can take over only what the workers were asked to read.
	fetched.PrefetchScene("scenes/s.json");
	eng::World fetchedWorld, plainWorld;
	EXPECT_FALSE(fetched.LoadScene(fetchedWorld, "scenes/s.json"));
	EXPECT_FALSE(plain.LoadScene(plainWorld, "scenes/s.json"));
	EXPECT_EQ(ErrorTexts(fetched), ErrorTexts(plain));
	// Files that only the workers opened, such as the materials, must not count as read by the
	// library.
	EXPECT_EQ(fetched.FilesRead(), plain.FilesRead());
	const std::vector<std::string> errors = ErrorTexts(plain);
	// Makes sure that each kind of failure did occur, since two lists lacking the same error would
	// also compare equal.
	for(const char *file : {"scenes/s.json: /objects/0", "templates/bad.json: ", "templates/twice.json: "})
		EXPECT_TRUE(
			std::any_of(errors.begin(), errors.end(), [&](const std::string &e) { return e.starts_with(file); }))
			<< file << " in " << ::testing::PrintToString(errors);
	// The scene and its three templates were taken from the workers.
	EXPECT_EQ(fetched.ParsedAhead(), 4u);
	EXPECT_EQ(plain.ParsedAhead(), 0u);

	// The scene load did not use these, so their documents are still waiting, and taking them
	// raises the count from 4 to 6.
	for(const char *path : {"materials/m.mat.json", "materials/cut.mat.json"})
	{
		SCOPED_TRACE(path);
		// Cleared so that the comparison covers this path alone.
		fetched.ClearErrors();
		plain.ClearErrors();
		const auto a = fetched.Load<eng::Material>(path), b = plain.Load<eng::Material>(path);
		EXPECT_EQ(a == nullptr, b == nullptr);
		EXPECT_FALSE(ErrorTexts(plain).empty());
		EXPECT_EQ(ErrorTexts(fetched), ErrorTexts(plain));
	}
	EXPECT_EQ(fetched.ParsedAhead(), 6u);
	// A file is handed out once; a second read parses it again, to the same document.
	for(const char *path : {"templates/t.json", "templates/bad.json", "meshes/x.mesh.json"})
	{
		SCOPED_TRACE(path);
		fetched.ClearErrors();
		plain.ClearErrors();
		eng::Json a, b;
		// The results are compared with each other and not with true, because bad.json fails in
		// both libraries.
		EXPECT_EQ(fetched.ReadJson(path, a), plain.ReadJson(path, b));
		EXPECT_EQ(a, b);
		EXPECT_EQ(ErrorTexts(fetched), ErrorTexts(plain));
	}
	// Still 6: the two templates were handed out during the scene load, and the mesh is not parsed
	// ahead.
	EXPECT_EQ(fetched.ParsedAhead(), 6u);
}

// A file changed after the workers read it is parsed as it is when the load reads it.
TEST_F(ContentLibraryTest, AFileChangedSinceTheWorkersReadItIsParsedAsItIsNow)
{
	WriteParseAheadScene(content);
	eng::ContentLibrary library(content.Root());
	library.PrefetchScene("scenes/s.json");
	// Called for its waiting, the list itself is dropped. Without it the write below could come
	// before the workers read the file, and nothing would be out of date.
	library.PrefetchList(); // the workers have read the files
	content.Write("templates/t.json", R"({"name": "changed"})");
	eng::Json doc;
	ASSERT_TRUE(library.ReadJson("templates/t.json", doc));
	EXPECT_EQ(doc, eng::Json::parse(R"({"name": "changed"})"));
	// The outdated document was not used, so it does not count.
	EXPECT_EQ(library.ParsedAhead(), 0u);
	// The workers saw the repeated key in the old text. The error from that reading must not
	// surface now that the file is good.
	content.Write("templates/twice.json", R"({"name": "fixed"})");
	ASSERT_TRUE(library.ReadJson("templates/twice.json", doc));
	EXPECT_TRUE(library.Errors().empty());
	// The scene did not change, so its document is taken from the workers and is the first to
	// count.
	ASSERT_TRUE(library.ReadJson("scenes/s.json", doc));
	EXPECT_EQ(library.ParsedAhead(), 1u);
}

// Once a scene is loaded the prefetch ends: a picture changed afterwards is read as it is then. A library that
// goes while its workers decode waits for them.
TEST_F(ContentLibraryTest, AnEndedPrefetchLeavesLaterLoadsToTheFiles)
{
	WritePrefetchScene(content);
	{
		eng::ContentLibrary library(content.Root());
		library.PrefetchScene("scenes/s.json");
		library.PrefetchList();
		library.EndPrefetch();
		// The picture was 3 x 2 when the workers decoded it, so a width of 5 proves that the load
		// went to the file.
		content.Write("pictures/a.png", MakePng(5, 4));
		const auto a = library.Load<eng::Texture>("pictures/a.png");
		ASSERT_NE(a, nullptr);
		EXPECT_EQ(a->width, 5);
		library.PrefetchScene("scenes/s.json"); // only the first call prefetches
		eng::DecodedPng decoded;
		EXPECT_FALSE(library.TakePrefetched("pictures/b.png", decoded));
	}
	// Each library is destroyed while its workers may still be busy. There is nothing to compare:
	// the loop passes if it neither crashes nor hangs, and repeating it varies the timing.
	for(int i = 0; i < 8; ++i)
	{
		eng::ContentLibrary library(content.Root());
		library.PrefetchScene("scenes/s.json");
	}
}

} // namespace
} // namespace contenttest
