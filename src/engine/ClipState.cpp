/*
 * Reads the clip's length and the fraction played, both 0 without a clip.
 */
#include "engine/ClipState.h"

#include "engine/AnimationClip.h"

namespace eng {

float ClipState::Length() const
{
	return clip ? clip->length : 0.f;
}

float ClipState::NormalizedTime() const
{
	const float length = Length();
	return length > 0 ? time / length : 0.f;
}

} // namespace eng
