// The content check against files a careless or hostile designer might write:
// every file kind of the game's own content, each changed in one place, must
// be refused with the file and the JSON pointer of the change, never crash the
// check, never pass it.
#include "app/Registration.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/JsonText.h"
#include "level/GameSession.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using wltest::ContentFolder;

// Binary mode here and in WriteText keeps the bytes as they are, so a file written back from the
// saved text equals the one first copied. A file that cannot be opened gives an empty string.
std::string ReadText(const fs::path &p)
{
	std::ifstream in(p, std::ios::binary);
	std::ostringstream s;
	s << in.rdbuf();
	return s.str();
}

void WriteText(const fs::path &p, const std::string &text)
{
	// The stream closes when the function returns, so the whole text is on disk before a library
	// reads it.
	std::ofstream out(p, std::ios::binary | std::ios::trunc);
	out << text;
}

// The pointer of the first number leaf met walking the document in order.
std::optional<std::string> FirstNumber(const nlohmann::json &j, const std::string &pointer)
{
	if(j.is_number())
		return pointer;
	// nlohmann::json keeps an object's members sorted by key, so the first number is the first in
	// key order, not the first in the file's text.
	if(j.is_object())
		for(auto it = j.begin(); it != j.end(); ++it)
		{
			// A JSON pointer writes '~' as "~0" and '/' as "~1" inside a key: a member "a/b"
			// becomes "/a~1b". Unescaped, the slash would be read as one more level.
			std::string key;
			for(char c : it.key())
				key += c == '~' ? std::string("~0") : c == '/' ? std::string("~1") : std::string(1, c);
			if(auto found = FirstNumber(*it, pointer + "/" + key))
				return found;
		}
	if(j.is_array())
		for(size_t i = 0; i < j.size(); ++i)
			if(auto found = FirstNumber(j[i], pointer + "/" + std::to_string(i)))
				return found;
	return std::nullopt;
}

// One file of each kind the game's content holds.
const char *const kindFiles[] = {
	"scenes/game.json",
	"levels/level0.json",
	"effects/hearts.json",
	"clips/tile_show.clip.json",
	"materials/tile_glow.mat.json",
	"meshes/bowl.mesh.json",
	"animators/cat.animator.json",
};

// Each suite works on one temporary copy of the content folder, shared by its tests through the
// static root. A test changes a file there through CheckWith, and TearDown puts the saved text
// back, so the next test starts from unchanged content.
class HostileContent : public ::testing::TestWithParam<const char *> {
protected:
	static void SetUpTestSuite()
	{
		RegisterAllTypes();
		std::string pattern = (fs::temp_directory_path() / "wl-hostile-XXXXXX").string();
		// mkdtemp replaces the X's inside the string itself, so pattern holds the real folder's
		// name afterwards. The name is unique, which keeps test programs running side by side
		// apart.
		ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
		root = fs::path(pattern) / "content";
		fs::copy(ContentFolder(), root, fs::copy_options::recursive);
	}
	static void TearDownTestSuite()
	{
		// With an error code given, a folder that cannot be removed does not throw out of the
		// teardown.
		std::error_code ec;
		fs::remove_all(root.parent_path(), ec);
	}
	void TearDown() override
	{
		// The fixture is built anew for each test, so an empty text means CheckWith did not run
		// and there is nothing to put back.
		if(!original.empty())
			WriteText(root / GetParam(), original);
	}

	// Replaces the file's text, runs the check and returns its errors as text.
	std::vector<std::string> CheckWith(const std::string &text)
	{
		// The saved text is whatever is on disk now. A test that calls this more than once must
		// write original back between calls, or the changed text would be saved as the original.
		original = ReadText(root / GetParam());
		WriteText(root / GetParam(), text);
		eng::ContentLibrary library(root);
		// EXPECT and not ASSERT, because a fatal assertion returns without a value and does not
		// compile in a function that returns one.
		EXPECT_FALSE(library.CheckAll()) << GetParam() << " passed the check";
		std::vector<std::string> texts;
		for(const eng::ContentError &e : library.Errors())
			texts.push_back(e.Text());
		return texts;
	}

	static fs::path root;
	std::string original;
};

fs::path HostileContent::root;

// The baseline for the other tests: the copied content passes, so the errors they see come from
// their own change.
TEST_P(HostileContent, TheUntouchedFilePasses)
{
	eng::ContentLibrary library(root);
	EXPECT_TRUE(library.CheckAll());
}

TEST_P(HostileContent, ANumberTooLargeForADoubleIsNamedByItsPointer)
{
	nlohmann::json doc = nlohmann::json::parse(ReadText(root / GetParam()));
	const std::optional<std::string> pointer = FirstNumber(doc, "");
	ASSERT_TRUE(pointer) << GetParam() << " holds no number";
	// A json value cannot carry 1e999 as a number, so a marker string goes in first and is swapped
	// in the dumped text. The 10 characters replaced are the marker's 8 and its two quotes, which
	// leaves a bare number.
	doc[nlohmann::json::json_pointer(*pointer)] = "@@huge@@";
	std::string text = doc.dump(1, '\t');
	text.replace(text.find("\"@@huge@@\""), 10, "1e999");
	const std::vector<std::string> errors = CheckWith(text);
	const std::string expected = std::string(GetParam()) + ": " + *pointer +
		": expected a number a double can hold (up to about 1.8e308), found 1e999";
	// That one error and no other against the file: there is no document to say more of.
	std::vector<std::string> own;
	// rfind with position 0 tests only the start of the text. Errors reported against other files
	// are left out of the comparison.
	for(const std::string &e : errors)
		if(e.rfind(std::string(GetParam()) + ":", 0) == 0)
			own.push_back(e);
	EXPECT_EQ(own, std::vector<std::string>{expected}) << ::testing::PrintToString(errors);
}

TEST_P(HostileContent, NestingTooDeepIsRefusedAtTheFirstLevelTooDeep)
{
	// Half a million levels: printing or freeing them recursively would overflow the stack.
	const int depth = 500000;
	std::string text = "{\"deep\": " + std::string(depth, '[') + std::string(depth, ']') + "}";
	std::string pointer = "/deep";
	// The root object is level 1 and the array at /deep is level 2, so MaxJsonDepth - 1 further
	// steps reach level MaxJsonDepth + 1. With a limit of 3 the pointer would be /deep/0/0, the
	// fourth level.
	for(int level = 1; level < eng::MaxJsonDepth; ++level)
		pointer += "/0";
	const std::vector<std::string> errors = CheckWith(text);
	const std::string expected = std::string(GetParam()) + ": " + pointer +
		": expected arrays and objects nested at most " + std::to_string(eng::MaxJsonDepth) +
		" levels deep; this one is nested deeper";
	EXPECT_EQ(std::count(errors.begin(), errors.end(), expected), 1) << ::testing::PrintToString(errors);
}

TEST_P(HostileContent, ARepeatedKeyIsRefusedNamingTheFirstOne)
{
	// Written by hand, since a json object holds each key once. The first key follows the brace
	// and the second follows a newline and a space, so both stand in column 2.
	const std::string text = "{\"a\": 1,\n \"a\": 2}";
	const std::vector<std::string> errors = CheckWith(text);
	const std::string expected = std::string(GetParam()) +
		": /a: expected each key once in its object; \"a\" is given first at line 1, column 2 and again at line 2, "
		"column 2";
	EXPECT_EQ(std::count(errors.begin(), errors.end(), expected), 1) << ::testing::PrintToString(errors);
}

TEST_P(HostileContent, AHugeBadValueIsEchoedOnlyInPart)
{
	// Wherever the file's first number stands, a 2 MB string there is wrong.
	nlohmann::json doc = nlohmann::json::parse(ReadText(root / GetParam()));
	const std::optional<std::string> pointer = FirstNumber(doc, "");
	ASSERT_TRUE(pointer);
	// 2 << 20 is 2,097,152 characters. The limit of 400 below holds for every error, whichever
	// file it is reported against.
	doc[nlohmann::json::json_pointer(*pointer)] = std::string(2 << 20, 'x');
	const std::vector<std::string> errors = CheckWith(doc.dump());
	ASSERT_FALSE(errors.empty());
	for(const std::string &e : errors)
		EXPECT_LT(e.size(), 400u) << e.substr(0, 400);
}

// The pointer of the first member named `key` met walking the document in order.
std::optional<std::string> FirstKey(const nlohmann::json &j, const std::string &key, const std::string &pointer)
{
	if(j.is_object())
		for(auto it = j.begin(); it != j.end(); ++it)
		{
			// A member's own name is tried before its value is searched, so an outer match wins
			// over one nested inside it. Keys enter the pointer unescaped, so those on the way
			// must hold no '/' or '~'.
			if(it.key() == key)
				return pointer + "/" + key;
			if(auto found = FirstKey(*it, key, pointer + "/" + it.key()))
				return found;
		}
	if(j.is_array())
		for(size_t i = 0; i < j.size(); ++i)
			if(auto found = FirstKey(j[i], key, pointer + "/" + std::to_string(i)))
				return found;
	return std::nullopt;
}

// The value is raw JSON text, so it can be an array or a number in a chosen notation. The expected
// text is what follows "expected " in the error.
struct RangeCase {
	const char *file;
	const char *key;
	const char *value; // written in place of the key's first value
	const char *expected;
};

class NumberRange : public HostileContent {};

// Numbers the game would turn into huge allocations or infinities are refused.
TEST_P(NumberRange, AValueOutOfRangeIsRefused)
{
	const RangeCase cases[] = {
		{"levels/level0.json", "maxParticles", "2147483647", "a number from 0 to 10000, found 2147483647"},
		{"levels/level0.json", "maxParticles", "-1", "a number from 0 to 10000, found -1"},
		{"levels/level0.json", "burstCount", "10001", "a number from 0 to 10000, found 10001"},
		{"levels/level0.json", "emissionRate", "1e12", "a number from 0 to 10000, found 1000000000000.0"},
		{"scenes/game.json", "orthographicSize", "1e300", "a number from -1e9 to 1e9, found 1e+300"},
		{"scenes/game.json", "pivot", "[0.5, 1e300]", "a number from -1e9 to 1e9, found 1e+300"},
		{"scenes/game.json", "_row", "0", "from 1 to 64 rows, found 0"},
		{"scenes/game.json", "_col", "0", "from 1 to 64 columns, found 0"},
		{"scenes/game.json", "_col", "100000", "from 1 to 64 columns, found 100000"},
	};
	for(const RangeCase &c : cases)
	{
		// The parameter picks the rows of its own file: four for the level, five for the scene.
		if(std::string(c.file) != GetParam())
			continue;
		SCOPED_TRACE(std::string(c.key) + " = " + c.value);
		nlohmann::json doc = nlohmann::json::parse(ReadText(root / c.file));
		const std::optional<std::string> pointer = FirstKey(doc, c.key, "");
		ASSERT_TRUE(pointer);
		doc[nlohmann::json::json_pointer(*pointer)] = "@@value@@";
		std::string text = doc.dump(1, '\t');
		// The marker's 9 characters and two quotes make 11. Swapping the text puts the value in
		// exactly as the table spells it.
		text.replace(text.find("\"@@value@@\""), 11, c.value);
		const std::vector<std::string> errors = CheckWith(text);
		// CheckWith saves the text anew on each call, so the file must be whole again before the
		// next row.
		WriteText(root / c.file, original);
		// An array value is wrong in its second element: for [0.5, 1e300] the error points at the
		// member's pointer plus "/1".
		const std::string where = std::string(c.value).front() == '[' ? *pointer + "/1" : *pointer;
		const std::string expected = std::string(c.file) + ": " + where + ": expected " + c.expected;
		EXPECT_EQ(std::count(errors.begin(), errors.end(), expected), 1) << ::testing::PrintToString(errors);
	}
}

INSTANTIATE_TEST_SUITE_P(Files, NumberRange, ::testing::Values("levels/level0.json", "scenes/game.json"),
	[](const ::testing::TestParamInfo<const char *> &info) {
		// Takes the part before the slash, "levels" or "scenes", because a test name may not hold
		// '/' or '.'.
		return std::string(info.param).substr(0, std::string(info.param).find('/'));
	});

class ClipPaths : public HostileContent {};

// A curve naming an object that is not below the animated one (a typo) is the
// error of the component that plays the clip, naming the clip's curve.
TEST_P(ClipPaths, ACurveNamingNoObjectIsRefused)
{
	nlohmann::json doc = nlohmann::json::parse(ReadText(root / GetParam()));
	// The index is tied to the clip's content. If the curves are reordered, the test stops here
	// instead of misspelling another path.
	ASSERT_EQ(doc["curves"][3]["path"], "Body/Tail");
	doc["curves"][3]["path"] = "Body/Tial";
	const std::vector<std::string> errors = CheckWith(doc.dump(1, '\t'));
	// The clip is the file changed, but the error is reported against the level that plays it, and
	// names the clip and its curve in the message.
	const std::string expected =
		"levels/level0.json: /children/1/components/0/fields/controller: expected a clip whose "
		"curves name objects below \"Role\", but clips/roles/cat_idle.clip.json: /curves/3/path "
		"names \"Body/Tial\", which is not there";
	EXPECT_EQ(std::count(errors.begin(), errors.end(), expected), 1) << ::testing::PrintToString(errors);
}

INSTANTIATE_TEST_SUITE_P(Roles, ClipPaths, ::testing::Values("clips/roles/cat_idle.clip.json"),
	[](const ::testing::TestParamInfo<const char *> &) { return std::string("cat_idle"); });

// The pointer of the first component of the given type.
std::optional<std::string> FirstComponent(const nlohmann::json &j, const std::string &type, const std::string &pointer)
{
	// Other objects may have a "type" too, so "fields" must also be there for a match. A "type"
	// that is present must be a string, or value() throws.
	if(j.is_object() && j.value("type", "") == type && j.contains("fields"))
		return pointer;
	if(j.is_object())
		for(auto it = j.begin(); it != j.end(); ++it)
			if(auto found = FirstComponent(*it, type, pointer + "/" + it.key()))
				return found;
	if(j.is_array())
		for(size_t i = 0; i < j.size(); ++i)
			if(auto found = FirstComponent(j[i], type, pointer + "/" + std::to_string(i)))
				return found;
	return std::nullopt;
}

// The component changed and the one reported can differ: in DisabledHud the UiManager is disabled,
// and the error stands at the GameManager's _uiManager field.
struct RequiredCase {
	const char *name;
	const char *component; // the component changed
	const char *change;    // "null:<field>" or "disable"
	const char *owner;     // the component whose field is reported
	const char *field;
	const char *expected;
};

class RequiredReferences : public HostileContent {};

TEST_P(RequiredReferences, ANullOrInactiveOneIsRefused)
{
	const RequiredCase cases[] = {
		{"NullHand", "GuideController", "null:_hand", "GuideController", "_hand",
			"a reference (a GuideController cannot run without \"_hand\"), found none"},
		{"NullItemsParent", "CompoundManager", "null:_itemsParent", "CompoundManager", "_itemsParent",
			"a reference (a CompoundManager cannot run without \"_itemsParent\"), found none"},
		{"NullStartButton", "UiManager", "null:_gameStartButtons", "UiManager", "_gameStartButtons",
			"a reference (a UiManager cannot run without \"_gameStartButtons\"), found none"},
		{"NullCamera", "GameManager", "null:_uiCamera", "GameManager", "_uiCamera",
			"a reference (a GameManager cannot run without \"_uiCamera\"), found none"},
		{"DisabledHud", "UiManager", "disable", "GameManager", "_uiManager",
			"a reference to something active at the start (a GameManager cannot run without \"_uiManager\"), found one "
			"disabled"},
	};
	for(const RequiredCase &c : cases)
	{
		SCOPED_TRACE(c.name);
		nlohmann::json doc = nlohmann::json::parse(ReadText(root / GetParam()));
		const std::optional<std::string> changed = FirstComponent(doc, c.component, "");
		const std::optional<std::string> owner = FirstComponent(doc, c.owner, "");
		ASSERT_TRUE(changed && owner);
		nlohmann::json &component = doc[nlohmann::json::json_pointer(*changed)];
		const std::string change = c.change;
		// Dropping the 5 characters of "null:" leaves the field's name, so "null:_hand" sets _hand
		// to null.
		if(change == "disable")
			component["enabled"] = false;
		else
			component["fields"][change.substr(5)] = nullptr;
		const std::vector<std::string> errors = CheckWith(doc.dump(1, '\t'));
		WriteText(root / GetParam(), original);
		const std::string expected =
			std::string(GetParam()) + ": " + *owner + "/fields/" + c.field + ": expected " + c.expected;
		EXPECT_EQ(std::count(errors.begin(), errors.end(), expected), 1) << ::testing::PrintToString(errors);
	}
}

INSTANTIATE_TEST_SUITE_P(Scene, RequiredReferences, ::testing::Values("scenes/game.json"),
	[](const ::testing::TestParamInfo<const char *> &) { return std::string("game"); });

INSTANTIATE_TEST_SUITE_P(Kinds, HostileContent, ::testing::ValuesIn(kindFiles),
	[](const ::testing::TestParamInfo<const char *> &info) {
		std::string name;
		// Test names take only letters, digits and underscores, so "scenes/game.json" becomes
		// "scenes_game_json". The cast is needed because isalnum is undefined for negative char
		// values.
		for(const char *c = info.param; *c; ++c)
			name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
		return name;
	});

} // namespace
