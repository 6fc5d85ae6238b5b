/*
 * Compares the board's height with the hidden height every frame and switches one layer bit in the
 * camera's culling mask.
 */
#include "level/BoardVisibility.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

#include <cmath>

namespace wl {

void BoardVisibility::Describe(eng::TypeBuilder<BoardVisibility> &t)
{
	t.Field("_board", &BoardVisibility::_board);
	t.Field("_camera", &BoardVisibility::_camera);
	t.Field("_layer", &BoardVisibility::_layer);
	t.Field("_hiddenY", &BoardVisibility::_hiddenY);
}
ENG_DEFINE_COMPONENT(BoardVisibility)

void BoardVisibility::OnFrame()
{
	if(!_board || !_camera)
		return;
	const int layer = GetWorld().LayerIndex(_layer);
	if(layer < 0)
		return;
	// The tolerance absorbs float error: -22.00005 counts as hidden, -21.99 does not.
	hidden = std::abs(_board->Position().y - _hiddenY) < 1e-4f;
	const int bit = 1 << layer;
	if(hidden)
		_camera->cullingMask &= ~bit;
	else
		_camera->cullingMask |= bit;
}

} // namespace wl
