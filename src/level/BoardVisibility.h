// BoardVisibility: keeps the board out of sight while it rests at its hidden
// position below the screen. The board slides down to that position between
// stages, but on most screens its top row (and on tall ones several rows)
// would still show under the menus; while the board sits exactly there, the
// camera that draws it leaves out the board's layer. The board, its tiles and
// their colliders are untouched: only what the camera draws changes, and it
// draws the board again on the first frame the board moves.
#pragma once

#include "engine/core/Component.h"
#include "engine/render/Camera.h"

#include <string>

namespace wl {

class BoardVisibility : public eng::Component {
	ENG_COMPONENT(BoardVisibility, eng::Component)
public:
	eng::Ref<eng::SceneObject> _board; // the board's parent object, whose position says where it is
	eng::Ref<eng::Camera> _camera;     // the camera that draws it
	std::string _layer = "Item";       // the layer it is drawn on
	float _hiddenY = -22.f;            // the hidden position's height

	void OnFrame() override;
	// Whether the board counts as hidden after the last frame.
	bool Hidden() const { return hidden; }

private:
	bool hidden = false;
};

} // namespace wl
