// Small component types, a fake asset kind and a temporary content folder
// for the content loading tests.
#pragma once

#include "engine/content/ContentLibrary.h"
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Picture.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace contenttest {

enum class TestKind { Apple, Pear };

// A fake asset kind: a text file; one whose text starts with "broken" is refused.
class TestSound : public eng::Asset {
public:
	static constexpr const char *AssetKind = "test-sound";
	const char *Kind() const override { return AssetKind; }
	std::string text;
};

struct TestRecord {
	static constexpr const char *RecordName = "TestRecord";
	std::string param;
	eng::Ref<eng::SceneObject> prop;
	std::shared_ptr<TestSound> sound;
	static void Describe(eng::TypeBuilder<TestRecord> &t);
};

class TestLabel : public eng::Component {
	ENG_COMPONENT(TestLabel, eng::Component)
public:
	std::string text;
	void SetText(std::string value) { text = std::move(value); }
};

class TestFancyLabel : public TestLabel {
	ENG_COMPONENT(TestFancyLabel, TestLabel)
public:
	float glow = 0;
};

class TestHud : public eng::Component {
	ENG_COMPONENT(TestHud, eng::Component)
public:
	int count = 0;
	float speed = 1;
	std::string title;
	bool flag = false;
	TestKind kind = TestKind::Apple;
	eng::Color tint;
	eng::Ref<eng::SceneObject> target;
	eng::Ref<TestLabel> label;
	std::vector<eng::Ref<TestLabel>> labels;
	std::shared_ptr<eng::Picture> icon;
	std::vector<TestRecord> records;
	eng::ContentEvent onClick;
	eng::Ref<eng::SceneObject> prefab;
	eng::Ref<TestHud> other;
	// Reports a negative count, and throws for a count of -99 (a check that fails).
	void CheckContent(eng::ContentCheck &check) const override;
};

// Writes its steps to Journal(): "loaded:<tag>:<partner text>", "create:<tag>".
class TestJournal : public eng::Component {
	ENG_COMPONENT(TestJournal, eng::Component)
public:
	std::string tag;
	eng::Ref<TestLabel> partner;
	void OnLoaded() override;
	void OnCreate() override;
};

std::vector<std::string> &Journal();

// Registers the types above, the fake "test-sound" loader and the engine loaders.
void RegisterContentTestTypes();

// A minimal PNG (stored deflate blocks) of width x height RGBA pixels, rows top first.
std::string MakePng(int width, int height, const std::vector<uint32_t> &rgbaTopFirst = {});

// A fresh content folder under the temporary directory, removed afterwards.
class TempContent {
public:
	TempContent();
	~TempContent();
	TempContent(const TempContent &) = delete;
	TempContent &operator=(const TempContent &) = delete;
	const std::filesystem::path &Root() const { return root; }
	// Writes a file at a content path, creating folders.
	void Write(const std::string &path, const std::string &text) const;

private:
	std::filesystem::path base; // holds the content folder and things outside it
	std::filesystem::path root;
};

// Every error of a library as "file: /pointer: expected ...".
std::vector<std::string> ErrorTexts(const eng::ContentLibrary &library);

} // namespace contenttest

ENG_ENUM_NAMES(contenttest::TestKind, {contenttest::TestKind::Apple, "Apple"}, {contenttest::TestKind::Pear, "Pear"})
