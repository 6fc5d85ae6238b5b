// VibratorBtnUI: the HUD toggle of the vibration switch. A press flips the
// switch and then asks for a light tick, so switching on gives one tick and
// switching off none; its image shows the on or the off picture and follows
// every change of the switch.
//
// On a device whose model names an iPad or an iPod ("Pad"/"Pod" in the
// model string) there is nothing to vibrate: creation hides the toggle's own
// object and neither listens to the button nor binds to the switch.
// Otherwise it listens to the click of the button on btn's object on
// creation and binds itself to the switch once before the first frame. A
// destroyed toggle is never called: its binding is dropped, and its click
// listener (which stays on a button that outlives it) does nothing.
#pragma once

#include "engine/core/Component.h"
#include "engine/render/Picture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

#include <memory>

namespace wl {

class VibratorBtnUI : public eng::Component {
	ENG_COMPONENT(VibratorBtnUI, eng::Component)
public:
	eng::Ref<eng::Button> btn;                       // the toggle's button (content)
	eng::Ref<eng::Image> btnImg;                     // the image showing the state (content)
	std::shared_ptr<eng::Picture> vibratorOnSprite;  // shown while vibration is on
	std::shared_ptr<eng::Picture> vibratorOffSprite; // shown while vibration is off

	// Hides the toggle on iPads and iPods; otherwise listens to the button's click.
	void OnCreate() override;
	// Binds UpdateInfo to the switch, once.
	void OnFirstFrame() override;
	// Reports a missing button, image or picture.
	void CheckContent(eng::ContentCheck &check) const override;

	// Flips the switch, then triggers a light tick (heard only when now on).
	void OnClick();
	// Shows the on picture when on, the off picture when off.
	void UpdateInfo(bool isVibratorEnable);

private:
	template <class, class>
	friend struct ToggleBody;
	const std::shared_ptr<eng::Picture> &OnPicture() const { return vibratorOnSprite; }
	const std::shared_ptr<eng::Picture> &OffPicture() const { return vibratorOffSprite; }
	bool firstload = false; // set on creation until the first frame binds
};

} // namespace wl
