/*
 * Chooses the camera framing once, in OnCreate, from the screen size at that moment; a later
 * change of size is not followed. On other screens the camera keeps the framing set in content.
 */
#include "level/TallScreenCamera.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"

namespace wl {

void TallScreenCamera::Describe(eng::TypeBuilder<TallScreenCamera> &t)
{
	t.Field("tallAspect", &TallScreenCamera::tallAspect);
	t.Field("tallOrthographicSize", &TallScreenCamera::tallOrthographicSize);
	t.Field("tallPosition", &TallScreenCamera::tallPosition);
}
ENG_DEFINE_COMPONENT(TallScreenCamera)

bool TallScreenCamera::IsTall(glm::ivec2 screen) const
{
	// The first test keeps a zero width out of the division. With a threshold of 2, 1080 x 2400
	// (about 2.22) is tall and 1080 x 2160 is not.
	return screen.x > 0 && static_cast<float>(screen.y) / static_cast<float>(screen.x) > tallAspect;
}

void TallScreenCamera::OnCreate()
{
	eng::Camera *camera = GetComponent<eng::Camera>();
	if(!camera || !IsTall(GetWorld().ScreenSize()))
		return;
	camera->orthographicSize = tallOrthographicSize;
	Object().SetPosition(tallPosition);
}

void TallScreenCamera::CheckContent(eng::ContentCheck &check) const
{
	const eng::Camera *camera = GetComponent<eng::Camera>();
	if(!camera)
		check.Error("", "a Camera on the same object to frame");
	else if(!camera->orthographic)
		check.Error("", "an orthographic camera on the same object");
	// Written as a negated comparison so that NaN is reported as well.
	if(!(tallAspect > 0.f))
		check.Error("/tallAspect", "a height / width threshold above 0");
	if(!(tallOrthographicSize > 0.f))
		check.Error("/tallOrthographicSize", "a half height above 0");
}

} // namespace wl
