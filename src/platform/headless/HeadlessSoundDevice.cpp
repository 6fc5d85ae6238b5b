/*
 * Simulates playback by bookkeeping. Play adds a voice stamped with its start time, and Stop or an
 * update removes it, so the voices list holds just what still plays and queries are searches in it
 * by id. Requests and natural ends are also appended to the records, which outlive their voices.
 */
#include "platform/headless/HeadlessSoundDevice.h"

#include "engine/core/World.h"
#include "engine/sound/AudioClip.h"

#include <algorithm>

namespace eng {

uint64_t HeadlessSoundDevice::Play(const AudioClip &clip, float volume, bool loop)
{
	// Ids count up from 1 and are not reused, so the id of an ended voice cannot match a newer
	// one.
	const uint64_t id = nextVoice++;
	const std::string name = clip.Path().empty() ? clip.name : clip.Path();
	voices.push_back({id, name, clip.length, loop, volume, Now()});
	Record(SoundRecord::Kind::Play, id, name, volume, loop);
	return id;
}

void HeadlessSoundDevice::SetVolume(uint64_t voice, float volume)
{
	auto it = std::find_if(voices.begin(), voices.end(), [&](const Voice &v) { return v.id == voice; });
	if(it != voices.end())
		it->volume = volume;
	// A request for a voice that has ended is still recorded, with an empty clip name.
	Record(SoundRecord::Kind::SetVolume, voice, it != voices.end() ? it->clip : "", volume, false);
}

void HeadlessSoundDevice::Stop(uint64_t voice)
{
	auto it = std::find_if(voices.begin(), voices.end(), [&](const Voice &v) { return v.id == voice; });
	// Recorded before the erase, which would invalidate the iterator the clip name is read
	// through.
	Record(SoundRecord::Kind::Stop, voice, it != voices.end() ? it->clip : "", 0, false);
	if(it != voices.end())
		voices.erase(it);
}

bool HeadlessSoundDevice::IsPlaying(uint64_t voice) const
{
	return Find(voice) != nullptr;
}

void HeadlessSoundDevice::Update()
{
	if(clock)
		UpdateTo(Now());
}

void HeadlessSoundDevice::UpdateTo(double time)
{
	// An earlier time than the last one leaves the time as it was.
	now = std::max(now, time);
	for(size_t i = 0; i < voices.size();)
	{
		const Voice &v = voices[i];
		// A clip of length 2 started at time 1 ends at the first update that reaches 3. A length
		// of 0 counts as unknown.
		if(!v.loop && v.length > 0.f && now - v.start >= v.length)
		{
			Record(SoundRecord::Kind::End, v.id, v.clip, v.volume, false);
			// The next voice slides into this index, so i must not advance. The reference v is not
			// to be used after this.
			voices.erase(voices.begin() + static_cast<std::ptrdiff_t>(i));
			continue;
		}
		++i;
	}
}

std::vector<SoundRecord> HeadlessSoundDevice::RecordsOf(SoundRecord::Kind kind) const
{
	std::vector<SoundRecord> out;
	for(const SoundRecord &r : records)
		if(r.kind == kind)
			out.push_back(r);
	return out;
}

std::vector<uint64_t> HeadlessSoundDevice::PlayingVoices() const
{
	std::vector<uint64_t> out;
	for(const Voice &v : voices)
		out.push_back(v.id);
	return out;
}

float HeadlessSoundDevice::VoiceVolume(uint64_t voice) const
{
	const Voice *v = Find(voice);
	return v ? v->volume : 0.f;
}

std::string HeadlessSoundDevice::VoiceClip(uint64_t voice) const
{
	const Voice *v = Find(voice);
	return v ? v->clip : "";
}

double HeadlessSoundDevice::Now() const
{
	// The clock may have moved on since the last update, so requests between updates get its newer
	// time.
	return clock ? std::max(now, clock->Time()) : now;
}

const HeadlessSoundDevice::Voice *HeadlessSoundDevice::Find(uint64_t voice) const
{
	auto it = std::find_if(voices.begin(), voices.end(), [&](const Voice &v) { return v.id == voice; });
	return it == voices.end() ? nullptr : &*it;
}

void HeadlessSoundDevice::Record(SoundRecord::Kind kind, uint64_t voice, const std::string &clip, float volume,
	bool loop)
{
	records.push_back({kind, voice, clip, volume, loop, Now()});
}

} // namespace eng
