/*
 * Scales the camera's field of view once at creation by a factor computed from the screen's shape
 * alone.
 */
#include "level/CameraAutoFix.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"

#include <cmath>

namespace wl {

void CameraAutoFix::Describe(eng::TypeBuilder<CameraAutoFix> &) {}
ENG_DEFINE_COMPONENT(CameraAutoFix)

float CameraAutoFix::FieldOfViewFactor(glm::ivec2 screen)
{
	const float width = static_cast<float>(screen.x);
	const float height = static_cast<float>(screen.y);
	float h = 1920.f;
	// A 1440 x 3200 screen becomes 2400 high at width 1080, a factor of 1.25, so 60 degrees turn
	// into 75.
	if(height / width > 1920.f / 1080.f)
		h = std::nearbyint(1080.f / width * height); // the default rounding mode: halves to even
	return h / 1920.f;
}

void CameraAutoFix::OnCreate()
{
	eng::Camera *camera = GetComponent<eng::Camera>();
	if(!camera)
		return;
	// Multiplies in place, so a second run would widen the view again.
	camera->fieldOfView *= FieldOfViewFactor(GetWorld().ScreenSize());
}

void CameraAutoFix::CheckContent(eng::ContentCheck &check) const
{
	if(!GetComponent<eng::Camera>())
		check.Error("", "a Camera on the same object whose field of view to fit");
}

} // namespace wl
