// Test helpers for the sound backend: SDL's disk audio driver writes every
// mixed buffer to a file in real time, so a test can play something and then
// read what would have reached the speakers. Also a WAV writer for test tones.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace audiotest {

// Points SDL's audio at a fresh disk file (or at `driver` alone) while it lives.
class AudioDriver {
public:
	// "disk" writes to a new file named after `name` in the temp folder; any
	// other driver is only named (e.g. one that does not exist).
	AudioDriver(const std::string &driver, const std::string &name);
	~AudioDriver();
	AudioDriver(const AudioDriver &) = delete;
	AudioDriver &operator=(const AudioDriver &) = delete;

	const std::filesystem::path &File() const { return file; }
	// Samples written so far (16-bit).
	size_t Written() const;
	// Waits until `count` more samples than `from` are written (at most a few seconds).
	void WaitFor(size_t from, size_t count) const;
	// The samples written from `from` to now.
	std::vector<int16_t> Read(size_t from) const;

private:
	std::filesystem::path file;
};

// Root mean square and peak of samples.
double Rms(const std::vector<int16_t> &samples);
int Peak(const std::vector<int16_t> &samples);

// A mono 44.1 kHz 16-bit WAV file holding a sine tone.
std::filesystem::path WriteTone(const std::string &name, double frequency, double seconds, double amplitude);

} // namespace audiotest
