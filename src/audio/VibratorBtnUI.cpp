/*
 * Ties a HUD button to the vibration switch through the steps in ToggleBody. A click flips the
 * switch, which calls UpdateInfo back with the new state, and that picks the picture.
 */
#include "audio/VibratorBtnUI.h"

#include "audio/HapticTypes.h"
#include "audio/ToggleBody.h"
#include "audio/VibratorManager.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace wl {

void VibratorBtnUI::Describe(eng::TypeBuilder<VibratorBtnUI> &t)
{
	t.Field("btn", &VibratorBtnUI::btn);
	t.Field("btnImg", &VibratorBtnUI::btnImg);
	t.Field("vibratorOnSprite", &VibratorBtnUI::vibratorOnSprite);
	t.Field("vibratorOffSprite", &VibratorBtnUI::vibratorOffSprite);
	t.Operation("OnClick", &VibratorBtnUI::OnClick);
	t.Operation("UpdateInfo", &VibratorBtnUI::UpdateInfo);
}
ENG_DEFINE_COMPONENT(VibratorBtnUI)

void VibratorBtnUI::OnCreate()
{
	if(VibratorManager::IsiPadOriPod(GetWorld()))
	{
		Object().SetActive(false);
		// Returning before Create leaves firstload false, so OnFirstFrame would bind nothing even
		// if it ran on the hidden object.
		return;
	}
	ToggleBody<VibratorBtnUI, VibratorManager>::Create(*this, "VibratorBtnUI");
}

void VibratorBtnUI::OnFirstFrame()
{
	ToggleBody<VibratorBtnUI, VibratorManager>::FirstFrame(*this);
}

void VibratorBtnUI::CheckContent(eng::ContentCheck &check) const
{
	ToggleBody<VibratorBtnUI, VibratorManager>::Check(*this, check, "vibration", "/vibratorOnSprite",
		"/vibratorOffSprite");
}

void VibratorBtnUI::OnClick()
{
	eng::World &world = GetWorld();
	// Flipped first, because Trigger reads the switch: from off to on the tick plays, from on to
	// off Trigger returns early.
	VibratorManager::Switch(world);
	VibratorManager::Trigger(world, static_cast<int>(HapticTypes::LightImpact));
}

void VibratorBtnUI::UpdateInfo(bool isVibratorEnable)
{
	ToggleBody<VibratorBtnUI, VibratorManager>::Show(*this, isVibratorEnable);
}

} // namespace wl
