/*
 * Enters the sound source component in the type registry and sends .wav and .ogg files to one
 * loader, which tells the formats apart by extension.
 */
#include "engine/content/RegisterSound.h"

#include "engine/content/ContentLibrary.h"
#include "engine/content/RenderContent.h"
#include "engine/sound/SoundSource.h"

namespace eng {

void RegisterSoundTypes()
{
	TypeRegistry::Register(SoundSource::StaticTypeInfo());

	ContentLibrary::RegisterSuffix(".wav", AudioClip::AssetKind);
	ContentLibrary::RegisterSuffix(".ogg", AudioClip::AssetKind);
	ContentLibrary::RegisterLoader(AudioClip::AssetKind,
		[](const std::string &path, const std::filesystem::path &file, ContentLibrary &,
			LoadContext &ctx) -> std::shared_ptr<Asset> { return LoadSoundFile(path, file, ctx); });
}

} // namespace eng
