// HeadlessSoundDevice: a sound device that plays nothing and writes down
// every request (play with clip, volume and loop; volume changes; stops),
// so tests and headless runs can see what the game would have sounded like.
//
// Voices keep game time: a voice ends once its clip's length has passed
// according to the Update calls (a looping voice, or one whose clip length
// is unknown, plays until stopped). Update() reads the game time of the
// world given as the clock; UpdateTo() takes the time directly.
#pragma once

#include "engine/sound/SoundDevice.h"

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

class World;

struct SoundRecord {
	enum class Kind { Play, SetVolume, Stop, End } kind = Kind::Play;
	uint64_t voice = 0;
	std::string clip;  // the clip's content path (its name when it has none)
	float volume = 0;  // Play, SetVolume
	bool loop = false; // Play
	double time = 0;   // game time of the request
};

class HeadlessSoundDevice : public SoundDevice {
public:
	explicit HeadlessSoundDevice(const World *clock = nullptr) : clock(clock) {}

	uint64_t Play(const AudioClip &clip, float volume, bool loop) override;
	void SetVolume(uint64_t voice, float volume) override;
	void Stop(uint64_t voice) override;
	bool IsPlaying(uint64_t voice) const override;
	// Takes the clock's game time (nothing without a clock).
	void Update() override;
	// Ends the voices whose clips have played out by game time `time`.
	void UpdateTo(double time);

	const std::vector<SoundRecord> &Records() const { return records; }
	// Records of one kind, in order.
	std::vector<SoundRecord> RecordsOf(SoundRecord::Kind kind) const;
	// The voices still playing, oldest first.
	std::vector<uint64_t> PlayingVoices() const;
	// A playing voice's volume and clip; 0 and "" when it does not play.
	float VoiceVolume(uint64_t voice) const;
	std::string VoiceClip(uint64_t voice) const;
	void ClearRecords() { records.clear(); }

private:
	struct Voice {
		uint64_t id;
		std::string clip;
		float length;
		bool loop;
		float volume;
		double start;
	};
	double Now() const;
	const Voice *Find(uint64_t voice) const;
	void Record(SoundRecord::Kind kind, uint64_t voice, const std::string &clip, float volume, bool loop);

	const World *clock;
	double now = 0;
	uint64_t nextVoice = 1;
	std::vector<Voice> voices;
	std::vector<SoundRecord> records;
};

} // namespace eng
