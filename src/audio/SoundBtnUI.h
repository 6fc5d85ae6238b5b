// SoundBtnUI: the HUD toggle of the sound switch. A press flips the switch
// and then plays the click (effect clip 0), so switching off clicks silently
// and switching on clicks audibly; its image shows the on or the off picture
// and follows every change of the switch, whoever makes it.
//
// On creation it listens to the click of the button on btn's object; once
// before the first frame it binds itself to the switch, which shows the
// current state at once. A destroyed toggle is never called: its binding is
// dropped, and its click listener (which stays on a button that outlives it)
// does nothing.
#pragma once

#include "engine/core/Component.h"
#include "engine/render/Picture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

#include <memory>

namespace wl {

class SoundBtnUI : public eng::Component {
	ENG_COMPONENT(SoundBtnUI, eng::Component)
public:
	eng::Ref<eng::Button> btn;                    // the toggle's button (content)
	eng::Ref<eng::Image> btnImg;                  // the image showing the state (content)
	std::shared_ptr<eng::Picture> soundOnSprite;  // shown while sound is on
	std::shared_ptr<eng::Picture> soundOffSprite; // shown while sound is off

	// Listens to the button's click.
	void OnCreate() override;
	// Binds UpdateInfo to the switch, once.
	void OnFirstFrame() override;
	// Reports a missing button, image or picture.
	void CheckContent(eng::ContentCheck &check) const override;

	// Flips the switch, then plays effect clip 0.
	void OnClick();
	// Shows the on picture when on, the off picture when off.
	void UpdateInfo(bool isSoundOn);

private:
	template <class, class>
	friend struct ToggleBody;
	const std::shared_ptr<eng::Picture> &OnPicture() const { return soundOnSprite; }
	const std::shared_ptr<eng::Picture> &OffPicture() const { return soundOffSprite; }
	bool firstload = false; // set on creation until the first frame binds
};

} // namespace wl
