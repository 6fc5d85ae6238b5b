// UiManager: the HUD. One per scene, published in its world (THIS) before
// the first frame. It holds the widgets the game shows, hides and fills (counters,
// demand bubble, start / next-level / next-stage buttons, win and fail
// menus, encouragement popup, HUD win effect), hides them before the first
// frame, keeps the bubble's picture in step with the current level, and
// places the bubble over the level's demand anchor.
#pragma once

#include "engine/core/Component.h"
#include "engine/render/Picture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <memory>
#include <vector>

namespace wl {

class UiManager : public eng::Component {
	ENG_COMPONENT(UiManager, eng::Component)
public:
	// The HUD published in `world` (none before its first frame).
	static eng::Ref<UiManager> THIS(const eng::World &world);

	eng::Ref<eng::SceneObject> _failMenu;
	eng::Ref<eng::SceneObject> _winMenu;
	eng::Ref<eng::Button> _gameStartButtons;
	eng::Ref<eng::Button> _NextlevelButton;
	eng::Ref<eng::Button> _nextButtion;
	eng::Ref<eng::RectTransform> _win;
	eng::Ref<eng::RectTransform> _fail;
	eng::Ref<eng::RectTransform> _otherFail;
	eng::Ref<eng::Image> _winImage;
	eng::Ref<eng::Image> _failImage;
	eng::Ref<eng::Image> _otherFailImage;
	eng::Ref<eng::Text> _winText;
	eng::Ref<eng::Text> _failText;
	eng::Ref<eng::Text> _otherFailText;
	eng::Ref<eng::Image> _dedemandMenu;
	eng::Ref<eng::Image> _demandImage;
	eng::Ref<eng::Text> _talkText;
	eng::Ref<eng::SceneObject> _demandPos;
	eng::Ref<eng::SceneObject> _hearten;
	eng::Ref<eng::Image> _heartenImage;
	std::vector<std::shared_ptr<eng::Picture>> _heartenSprite;
	eng::Ref<eng::Image> _itemMove;
	eng::Ref<eng::SceneObject> _winEffect;

	void OnFirstFrame() override;
	void OnFrame() override;
	// Places the demand bubble over _demandPos as the main camera sees it.
	void DedemandPosMove();
	void CheckContent(eng::ContentCheck &check) const override;
};

} // namespace wl
