#include "audio/SoundBtnUI.h"

#include "audio/AudioManager.h"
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
	eng::Button *button = btn ? btn->Object().GetComponent<eng::Button>() : nullptr;
	if(!button)
	{
		eng::Log::Error("SoundBtnUI: no button to listen to");
		return;
	}
	button->AddListener([self = eng::Ref<SoundBtnUI>(this)] {
		if(SoundBtnUI *toggle = self.Get())
			toggle->OnClick();
	});
	firstload = true;
}

void SoundBtnUI::OnFirstFrame()
{
	if(!firstload)
		return;
	firstload = false;
	AudioManager::BindEvent(
		GetWorld(),
		[self = eng::Ref<SoundBtnUI>(this)](bool on) {
			if(SoundBtnUI *toggle = self.Get())
				toggle->UpdateInfo(on);
		},
		this);
}

void SoundBtnUI::CheckContent(eng::ContentCheck &check) const
{
	if(!btn)
		check.Error("/btn", "the toggle's button");
	if(!btnImg)
		check.Error("/btnImg", "the image that shows the sound state");
	if(!soundOnSprite)
		check.Error("/soundOnSprite", "the picture shown while sound is on");
	if(!soundOffSprite)
		check.Error("/soundOffSprite", "the picture shown while sound is off");
}

void SoundBtnUI::OnClick()
{
	eng::World &world = GetWorld();
	AudioManager::Switch(world);
	AudioManager::PlaySFX(world, 0);
}

void SoundBtnUI::UpdateInfo(bool isSoundOn)
{
	if(eng::Image *image = btnImg.Get())
		image->sprite = isSoundOn ? soundOnSprite : soundOffSprite;
}

} // namespace wl
