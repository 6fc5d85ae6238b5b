// TallScreenCamera: a second framing for an orthographic camera, taken on
// screens taller than tallAspect (height / width): on creation it moves the
// camera to tallPosition with the half height tallOrthographicSize. The
// board takes its larger layout on screens taller than 2 : 1; framing the UI
// camera at the same threshold keeps the board at the same place and size in
// the HUD's units on every phone, so the spotlight marker, the hand and the
// margins laid out for 16 : 9 hold on 19.5 : 9 to 21 : 9 too.
#pragma once

#include "engine/core/Component.h"

#include <glm/glm.hpp>

namespace wl {

class TallScreenCamera : public eng::Component {
	ENG_COMPONENT(TallScreenCamera, eng::Component)
public:
	float tallAspect = 2.f; // screens whose height / width is above this are tall
	float tallOrthographicSize = 5.f;
	glm::vec3 tallPosition{0.f};

	// Whether a screen is taller than the threshold (exactly at it is not).
	bool IsTall(glm::ivec2 screen) const;

	void OnCreate() override;
	// Reports a missing or perspective camera, a threshold or size that is not positive.
	void CheckContent(eng::ContentCheck &check) const override;
};

} // namespace wl
