#include "audio/VibratorBtnUI.h"

#include "audio/HapticTypes.h"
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
		return;
	}
	eng::Button *button = btn ? btn->Object().GetComponent<eng::Button>() : nullptr;
	if(!button)
	{
		eng::Log::Error("VibratorBtnUI: no button to listen to");
		return;
	}
	button->AddListener([self = eng::Ref<VibratorBtnUI>(this)] {
		if(VibratorBtnUI *toggle = self.Get())
			toggle->OnClick();
	});
	firstload = true;
}

void VibratorBtnUI::OnFirstFrame()
{
	if(!firstload)
		return;
	firstload = false;
	VibratorManager::BindEvent(
		GetWorld(),
		[self = eng::Ref<VibratorBtnUI>(this)](bool on) {
			if(VibratorBtnUI *toggle = self.Get())
				toggle->UpdateInfo(on);
		},
		this);
}

void VibratorBtnUI::CheckContent(eng::ContentCheck &check) const
{
	if(!btn)
		check.Error("/btn", "the toggle's button");
	if(!btnImg)
		check.Error("/btnImg", "the image that shows the vibration state");
	if(!vibratorOnSprite)
		check.Error("/vibratorOnSprite", "the picture shown while vibration is on");
	if(!vibratorOffSprite)
		check.Error("/vibratorOffSprite", "the picture shown while vibration is off");
}

void VibratorBtnUI::OnClick()
{
	eng::World &world = GetWorld();
	VibratorManager::Switch(world);
	VibratorManager::Trigger(world, static_cast<int>(HapticTypes::LightImpact));
}

void VibratorBtnUI::UpdateInfo(bool isVibratorEnable)
{
	if(eng::Image *image = btnImg.Get())
		image->sprite = isVibratorEnable ? vibratorOnSprite : vibratorOffSprite;
}

} // namespace wl
