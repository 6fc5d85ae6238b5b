/*
 * Connects animation to the engine's registries: components by type info, file suffixes to asset
 * kinds, and kinds to loaders. Suffix and loader share one AssetKind constant, which is what leads
 * a file to its loader.
 */
#include "engine/AnimationTypes.h"

#include "engine/AnimationClip.h"
#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "engine/ClipPlayer.h"
#include "engine/ContentLibrary.h"

namespace eng {

void RegisterAnimationTypes()
{
	TypeRegistry::Register(ClipPlayer::StaticTypeInfo());
	TypeRegistry::Register(Animator::StaticTypeInfo());
	ContentLibrary::RegisterSuffix(".clip.json", AnimationClip::AssetKind);
	ContentLibrary::RegisterSuffix(".animator.json", AnimatorController::AssetKind);
	ContentLibrary::RegisterLoader(AnimationClip::AssetKind, &AnimationClip::LoadFile);
	ContentLibrary::RegisterLoader(AnimatorController::AssetKind, &AnimatorController::LoadFile);
}

} // namespace eng
