/*
 * Passes the static type record of each component class to the engine's type registry, in one flat
 * list. It covers the controller, level, HUD and board types, the guide and hole-mask types, and
 * the small camera and effect helpers. The function keeps no state and takes no input.
 */
#include "level/RegisterGame.h"

#include "board/CompoundManager.h"
#include "board/EffectItem.h"
#include "board/Item.h"
#include "guide/CuesDemo.h"
#include "guide/GuideController.h"
#include "guide/holemask/CircleImage.h"
#include "guide/holemask/HoleMaskDemo.h"
#include "guide/holemask/HoleMaskPanel.h"
#include "level/AnimControl.h"
#include "level/BoardVisibility.h"
#include "level/CameraAutoFix.h"
#include "level/GameManager.h"
#include "level/ProceduralQuad.h"
#include "level/ShowEffect.h"
#include "level/StageProgress.h"
#include "level/TallScreenCamera.h"
#include "level/mesh.h"
#include "shared/LevelItem.h"
#include "shared/UiManager.h"

namespace wl {

// A component type added to the game needs both its header among the includes above and a line in
// this list.
void RegisterGameTypes()
{
	using eng::TypeRegistry;
	TypeRegistry::Register(GameManager::StaticTypeInfo());
	TypeRegistry::Register(LevelItem::StaticTypeInfo());
	TypeRegistry::Register(UiManager::StaticTypeInfo());
	TypeRegistry::Register(CompoundManager::StaticTypeInfo());
	TypeRegistry::Register(Item::StaticTypeInfo());
	TypeRegistry::Register(EffectItem::StaticTypeInfo());
	TypeRegistry::Register(GuideController::StaticTypeInfo());
	TypeRegistry::Register(StageProgress::StaticTypeInfo());
	TypeRegistry::Register(BoardVisibility::StaticTypeInfo());
	TypeRegistry::Register(CameraAutoFix::StaticTypeInfo());
	TypeRegistry::Register(ProceduralQuad::StaticTypeInfo());
	TypeRegistry::Register(ShowEffect::StaticTypeInfo());
	TypeRegistry::Register(AnimControl::StaticTypeInfo());
	// This is the game's own lower-case marker component, not the engine's eng::Mesh.
	TypeRegistry::Register(mesh::StaticTypeInfo());
	TypeRegistry::Register(TallScreenCamera::StaticTypeInfo());
	// BaseImage has no header of its own name in the list above; its declaration arrives through
	// one of the other includes, so removing an include that looks unrelated can break this line.
	TypeRegistry::Register(BaseImage::StaticTypeInfo());
	TypeRegistry::Register(CircleImage::StaticTypeInfo());
	TypeRegistry::Register(HoleMaskPanel::StaticTypeInfo());
	TypeRegistry::Register(HoleMaskDemo::StaticTypeInfo());
	TypeRegistry::Register(CuesDemo::StaticTypeInfo());
}

} // namespace wl
