/*
 * Adds the vibration manager's type description to the engine's type registry.
 */
#include "audio/AudioTypes.h"

#include "audio/VibratorManager.h"
#include "engine/Reflection.h"

namespace wl {

void RegisterAudioTypes()
{
	eng::TypeRegistry::Register(VibratorManager::StaticTypeInfo());
}

} // namespace wl
