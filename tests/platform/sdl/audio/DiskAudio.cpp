/*
 * Captures what SDL's disk audio driver writes and makes tones to play through it. AudioDriver
 * selects the driver through environment variables, so it must exist before the sound device is
 * opened. A test notes a position with Written, polls with WaitFor until enough samples follow,
 * then takes them with Read and measures them with Rms or Peak. Positions count 16-bit samples,
 * not bytes.
 */
#include "platform/sdl/audio/DiskAudio.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include <unistd.h>

namespace audiotest {

namespace {
std::filesystem::path TempFile(const std::string &name)
{
	// The process id keeps test programs running side by side from sharing a file.
	return std::filesystem::temp_directory_path() / ("wishlink-" + std::to_string(getpid()) + "-" + name);
}

// The tone files this test program wrote, removed when it exits.
struct WrittenFiles {
	std::vector<std::filesystem::path> paths;
	~WrittenFiles()
	{
		std::error_code error;
		for(const std::filesystem::path &path : paths)
			std::filesystem::remove(path, error);
	}
};
WrittenFiles &WrittenTones()
{
	// Built on first use and destroyed at normal program exit, so tones outlive the test that
	// wrote them.
	static WrittenFiles files;
	return files;
}

// Writes the low byte first, as WAV needs on any host: 44100 (0xAC44) in 4 bytes becomes 44 AC 00
// 00.
void Put(std::ofstream &out, uint32_t v, int bytes)
{
	for(int i = 0; i < bytes; ++i)
		out.put(static_cast<char>((v >> (8 * i)) & 0xff));
}
} // namespace

AudioDriver::AudioDriver(const std::string &driver, const std::string &name)
{
	setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
	// Other drivers leave `file` empty, which tells the destructor there is nothing to remove.
	if(driver != "disk")
		return;
	file = TempFile(name + ".raw");
	std::filesystem::remove(file);
	setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
}

AudioDriver::~AudioDriver()
{
	if(!file.empty())
	{
		std::error_code error;
		std::filesystem::remove(file, error);
	}
	unsetenv("SDL_AUDIODRIVER");
	unsetenv("SDL_DISKAUDIOFILE");
}

size_t AudioDriver::Written() const
{
	std::error_code error;
	const auto bytes = std::filesystem::file_size(file, error);
	// A file that does not exist yet counts as 0 samples, so WaitFor can poll before the driver
	// creates it.
	return error ? 0 : static_cast<size_t>(bytes / 2);
}

void AudioDriver::WaitFor(size_t from, size_t count) const
{
	// The samples come at the sound thread's pace, which a busy machine slows
	// down; the wait ends as soon as they are there, and the cap is only a last
	// guard against a driver that stopped (the caller then sees too few samples).
	const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
	while(Written() < from + count && std::chrono::steady_clock::now() < give_up)
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

std::vector<int16_t> AudioDriver::Read(size_t from) const
{
	std::ifstream in(file, std::ios::binary);
	in.seekg(static_cast<std::streamoff>(from * 2));
	std::vector<int16_t> out;
	int16_t sample = 0;
	// A lone trailing byte fails the read and is dropped.
	while(in.read(reinterpret_cast<char *>(&sample), 2))
		out.push_back(sample);
	return out;
}

double Rms(const std::vector<int16_t> &samples)
{
	if(samples.empty())
		return 0;
	double sum = 0;
	for(int16_t s : samples)
		sum += static_cast<double>(s) * s;
	return std::sqrt(sum / static_cast<double>(samples.size()));
}

int Peak(const std::vector<int16_t> &samples)
{
	int peak = 0;
	for(int16_t s : samples)
		peak = std::max(peak, std::abs(static_cast<int>(s)));
	return peak;
}

std::filesystem::path WriteTone(const std::string &name, double frequency, double seconds, double amplitude)
{
	const std::filesystem::path path = TempFile(name + ".wav");
	WrittenTones().paths.push_back(path);
	const uint32_t rate = 44100;
	const uint32_t frames = static_cast<uint32_t>(seconds * rate);
	std::ofstream out(path, std::ios::binary);
	out.write("RIFF", 4);
	// The size of all that follows this field: 36 header bytes plus the samples. One second gives
	// 36 + 88200 = 88236.
	Put(out, 36 + frames * 2, 4);
	out.write("WAVEfmt ", 8);
	Put(out, 16, 4);
	Put(out, 1, 2);
	Put(out, 1, 2);
	Put(out, rate, 4);
	Put(out, rate * 2, 4);
	Put(out, 2, 2);
	Put(out, 16, 2);
	out.write("data", 4);
	Put(out, frames * 2, 4);
	for(uint32_t i = 0; i < frames; ++i)
	{
		const double v = amplitude * std::sin(2 * 3.14159265358979 * frequency * i / rate);
		// Amplitude must stay within 1 to fit 16 bits; 0.5 peaks near 16384.
		Put(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 32767))), 2);
	}
	return path;
}

} // namespace audiotest
