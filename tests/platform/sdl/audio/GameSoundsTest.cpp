// The game's synthesised sounds in content/sounds/, decoded by SDL2_mixer as
// the game decodes them: the music is long enough and loops without a click,
// the button click is short and starts and ends in silence.
#include "platform/sdl/audio/DiskAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string ContentFile(const std::string &name)
{
	const char *dir = std::getenv("WL_CONTENT_DIR");
	return (dir ? std::string(dir) : std::string(WL_SOURCE_DIR) + "/content") + "/" + name;
}

// Opens the mixer on the dummy driver (44.1 kHz, 16-bit, stereo) and decodes files with it.
class GameSounds : public ::testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
		Mix_Init(MIX_INIT_OGG);
		ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024), 0) << Mix_GetError();
	}
	void TearDown() override
	{
		Mix_CloseAudio();
		Mix_Quit();
		SDL_QuitSubSystem(SDL_INIT_AUDIO);
	}
	// One channel of a decoded file.
	static std::vector<int16_t> Decode(const std::string &file, int channel)
	{
		Mix_Chunk *chunk = Mix_LoadWAV(file.c_str());
		EXPECT_NE(chunk, nullptr) << file << ": " << Mix_GetError();
		std::vector<int16_t> out;
		if(!chunk)
			return out;
		const auto *samples = reinterpret_cast<const int16_t *>(chunk->abuf);
		for(size_t i = static_cast<size_t>(channel); i < chunk->alen / 2; i += 2)
			out.push_back(samples[i]);
		Mix_FreeChunk(chunk);
		return out;
	}
	// How sharply the wave bends at sample i of a loop: a click is a bend far
	// sharper than the music's own.
	static int Bend(const std::vector<int16_t> &x, size_t i)
	{
		const size_t n = x.size();
		return std::abs(x[(i + 1) % n] - 2 * x[i % n] + x[(i + n - 1) % n]);
	}

	audiotest::AudioDriver driver{"dummy", ""};
};

TEST_F(GameSounds, MusicIsALongLoopWithoutAClickAtTheSeam)
{
	for(int channel = 0; channel < 2; ++channel)
	{
		const std::vector<int16_t> music = Decode(ContentFile("sounds/music.ogg"), channel);
		ASSERT_GE(music.size(), 30u * 44100) << "at least 30 seconds";
		EXPECT_GT(audiotest::Rms(music), 1000);

		std::vector<int> bends;
		for(size_t i = 1; i + 1 < music.size(); ++i)
			bends.push_back(Bend(music, i));
		std::sort(bends.begin(), bends.end());
		const int usual = bends[bends.size() * 999 / 1000]; // 99.9th percentile
		const int seam = std::max(Bend(music, music.size() - 1), Bend(music, 0));
		EXPECT_LE(seam, usual) << "channel " << channel;

		// The measure sees a click: cutting the loop short at an arbitrary
		// point makes a seam far sharper than anything in the music.
		std::vector<int16_t> cut(music.begin(), music.end() - 12345);
		EXPECT_GT(std::max(Bend(cut, cut.size() - 1), Bend(cut, 0)), 2 * bends.back()) << "channel " << channel;
	}
}

TEST_F(GameSounds, ClickIsShortAndStartsAndEndsInSilence)
{
	const std::vector<int16_t> click = Decode(ContentFile("sounds/click.wav"), 0);
	ASSERT_FALSE(click.empty());
	EXPECT_LE(click.size(), 44100u / 5);
	EXPECT_GT(audiotest::Peak(click), 32767 / 3);
	EXPECT_LT(std::abs(click.front()), 330);
	EXPECT_LT(std::abs(click.back()), 330);
}

} // namespace
