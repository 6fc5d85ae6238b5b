/*
 * Turns a state's clip time into a fraction of its clip, reading 0 when there is no length.
 */
#include "engine/anim/AnimationState.h"

#include "engine/anim/AnimationClip.h"

namespace eng {

float AnimationState::Length() const
{
	return clip ? clip->length : 0.f;
}

float AnimationState::NormalizedTime() const
{
	const float length = Length();
	return length > 0 ? time / length : 0.f;
}

} // namespace eng
