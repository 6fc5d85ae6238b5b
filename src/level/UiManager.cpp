/*
 * Sets up the HUD and keeps its demand bubble current. The first frame publishes the HUD, hides
 * the menus, counters and effects that appear later, and places the bubble; each later step only
 * refreshes the bubble's picture from the current level. The game controller must therefore have
 * its UI camera by the HUD's first frame and a current level whenever OnFrame runs.
 */
#include "level/UiManager.h"

#include "engine/render/Camera.h"
#include "engine/core/World.h"
#include "level/GameManager.h"

namespace wl {

// One reference for the whole program: the HUD that ran its first frame last is the one found
// here.
eng::Ref<UiManager> UiManager::THIS;

void UiManager::Describe(eng::TypeBuilder<UiManager> &t)
{
	// The unusual spellings are part of the field names, and CheckContent's paths use the same
	// ones, so a member renamed here changes its content name too if the string follows.
	t.Field("_failMenu", &UiManager::_failMenu);
	t.Field("_winMenu", &UiManager::_winMenu);
	t.Field("_gameStartButtons", &UiManager::_gameStartButtons);
	t.Field("_NextlevelButton", &UiManager::_NextlevelButton);
	t.Field("_nextButtion", &UiManager::_nextButtion);
	t.Field("_win", &UiManager::_win);
	t.Field("_fail", &UiManager::_fail);
	t.Field("_otherFail", &UiManager::_otherFail);
	t.Field("_winImage", &UiManager::_winImage);
	t.Field("_failImage", &UiManager::_failImage);
	t.Field("_otherFailImage", &UiManager::_otherFailImage);
	t.Field("_winText", &UiManager::_winText);
	t.Field("_failText", &UiManager::_failText);
	t.Field("_otherFailText", &UiManager::_otherFailText);
	t.Field("_dedemandMenu", &UiManager::_dedemandMenu);
	t.Field("_demandImage", &UiManager::_demandImage);
	t.Field("_talkText", &UiManager::_talkText);
	t.Field("_demandPos", &UiManager::_demandPos);
	t.Field("_hearten", &UiManager::_hearten);
	t.Field("_heartenImage", &UiManager::_heartenImage);
	t.Field("_heartenSprite", &UiManager::_heartenSprite);
	t.Field("_itemMove", &UiManager::_itemMove);
	t.Field("_winEffect", &UiManager::_winEffect);
}
ENG_DEFINE_COMPONENT(UiManager)

void UiManager::OnFirstFrame()
{
	THIS = this;
	_winEffect->SetActive(false);
	_itemMove->Object().SetActive(false);
	_nextButtion->Object().SetActive(false);
	_failMenu->SetActive(false);
	_winMenu->SetActive(false);
	_win->Object().SetActive(false);
	_fail->Object().SetActive(false);
	_otherFail->Object().SetActive(false);
	_hearten->SetActive(false);
	DedemandPosMove();
}

void UiManager::OnFrame()
{
	_dedemandMenu->sprite = GameManager::THIS->_nowlevel->_dialogImg;
}

// Carries the anchor's position from the main camera's view into the UI camera's: world to screen
// with one, screen to world with the other. The bubble then appears over the anchor although
// different cameras are used. Throws when the world has no main camera.
void UiManager::DedemandPosMove()
{
	eng::Camera *main = eng::Camera::Main(GetWorld());
	if(!main)
		throw eng::MissingReference("there is no main camera");
	const glm::vec3 screen = main->WorldToScreenPoint(_demandPos->Position());
	const glm::vec3 world = GameManager::THIS->_uiCamera->ScreenToWorldPoint(screen);
	eng::SceneObject &bubble = _dedemandMenu->Object();
	// Only x and y are replaced; the bubble keeps its own z, and with it its depth in the HUD.
	glm::vec3 p = bubble.Position();
	p.x = world.x;
	p.y = world.y;
	bubble.SetPosition(p);
}

void UiManager::CheckContent(eng::ContentCheck &check) const
{
	if(_heartenSprite.size() < 3)
		check.Error("/_heartenSprite", "three encouragement pictures (chains of 3, 4 and 5 or more tiles)");
}

} // namespace wl
