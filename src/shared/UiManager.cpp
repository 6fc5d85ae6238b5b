/*
 * Sets up the game's menus and keeps the speech bubble in step with the level. The first frame
 * publishes the component in its world, hides what must not show yet and places the bubble over
 * the demand anchor; each later frame copies the current level's dialog picture into it. Both
 * steps go through LevelHost, so a host has to be published in the same world before they run.
 */
#include "shared/UiManager.h"

#include "engine/core/World.h"
#include "engine/core/WorldInstance.h"
#include "engine/render/Camera.h"
#include "shared/LevelHost.h"

namespace wl {

// Looks up what OnFirstFrame publishes, so the component cannot be found through here before its
// first frame.
eng::Ref<UiManager> UiManager::THIS(const eng::World &world)
{
	return eng::WorldInstance<UiManager>::Find(world);
}

void UiManager::Describe(eng::TypeBuilder<UiManager> &t)
{
	t.Field("_failMenu", &UiManager::_failMenu).Required();
	t.Field("_winMenu", &UiManager::_winMenu).Required();
	t.Field("_gameStartButtons", &UiManager::_gameStartButtons).Required();
	t.Field("_NextlevelButton", &UiManager::_NextlevelButton).Required();
	t.Field("_nextButtion", &UiManager::_nextButtion).Required();
	t.Field("_win", &UiManager::_win).Required();
	t.Field("_fail", &UiManager::_fail).Required();
	t.Field("_otherFail", &UiManager::_otherFail).Required();
	t.Field("_winImage", &UiManager::_winImage).Required();
	t.Field("_failImage", &UiManager::_failImage).Required();
	t.Field("_otherFailImage", &UiManager::_otherFailImage).Required();
	t.Field("_winText", &UiManager::_winText).Required();
	t.Field("_failText", &UiManager::_failText).Required();
	t.Field("_otherFailText", &UiManager::_otherFailText).Required();
	t.Field("_dedemandMenu", &UiManager::_dedemandMenu).Required();
	t.Field("_demandImage", &UiManager::_demandImage).Required();
	t.Field("_talkText", &UiManager::_talkText).Required();
	// Not marked Required, unlike most fields here, yet DedemandPosMove reads its position.
	t.Field("_demandPos", &UiManager::_demandPos);
	t.Field("_hearten", &UiManager::_hearten).Required();
	t.Field("_heartenImage", &UiManager::_heartenImage).Required();
	t.Field("_heartenSprite", &UiManager::_heartenSprite);
	t.Field("_itemMove", &UiManager::_itemMove).Required();
	t.Field("_winEffect", &UiManager::_winEffect).Required();
}
ENG_DEFINE_COMPONENT(UiManager)

void UiManager::OnFirstFrame()
{
	eng::WorldInstance<UiManager>::Set(*this);
	_winEffect->SetActive(false);
	_itemMove->Object().SetActive(false);
	_nextButtion->Object().SetActive(false);
	_failMenu->SetActive(false);
	_winMenu->SetActive(false);
	_win->Object().SetActive(false);
	_fail->Object().SetActive(false);
	_otherFail->Object().SetActive(false);
	_hearten->SetActive(false);
	// Places the bubble for where the anchor and cameras are now; OnFrame does not repeat it, so a
	// later move needs another call.
	DedemandPosMove();
}

void UiManager::OnFrame()
{
	// Read afresh each frame, so the picture follows when the host changes to another level.
	_dedemandMenu->sprite = LevelHost::Of(GetWorld()).NowLevel()->_dialogImg;
}

void UiManager::DedemandPosMove()
{
	eng::Camera *main = eng::Camera::Main(GetWorld());
	if(!main)
		throw eng::MissingReference("there is no main camera");
	// The anchor belongs to the main camera's view and the bubble to the UI camera's, so the point
	// goes through screen coordinates, the space both share.
	const glm::vec3 screen = main->WorldToScreenPoint(_demandPos->Position());
	const glm::vec3 world = LevelHost::Of(GetWorld()).UiCamera()->ScreenToWorldPoint(screen);
	eng::SceneObject &bubble = _dedemandMenu->Object();
	// Starts from the bubble's own position so that its z survives: a bubble at z 5 and a
	// converted point (2, 3, 9) give (2, 3, 5).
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
