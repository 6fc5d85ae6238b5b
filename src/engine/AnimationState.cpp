/*
 * Derives length and progress from the clip; a missing or zero-length clip gives 0.
 */
#include "engine/AnimationState.h"

#include "engine/AnimationClip.h"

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
