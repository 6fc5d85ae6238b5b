/*
 * Hands the engine's type registry the static type records of nine component types, the game
 * controller, the level record and the HUD among them.
 */
#include "level/GameTypes.h"

#include "board/CompoundManager.h"
#include "board/EffectItem.h"
#include "board/Item.h"
#include "guide/GuideController.h"
#include "level/BoardVisibility.h"
#include "level/GameManager.h"
#include "level/LevelItem.h"
#include "level/StageProgress.h"
#include "level/UiManager.h"

namespace wl {

void RegisterGameTypes()
{
	using eng::TypeRegistry;
	// StaticTypeInfo is called on the class itself, so no component has to exist when this runs.
	TypeRegistry::Register(GameManager::StaticTypeInfo());
	TypeRegistry::Register(LevelItem::StaticTypeInfo());
	TypeRegistry::Register(UiManager::StaticTypeInfo());
	TypeRegistry::Register(CompoundManager::StaticTypeInfo());
	TypeRegistry::Register(Item::StaticTypeInfo());
	TypeRegistry::Register(EffectItem::StaticTypeInfo());
	TypeRegistry::Register(GuideController::StaticTypeInfo());
	TypeRegistry::Register(StageProgress::StaticTypeInfo());
	TypeRegistry::Register(BoardVisibility::StaticTypeInfo());
}

} // namespace wl
