/*
 * Ties a HUD button to the sound switch, with the shared steps left to ToggleBody. A click does
 * not touch the picture itself; the switch calls UpdateInfo back, which was bound on the first
 * frame.
 */
#include "audio/SoundBtnUI.h"

#include "audio/AudioManager.h"
#include "audio/ToggleBody.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace wl {

void SoundBtnUI::Describe(eng::TypeBuilder<SoundBtnUI> &t)
{
	t.Field("btn", &SoundBtnUI::btn);
	t.Field("btnImg", &SoundBtnUI::btnImg);
	t.Field("soundOnSprite", &SoundBtnUI::soundOnSprite);
	t.Field("soundOffSprite", &SoundBtnUI::soundOffSprite);
	t.Operation("OnClick", &SoundBtnUI::OnClick);
	t.Operation("UpdateInfo", &SoundBtnUI::UpdateInfo);
}
ENG_DEFINE_COMPONENT(SoundBtnUI)

void SoundBtnUI::OnCreate()
{
	// With no button, this logs an error and leaves firstload false, so the first frame does not
	// bind and the switch never updates the picture.
	ToggleBody<SoundBtnUI, AudioManager>::Create(*this, "SoundBtnUI");
}

void SoundBtnUI::OnFirstFrame()
{
	ToggleBody<SoundBtnUI, AudioManager>::FirstFrame(*this);
}

void SoundBtnUI::CheckContent(eng::ContentCheck &check) const
{
	ToggleBody<SoundBtnUI, AudioManager>::Check(*this, check, "sound", "/soundOnSprite", "/soundOffSprite");
}

void SoundBtnUI::OnClick()
{
	eng::World &world = GetWorld();
	AudioManager::Switch(world);
	AudioManager::PlaySFX(world, 0);
}

void SoundBtnUI::UpdateInfo(bool isSoundOn)
{
	ToggleBody<SoundBtnUI, AudioManager>::Show(*this, isSoundOn);
}

} // namespace wl
