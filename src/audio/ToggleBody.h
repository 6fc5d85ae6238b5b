// ToggleBody: what the two HUD toggles (SoundBtnUI, VibratorBtnUI) do alike.
// Each toggle keeps its own content fields (btn, btnImg, its two pictures,
// reached through OnPicture() and OffPicture()) and its own click; these steps are written once:
// listening to the button's click, binding to the switch once before the
// first frame, the content check, and showing the on or off picture.
// A destroyed toggle is never called: its binding to the switch is dropped,
// and its click listener (which stays on a button that outlives it) does
// nothing.
#pragma once

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

#include <string>

namespace wl {

// Toggle: the component; Switch: its switch (AudioManager or VibratorManager).
template <class Toggle, class Switch>
struct ToggleBody {
	// Listens to the click of the button on btn's object.
	static void Create(Toggle &toggle, const char *name)
	{
		eng::Button *button = toggle.btn ? toggle.btn->Object().template GetComponent<eng::Button>() : nullptr;
		if(!button)
		{
			eng::Log::Error(std::string(name) + ": no button to listen to");
			return;
		}
		button->AddListener([self = eng::Ref<Toggle>(&toggle)] {
			if(Toggle *t = self.Get())
				t->OnClick();
		});
		toggle.firstload = true;
	}

	// Binds UpdateInfo to the switch, once; the switch shows its state at once.
	static void FirstFrame(Toggle &toggle)
	{
		if(!toggle.firstload)
			return;
		toggle.firstload = false;
		Switch::BindEvent(
			toggle.GetWorld(),
			[self = eng::Ref<Toggle>(&toggle)](bool on) {
				if(Toggle *t = self.Get())
					t->UpdateInfo(on);
			},
			&toggle);
	}

	// Reports a missing button, image or picture. `what` names the state
	// ("sound"); `on` and `off` are the pointers of the two picture fields.
	static void Check(const Toggle &toggle, eng::ContentCheck &check, const std::string &what, const char *on,
		const char *off)
	{
		if(!toggle.btn)
			check.Error("/btn", "the toggle's button");
		if(!toggle.btnImg)
			check.Error("/btnImg", "the image that shows the " + what + " state");
		if(!toggle.OnPicture())
			check.Error(on, "the picture shown while " + what + " is on");
		if(!toggle.OffPicture())
			check.Error(off, "the picture shown while " + what + " is off");
	}

	// Shows the on picture when on, the off picture when off.
	static void Show(Toggle &toggle, bool on)
	{
		if(eng::Image *image = toggle.btnImg.Get())
			image->sprite = on ? toggle.OnPicture() : toggle.OffPicture();
	}
};

} // namespace wl
