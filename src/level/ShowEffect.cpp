/*
 * Switches effect objects on when content calls one of its two operations; neither switches an
 * effect off again.
 */
#include "level/ShowEffect.h"

#include "engine/core/SceneObject.h"
#include "level/GameManager.h"

namespace wl {

void ShowEffect::Describe(eng::TypeBuilder<ShowEffect> &t)
{
	t.Field("_effect", &ShowEffect::_effect);
	t.Operation("ShowWinEffect", &ShowEffect::ShowWinEffect);
	t.Operation("ShowThisEffect", &ShowEffect::ShowThisEffect);
}
ENG_DEFINE_COMPONENT(ShowEffect)

void ShowEffect::ShowWinEffect()
{
	// The level is looked up on every call, so the effect follows _nowlevel when the controller
	// replaces it.
	GameManager::THIS(GetWorld())->_nowlevel->_winEffect->SetActive(true);
}

void ShowEffect::ShowThisEffect()
{
	_effect->SetActive(true);
}

} // namespace wl
