/*
 * Publishes the sound and vibration components to the engine's type registry in one call.
 */
#include "audio/RegisterAudio.h"

#include "audio/AudioManager.h"
#include "audio/BGMManager.h"
#include "audio/SFXManager.h"
#include "audio/SoundBtnUI.h"
#include "audio/VibratorBtnUI.h"
#include "audio/VibratorManager.h"
#include "engine/core/Reflection.h"

namespace wl {

void RegisterAudioTypes()
{
	eng::TypeRegistry::Register(AudioManager::StaticTypeInfo());
	// Each instantiation of the template is a type of its own, with a name built from its player's
	// type name, so both bases are registered beside the players.
	eng::TypeRegistry::Register(SoundManagerBase<BGMManager>::StaticTypeInfo());
	eng::TypeRegistry::Register(SoundManagerBase<SFXManager>::StaticTypeInfo());
	eng::TypeRegistry::Register(BGMManager::StaticTypeInfo());
	eng::TypeRegistry::Register(SFXManager::StaticTypeInfo());
	eng::TypeRegistry::Register(SoundBtnUI::StaticTypeInfo());
	eng::TypeRegistry::Register(VibratorManager::StaticTypeInfo());
	eng::TypeRegistry::Register(VibratorBtnUI::StaticTypeInfo());
}

} // namespace wl
