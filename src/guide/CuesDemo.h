// CuesDemo: drives the guide's cues from buttons for the cues demo scene.
// Each operation starts one cue on the current target (a still one, or one
// that swings from side to side); the D key shows or hides the daily panel,
// so cues started while it shows wait for it to close.
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/RectTransform.h"

namespace wl {

class CuesDemo : public eng::Component {
	ENG_COMPONENT(CuesDemo, eng::Component)
public:
	eng::Ref<eng::RectTransform> target;
	eng::Ref<eng::RectTransform> movingTarget;
	float swing = 200.f; // how far the moving target goes to each side, in its parent's units
	float period = 4.f;  // seconds of one swing there and back
	bool useMoving = false;

	// Cue buttons (content events).
	void HandDown();
	void HandUp();
	void HandRight();
	void ArrowUp();
	void ArrowDown();
	void HandPulse();
	void TextAbove();
	void TextBelow();
	void KillArrow();
	// Switches between the still and the moving target.
	void SwitchTarget();
	// Hides the overlay, hand, arrow and text and ends the hand and arrow loops.
	void HideGuide();

	void OnCreate() override;
	void OnFrame() override;

private:
	eng::RectTransform *Current() const;

	glm::vec2 movingHome{0.f};
	float clock = 0;
};

} // namespace wl
