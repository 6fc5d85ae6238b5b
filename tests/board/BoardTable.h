// BoardTable: the game scene past its first play, a stage started, and the
// board laid out from a picture of letters so a test knows every tile:
//   R G B   the wanted kind and the two unwanted ones,  X  a bomb.
// The pointer is driven frame by frame; vibrations are counted on a fake
// Android device.
#pragma once

#include "audio/FakeAndroidBridge.h"
#include "level/GameSession.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace wltest {

// A settings folder of its own for one test, with the values given.
class StoredSettings {
public:
	explicit StoredSettings(const std::string &json)
	{
		const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
		std::string name = std::string(info->test_suite_name()) + "-" + info->name();
		for(char &c : name)
			if(c == '/')
				c = '-';
		path = std::filesystem::temp_directory_path() / ("wishlink-board-" + name);
		std::filesystem::remove_all(path);
		std::filesystem::create_directories(path);
		std::ofstream(path / "settings.json") << json;
	}
	~StoredSettings() { std::filesystem::remove_all(path); }
	std::filesystem::path path;
};

class BoardTable {
public:
	explicit BoardTable(const std::string &settings = R"({"FirstPlay": 1})", uint64_t seed = 5)
		: stored(settings), game(seed, stored.path)
	{
		game.World().SetAndroid(&android);
		game.World().GetDeviceInfo().operatingSystem = "Android OS 8.0.0 / API-26 (OPR6.170623.013/4283548)";
	}

	GameSession &Game() { return game; }
	wl::CompoundManager &Board() { return game.Board(); }
	void Step(int frames = 1) { game.Step(frames); }

	// Presses start and waits until the board rests and takes touch.
	void Start() { game.StartStage(); }

	// Gives every tile the kind its letter names (six rows of six letters).
	void Lay(const std::vector<std::string> &rows)
	{
		ASSERT_EQ(rows.size(), 6u);
		for(int r = 0; r < 6; ++r)
		{
			ASSERT_EQ(rows[static_cast<size_t>(r)].size(), 6u) << "row " << r;
			for(int c = 0; c < 6; ++c)
			{
				wl::Item *t = At(r, c);
				ASSERT_NE(t, nullptr) << r << "," << c;
				t->_itemType = Kind(rows[static_cast<size_t>(r)][static_cast<size_t>(c)]);
				t->TypeChange();
			}
		}
	}
	static wl::Type Kind(char letter)
	{
		switch(letter)
		{
			case 'R': return wl::Type::Red;
			case 'G': return wl::Type::Green;
			case 'B': return wl::Type::Blue;
			case 'X': return wl::Type::Bomb;
		}
		ADD_FAILURE() << "no kind is called " << letter;
		return wl::Type::End;
	}

	wl::Item *At(int row, int column) { return Board().GetItem({row, column}); }
	glm::vec2 On(int row, int column) { return game.ScreenOf(*At(row, column)); }

	// The pointer, one frame after each change.
	void Press(int row, int column)
	{
		game.Runner().Press(On(row, column));
		Step();
	}
	void MoveTo(int row, int column)
	{
		game.Runner().Move(On(row, column));
		Step();
	}
	void Release(int row, int column)
	{
		game.Runner().Release(On(row, column));
		Step();
	}
	// Press on the first cell, over each next one, release on the last.
	void Drag(const std::vector<glm::ivec2> &cells)
	{
		Press(cells[0].x, cells[0].y);
		for(size_t i = 1; i < cells.size(); ++i)
			MoveTo(cells[i].x, cells[i].y);
		Release(cells.back().x, cells.back().y);
	}

	int Vibrations() const
	{
		int n = 0;
		for(const std::string &line : android.journal)
			n += line.rfind("Vibrator.vibrate", 0) == 0;
		return n;
	}
	// The chain as cells (row, column), in chain order.
	std::vector<glm::ivec2> Chain()
	{
		std::vector<glm::ivec2> cells;
		for(const eng::Ref<wl::Item> &t : Board()._selectItems)
			cells.emplace_back(t->Row(), t->Column());
		return cells;
	}
	int ActiveEffects()
	{
		int n = 0;
		for(const eng::Ref<wl::EffectItem> &e : Board()._effects)
			n += e->Object().ActiveSelf();
		return n;
	}

private:
	StoredSettings stored;
	FakeAndroidBridge android;
	GameSession game;
};

} // namespace wltest
