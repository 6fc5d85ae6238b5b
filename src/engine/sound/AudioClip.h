// AudioClip: a sound asset (music or effect). The sound device decodes the
// file; the clip knows its length. Headless runs never decode.
#pragma once

#include "engine/core/Asset.h"

#include <string>

namespace eng {

class AudioClip : public Asset {
public:
	static constexpr const char *AssetKind = "sound";
	const char *Kind() const override { return AssetKind; }

	std::string name;
	std::string file; // absolute path of the file on disk
	float length = 0; // seconds, when known
};

} // namespace eng
