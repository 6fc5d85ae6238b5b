// make_music: synthesises the game's two sounds from nothing but arithmetic.
//
//   music.wav  a calm 32-second loop (60 beats a minute, eight bars in F
//              major: soft pad chords, a round bass, a bell-like arpeggio and
//              a slow melody, with a little reverb), stereo, 44.1 kHz, 16-bit.
//   click.wav  a short wooden button click, mono, 44.1 kHz, 16-bit.
//
// The loop is seamless by construction: every note is written into a ring
// buffer one loop long, so a note that rings past the end carries on at the
// start, and the reverb runs over the loop twice and keeps the second pass,
// so its tail at the end of the loop is what flows into the start. Nothing in
// it is random: the same program writes the same samples.
//
// Usage: make_music --out FOLDER      (then `sox music.wav -C 3 music.ogg`;
// the build target `sounds` does both and writes content/sounds/).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int Rate = 44100;
constexpr double Pi = 3.14159265358979323846;
constexpr double Beat = 1.0; // seconds (60 beats a minute)
constexpr int Bars = 8;
constexpr int BeatsPerBar = 4;
constexpr double LoopSeconds = Bars * BeatsPerBar * Beat;
constexpr size_t LoopFrames = static_cast<size_t>(LoopSeconds * Rate);

// A MIDI note number's frequency.
double Frequency(int note)
{
	return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// Two channels of float samples, one loop long, written around the end.
struct Ring {
	std::vector<float> left = std::vector<float>(LoopFrames, 0.f);
	std::vector<float> right = std::vector<float>(LoopFrames, 0.f);
	void Add(size_t frame, float l, float r)
	{
		left[frame % LoopFrames] += l;
		right[frame % LoopFrames] += r;
	}
	static size_t FrameAt(double seconds) { return static_cast<size_t>(std::llround(seconds * Rate)); }
};

// Pan -1 (left) to 1 (right), equal power.
std::array<float, 2> Pan(double value, double pan)
{
	const double angle = (pan + 1) * Pi / 4;
	return {static_cast<float>(value * std::cos(angle)), static_cast<float>(value * std::sin(angle))};
}

// A slow pad note: three slightly detuned sines, a soft swell and a long release.
void Pad(Ring &ring, double start, double length, int note, double gain, double pan)
{
	const double attack = 1.2, release = 1.8;
	const double f = Frequency(note);
	const double detune[3] = {0.9985, 1.0, 1.0016};
	const size_t frames = static_cast<size_t>((length + release) * Rate);
	const size_t first = Ring::FrameAt(start);
	for(size_t i = 0; i < frames; ++i)
	{
		const double t = static_cast<double>(i) / Rate;
		double envelope = t < attack ? 0.5 - 0.5 * std::cos(Pi * t / attack) : 1.0;
		if(t > length)
			envelope *= std::exp(-(t - length) * 3.0 / release);
		double value = 0;
		for(double d : detune)
			value += std::sin(2 * Pi * f * d * t + d * 7.0);
		value += 0.25 * std::sin(2 * Pi * f * 2.0 * t); // a little brightness
		const auto [l, r] = Pan(value * envelope * gain / 3.0, pan);
		ring.Add(first + i, l, r);
	}
}

// A round bass note: a sine with a touch of its octave, quick start, slow decay.
void Bass(Ring &ring, double start, int note, double gain)
{
	const double f = Frequency(note);
	const size_t frames = static_cast<size_t>(2.5 * Rate);
	const size_t first = Ring::FrameAt(start);
	for(size_t i = 0; i < frames; ++i)
	{
		const double t = static_cast<double>(i) / Rate;
		const double envelope = std::min(1.0, t / 0.015) * std::exp(-t / 0.9);
		const double value = std::sin(2 * Pi * f * t) + 0.2 * std::sin(4 * Pi * f * t);
		const auto [l, r] = Pan(value * envelope * gain, 0.0);
		ring.Add(first + i, l, r);
	}
}

// A soft bell: two-operator FM whose brightness fades faster than the note.
void Bell(Ring &ring, double start, int note, double gain, double pan)
{
	const double f = Frequency(note);
	const size_t frames = static_cast<size_t>(2.0 * Rate);
	const size_t first = Ring::FrameAt(start);
	for(size_t i = 0; i < frames; ++i)
	{
		const double t = static_cast<double>(i) / Rate;
		const double envelope = std::min(1.0, t / 0.004) * std::exp(-t / 0.55);
		const double index = 1.2 * std::exp(-t / 0.15);
		const double value = std::sin(2 * Pi * f * t + index * std::sin(2 * Pi * f * 2.0 * t));
		const auto [l, r] = Pan(value * envelope * gain, pan);
		ring.Add(first + i, l, r);
	}
}

// A gentle flute-like lead: a sine and its octave with a slow vibrato.
void Lead(Ring &ring, double start, double length, int note, double gain)
{
	const double f = Frequency(note);
	const double attack = 0.12, release = 0.5;
	const size_t frames = static_cast<size_t>((length + release) * Rate);
	const size_t first = Ring::FrameAt(start);
	double phase = 0;
	for(size_t i = 0; i < frames; ++i)
	{
		const double t = static_cast<double>(i) / Rate;
		double envelope = std::min(1.0, t / attack);
		if(t > length)
			envelope *= std::exp(-(t - length) * 5.0 / release);
		const double vibrato = 1.0 + 0.003 * std::sin(2 * Pi * 5.0 * t) * std::min(1.0, t / 0.6);
		phase += 2 * Pi * f * vibrato / Rate;
		const double value = std::sin(phase) + 0.18 * std::sin(2 * phase);
		const auto [l, r] = Pan(value * envelope * gain, 0.1);
		ring.Add(first + i, l, r);
	}
}

// A small Schroeder reverb (four damped combs, two all-passes) per channel.
class Reverb {
public:
	explicit Reverb(int spread)
	{
		for(int d : {1116, 1188, 1277, 1356})
			combs.push_back({std::vector<float>(static_cast<size_t>(d + spread), 0.f), 0, 0.f});
		for(int d : {556, 441})
			passes.push_back({std::vector<float>(static_cast<size_t>(d + spread), 0.f), 0, 0.f});
	}
	float Process(float in)
	{
		float out = 0;
		for(Line &c : combs)
		{
			const float delayed = c.buffer[c.at];
			c.filter = delayed * (1 - Damping) + c.filter * Damping;
			c.buffer[c.at] = in + c.filter * Feedback;
			c.at = (c.at + 1) % c.buffer.size();
			out += delayed;
		}
		for(Line &a : passes)
		{
			const float delayed = a.buffer[a.at];
			a.buffer[a.at] = out + delayed * 0.5f;
			a.at = (a.at + 1) % a.buffer.size();
			out = delayed - out;
		}
		return out * 0.25f;
	}

private:
	struct Line {
		std::vector<float> buffer;
		size_t at;
		float filter;
	};
	static constexpr float Feedback = 0.80f;
	static constexpr float Damping = 0.35f;
	std::vector<Line> combs;
	std::vector<Line> passes;
};

// Runs the reverb over the loop twice and mixes the second pass in, so the
// tail at the end of the loop is the one that continues at its start.
void AddReverb(Ring &ring, float wet)
{
	Reverb left(0), right(23);
	std::vector<float> outLeft(LoopFrames), outRight(LoopFrames);
	for(int pass = 0; pass < 2; ++pass)
		for(size_t i = 0; i < LoopFrames; ++i)
		{
			outLeft[i] = left.Process(ring.left[i]);
			outRight[i] = right.Process(ring.right[i]);
		}
	for(size_t i = 0; i < LoopFrames; ++i)
	{
		ring.left[i] += wet * outLeft[i];
		ring.right[i] += wet * outRight[i];
	}
}

void Compose(Ring &ring)
{
	// One chord a bar: Fmaj7, Am7, Dm7, Bbmaj7, Fmaj7, Gm7, Bbmaj7, Csus4 (back to F at the seam).
	const std::array<std::array<int, 4>, Bars> chords = {{{53, 57, 60, 64}, {57, 60, 64, 67}, {50, 53, 57, 60},
		{46, 50, 53, 57}, {53, 57, 60, 64}, {55, 58, 62, 65}, {46, 50, 53, 57}, {48, 53, 55, 60}}};
	const std::array<int, Bars> roots = {41, 45, 38, 46, 41, 43, 46, 48};
	// The arpeggio steps through the chord, an octave up, on eighth notes with a rest on the last one.
	const std::array<int, 8> arpeggio = {0, 1, 2, 3, 2, 1, 2, -1};
	// The melody: (bar, beat, length in beats, note); F major pentatonic, slow.
	struct Note {
		int bar;
		double beat, length;
		int note;
	};
	const Note melody[] = {{0, 0, 1.5, 72}, {0, 1.5, 0.5, 74}, {0, 2, 2, 76}, {1, 0, 3, 76}, {1, 3, 1, 74},
		{2, 0, 2, 72}, {2, 2, 2, 69}, {3, 0, 4, 70}, {4, 0, 1.5, 72}, {4, 1.5, 0.5, 74}, {4, 2, 2, 77}, {5, 0, 2, 79},
		{5, 2, 2, 77}, {6, 0, 3, 74}, {6, 3, 1, 72}, {7, 0, 4, 72}};

	for(int bar = 0; bar < Bars; ++bar)
	{
		const double start = bar * BeatsPerBar * Beat;
		for(size_t n = 0; n < 4; ++n)
			Pad(ring, start, BeatsPerBar * Beat, chords[static_cast<size_t>(bar)][n], 0.055,
				-0.5 + static_cast<double>(n) / 3.0);
		Bass(ring, start, roots[static_cast<size_t>(bar)], 0.22);
		Bass(ring, start + 2 * Beat, roots[static_cast<size_t>(bar)] + 7, 0.14);
		for(size_t step = 0; step < arpeggio.size(); ++step)
		{
			if(arpeggio[step] < 0)
				continue;
			const int note = chords[static_cast<size_t>(bar)][static_cast<size_t>(arpeggio[step])] + 12;
			Bell(ring, start + static_cast<double>(step) * Beat / 2, note, step == 0 ? 0.10 : 0.075,
				step % 2 ? 0.35 : -0.35);
		}
	}
	for(const Note &n : melody)
		Lead(ring, (n.bar * BeatsPerBar + n.beat) * Beat, n.length * Beat - 0.05, n.note, 0.07);
	AddReverb(ring, 0.35f);
}

// The short click: a bright knock and a lower body, both gone within 40 ms.
std::vector<float> Click()
{
	const size_t frames = static_cast<size_t>(0.06 * Rate);
	std::vector<float> out(frames);
	for(size_t i = 0; i < frames; ++i)
	{
		const double t = static_cast<double>(i) / Rate;
		const double attack = t < 0.001 ? 0.5 - 0.5 * std::cos(Pi * t / 0.001) : 1.0;
		const double knock = std::sin(2 * Pi * 1850 * t) * std::exp(-t / 0.004);
		const double body = std::sin(2 * Pi * 620 * t) * std::exp(-t / 0.010);
		// A short fade at the very end, so the last sample is silence.
		const double end = std::min(1.0, (0.06 - t) / 0.005);
		out[i] = static_cast<float>(attack * end * (0.55 * knock + 0.45 * body));
	}
	return out;
}

// Scales interleaved samples so the loudest is at `peak`.
void Normalise(std::vector<float> &samples, float peak)
{
	float loudest = 0;
	for(float s : samples)
		loudest = std::max(loudest, std::abs(s));
	if(loudest > 0)
		for(float &s : samples)
			s *= peak / loudest;
}

void Put16(std::ofstream &out, uint16_t v)
{
	const char b[2] = {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
	out.write(b, 2);
}

void Put32(std::ofstream &out, uint32_t v)
{
	for(int i = 0; i < 4; ++i)
		out.put(static_cast<char>((v >> (8 * i)) & 0xff));
}

// Writes interleaved float samples (-1..1) as a 16-bit PCM WAV file.
bool WriteWav(const std::filesystem::path &file, const std::vector<float> &samples, int channels)
{
	std::ofstream out(file, std::ios::binary);
	const uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
	out.write("RIFF", 4);
	Put32(out, 36 + bytes);
	out.write("WAVEfmt ", 8);
	Put32(out, 16);
	Put16(out, 1); // PCM
	Put16(out, static_cast<uint16_t>(channels));
	Put32(out, Rate);
	Put32(out, static_cast<uint32_t>(Rate * channels * 2));
	Put16(out, static_cast<uint16_t>(channels * 2));
	Put16(out, 16);
	out.write("data", 4);
	Put32(out, bytes);
	for(float s : samples)
	{
		const long v = std::lround(std::clamp(s, -1.f, 1.f) * 32767.f);
		Put16(out, static_cast<uint16_t>(static_cast<int16_t>(v)));
	}
	return static_cast<bool>(out);
}

} // namespace

int main(int argc, char **argv)
{
	if(argc != 3 || std::strcmp(argv[1], "--out") != 0)
	{
		std::fprintf(stderr, "usage: make_music --out FOLDER\n");
		return 2;
	}
	const std::filesystem::path folder = argv[2];
	std::error_code error;
	std::filesystem::create_directories(folder, error);

	Ring ring;
	Compose(ring);
	std::vector<float> music(LoopFrames * 2);
	for(size_t i = 0; i < LoopFrames; ++i)
	{
		music[2 * i] = ring.left[i];
		music[2 * i + 1] = ring.right[i];
	}
	Normalise(music, 0.7f);
	std::vector<float> click = Click();
	Normalise(click, 0.6f);

	if(!WriteWav(folder / "music.wav", music, 2) || !WriteWav(folder / "click.wav", click, 1))
	{
		std::fprintf(stderr, "make_music: cannot write to %s\n", folder.string().c_str());
		return 1;
	}
	std::printf("make_music: music.wav (%.0f s loop) and click.wav in %s\n", LoopSeconds, folder.string().c_str());
	return 0;
}
