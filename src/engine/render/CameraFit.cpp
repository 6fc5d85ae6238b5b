/*
 * Keeps the authored view width of an orthographic camera on targets narrower than the reference,
 * by enlarging the view and shifting the camera along its up axis. The first successful Apply
 * captures the authored size, and later fits start from it; OnFrame fits again when the aspect
 * changes.
 */
#include "engine/render/CameraFit.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"

namespace eng {

void CameraFit::Describe(TypeBuilder<CameraFit> &t)
{
	t.Field("referenceResolution", &CameraFit::referenceResolution);
	t.Operation("Apply", &CameraFit::Apply);
}
ENG_DEFINE_COMPONENT(CameraFit)

Camera *CameraFit::FindCamera() const
{
	return Object().GetComponent<Camera>();
}

float CameraFit::FittedSize(float aspect) const
{
	if(!(referenceResolution.x > 0.f && referenceResolution.y > 0.f) || !(aspect > 0.f))
		return authoredSize;
	// Size 5 authored for 1920 × 1080 becomes 5 × 1.778 / 1.333, about 6.67, on a 4:3 target.
	// Wider targets keep 5.
	const float referenceAspect = referenceResolution.x / referenceResolution.y;
	// Taller than the reference: the authored width over the narrower aspect.
	return aspect < referenceAspect ? authoredSize * referenceAspect / aspect : authoredSize;
}

void CameraFit::OnCreate()
{
	Apply();
}

void CameraFit::OnFrame()
{
	const Camera *camera = FindCamera();
	if(camera && camera->orthographic && camera->Aspect() != fittedAspect)
		Apply();
}

void CameraFit::Apply()
{
	Camera *camera = FindCamera();
	if(!camera || !camera->orthographic)
	{
		if(!reported)
			Log::Error("CameraFit: '" + Object().Path() + "' has no orthographic camera to fit");
		reported = true;
		return;
	}
	// Captured only once, since a later reading would return an already fitted size and compound
	// the enlargement.
	if(!captured)
	{
		authoredSize = camera->orthographicSize;
		captured = true;
	}
	fittedAspect = camera->Aspect();
	const float size = FittedSize(fittedAspect);
	SceneObject &o = Object();
	const glm::vec3 up = o.Up();
	// Holds the view's top edge still: growing from 5 to 6.67 moves the camera down by 1.67. The
	// shift needs the old size, so it must precede the assignment below.
	o.SetPosition(o.Position() + up * (camera->orthographicSize - size));
	camera->orthographicSize = size;
}

void CameraFit::CheckContent(ContentCheck &check) const
{
	const Camera *camera = FindCamera();
	if(!camera)
		check.Error("", "a Camera on the same object to fit");
	else if(!camera->orthographic)
		check.Error("", "an orthographic camera on the same object (a perspective view has no width to keep)");
	if(!(referenceResolution.x > 0.f && referenceResolution.y > 0.f))
		check.Error("/referenceResolution", "a reference resolution with both sides above 0");
}

} // namespace eng
