// CameraAutoFix: widens a perspective camera's vertical field of view on
// screens taller than 9:16, so the scene authored for 1080 x 1920 keeps its
// width instead of being cut at the sides. Runs once, on creation, on the
// camera of its own object; 9:16 and wider screens keep the authored view.
#pragma once

#include "engine/core/Component.h"

#include <glm/glm.hpp>

namespace wl {

class CameraAutoFix : public eng::Component {
	ENG_COMPONENT(CameraAutoFix, eng::Component)
public:
	// The factor the field of view is multiplied by on a screen of this size:
	// h / 1920, where h is the screen height at a width of 1080 rounded to the
	// nearest whole pixel (halves to even), or 1920 on a screen no taller than 9:16.
	static float FieldOfViewFactor(glm::ivec2 screen);

	void OnCreate() override;
	// Reports a missing camera.
	void CheckContent(eng::ContentCheck &check) const override;
};

} // namespace wl
