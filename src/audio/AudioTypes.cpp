#include "audio/AudioTypes.h"

#include "audio/VibratorManager.h"
#include "engine/Reflection.h"

void RegisterAudioTypes()
{
	eng::TypeRegistry::Register(VibratorManager::StaticTypeInfo());
}
