// PaintExample: a free-flying camera that paints under the pointer.
//
// Every frame: the camera moves (the wheel zooms along its forward axis;
// the middle button drags it sideways; the right button turns it, and while
// it is held W/S/A/D fly, Q/E climb, Shift is faster and Ctrl slower), keys
// 1 to 5 pick the channel (5 erases), and while the primary button is held
// it paints through the main camera at the pointer (once per press with
// SingleShotClick; clearing everything first with ClearOnClick; moving to
// the next atlas cell after each splat with IndexBrush).
//
// Mouse movement is read as axes of MouseAxisPerPixel per pixel moved in a frame.
#pragma once

#include "engine/core/Component.h"
#include "engine/render/Texture.h"
#include "engine/ui/ImmediateGui.h"
#include "paint/Brush.h"

#include <memory>

namespace wl {

class PaintExample : public eng::Component, public eng::GuiClient {
	ENG_COMPONENT(PaintExample, eng::Component)
public:
	static constexpr float MouseAxisPerPixel = 0.1f;

	Brush brush;
	bool RandomChannel = false;
	bool SingleShotClick = false;
	bool ClearOnClick = false;
	bool IndexBrush = false;
	float cameraSensitivity = 360.f;
	float translateSpeed = 50.f;
	float climbSpeed = 4.f;
	float normalMoveSpeed = 10.f;
	float slowMoveFactor = 0.25f;
	float fastMoveFactor = 3.f;
	float rotationX = 0.f; // degrees, yaw
	float rotationY = 0.f; // degrees, minus the pitch
	bool HoldingButtonDown = false;
	bool Help = false;
	std::shared_ptr<eng::Texture> colorTex;
	bool ShowMenu = true;

	// The colour texture, the starting angles, and the "splats" atlas when the brush has none.
	void OnFirstFrame() override;
	void OnFrame() override;
	// The on-screen panel: a toggle for the menu; channel buttons and Erase;
	// the four option toggles; the paint size; Clear ALL; the colour under
	// the pointer as a 32 × 32 square at the bottom left; the channel under
	// it; and the help lines behind "Show Help".
	void OnGui(eng::ImmediateGui &gui) override;

private:
	void CameraControl();
};

} // namespace wl
