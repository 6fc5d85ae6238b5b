// Registration of the sound room: the SoundSource component and the asset
// kind "sound" (.wav and .ogg files).
#pragma once

namespace eng {

// Registers the room's component type and its asset loader.
void RegisterSoundTypes();

} // namespace eng
