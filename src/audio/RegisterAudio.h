// The sound and haptics module's component types, for the content loader.
#pragma once

namespace wl {

// Registers every component type of src/audio/ with eng::TypeRegistry.
void RegisterAudioTypes();

} // namespace wl
