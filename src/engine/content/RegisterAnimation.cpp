/*
 * Enters the animation components in the type registry and ties the clip and animator file
 * suffixes to their asset kinds and load functions, so that the content library can find a loader
 * for either file.
 */
#include "engine/content/RegisterAnimation.h"

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/content/ContentLibrary.h"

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
