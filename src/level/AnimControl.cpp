/*
 * Forwards the AnimPlay operation to the animator; it only sets the parameter to true, so turning
 * it off is left to others.
 */
#include "level/AnimControl.h"

namespace wl {

void AnimControl::Describe(eng::TypeBuilder<AnimControl> &t)
{
	t.Field("_anim", &AnimControl::_anim);
	t.Field("_paraText", &AnimControl::_paraText);
	t.Operation("AnimPlay", &AnimControl::AnimPlay);
}
ENG_DEFINE_COMPONENT(AnimControl)

void AnimControl::AnimPlay()
{
	_anim->SetBool(_paraText, true);
}

void AnimControl::CheckContent(eng::ContentCheck &check) const
{
	// Tests the stored id itself, not the object it resolves to.
	if(_anim.RawId().IsNone())
		check.Error("/_anim", "the animator whose parameter AnimPlay sets");
}

} // namespace wl
