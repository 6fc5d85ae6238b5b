// The board's entry and exit slides and the encouragement popup.
#include "board/CompoundManager.h"

#include "board/BoardHost.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "guide/GuideController.h"
#include "shared/UiManager.h"

namespace wl {

// Moves the whole board by tweening its parent object, up into view for a new game and down out of
// view once it is cleared. GameStart first drops the parent to y -22, and EntryCompletion runs
// when the rise ends, so the HUD menu and the tutorial's pointing hand appear only after the board
// has settled. HeartenShow stands apart: it picks a popup picture from the length of the current
// chain.
void CompoundManager::GameStart()
{
	eng::SceneObject &board = *_itemsParent;
	board.SetPosition({_itemsParentPosX, -22.f, 0.f});
	eng::Ref<CompoundManager> self(this);
	GetWorld().GetTweens().Move(board, {_itemsParentPosX, _itemsParentPosY, 0.f}, 0.5f, [self] {
		if(self)
			self->EntryCompletion();
	});
}

void CompoundManager::EntryCompletion()
{
	UiManager &hud = *UiManager::THIS(GetWorld());
	hud._dedemandMenu->Object().SetActive(true);
	if(!IsTutorialBoard())
		return;
	eng::Camera &ui = *BoardHost::Of(GetWorld()).UiCamera();
	// Tile 5 is one of the three whose colliders CreateGame leaves on for this board, so the hand
	// points at something that can be picked.
	Item &target = *_items.at(5);
	const glm::vec3 p = ui.ScreenToWorldPoint(ui.WorldToScreenPoint(target.Object().Position()));
	eng::SceneObject &marker = hud._itemMove->Object();
	marker.SetPosition({p.x, p.y, marker.Position().z});
	eng::RectTransform *markerRect = marker.GetComponent<eng::RectTransform>();
	GuideController &guide = *GuideController::THIS(GetWorld());
	guide.Guide(markerRect, false, 1.1f, 1.0f);
	guide._hand->Object().SetActive(true);
	eng::RectTransform &hand = *guide._hand->Object().GetComponent<eng::RectTransform>();
	hand.SetAnchoredPosition({hand.AnchoredPosition().x, markerRect->AnchoredPosition().y - 50.f});
}

void CompoundManager::GameClear()
{
	eng::World *world = &GetWorld();
	// Only the world is captured, so the completion does not need the board to exist still.
	world->GetTweens().Move(*_itemsParent, {_itemsParentPosX, -22.f, 0.f}, 1.0f, [world] {
		LevelItem &level = *BoardHost::Of(*world).NowLevel();
		level.AnimContinue();
		level.AnimClose(level._moveParaName.at(static_cast<size_t>(level._leveNum)));
		level.Animopen(BoardHost::Of(*world).LevelParaName());
	});
}

eng::Sequence CompoundManager::HeartenShow()
{
	UiManager &hud = *UiManager::THIS(GetWorld());
	hud._hearten->SetActive(true);
	const size_t n = _selectItems.size();
	if(n == 3)
		hud._heartenImage->sprite = hud._heartenSprite.at(0);
	else if(n == 4)
		hud._heartenImage->sprite = hud._heartenSprite.at(1);
	else if(n > 4)
		hud._heartenImage->sprite = hud._heartenSprite.at(2);
	eng::SceneObject &popup = hud._heartenImage->Object();
	popup.SetLocalScale({0.5f, 0.5f, 1.f});
	GetWorld().GetTweens().Scale(popup, {1.f, 1.f, 1.f}, 0.5f);
	eng::Ref<UiManager> ref(&hud);
	// The popup grows for 0.5 s, so it stays at full size for a quarter of a second.
	co_await eng::WaitSeconds{0.75f};
	ref->_hearten->SetActive(false);
}

} // namespace wl
