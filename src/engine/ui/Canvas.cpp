/*
 * Turns a screen or camera size into the size, place and scale of a root canvas, and answers which
 * canvas governs an object. ApplyLayout computes the scale factor first, since the rectangle's
 * size is divided by it and the world scale follows from that size. The results stay in
 * scaleFactor and pixelSize until the next layout. Nested canvases leave ApplyLayout at once and
 * keep the initial values of both.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

// The tolerance grows with the vectors: at a length of 1000 a difference of 0.001 still counts as
// equal, so float rounding far from the origin does not look like a move.
bool Near(const glm::vec3 &a, const glm::vec3 &b)
{
	const float scale = std::max({1.f, glm::length(a), glm::length(b)});
	return glm::length(a - b) <= 1e-6f * scale;
}
} // namespace

void Canvas::Describe(TypeBuilder<Canvas> &t)
{
	t.Field("camera", &Canvas::camera);
	t.Field("referenceResolution", &Canvas::referenceResolution);
	t.Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
	t.Field("planeDistance", &Canvas::planeDistance);
	t.Field("sortingOrder", &Canvas::sortingOrder);
	t.Field("referencePixelsPerUnit", &Canvas::referencePixelsPerUnit);
}
ENG_DEFINE_COMPONENT(Canvas)

bool Canvas::IsRootCanvas() const
{
	// The search starts at the parent because Of looks at the given object first and would find
	// this very canvas.
	const SceneObject *parent = Object().Parent();
	return !parent || !Of(*parent);
}

Canvas *Canvas::RootCanvas()
{
	Canvas *root = this;
	// The walk goes on past the first hit, so the last canvas found, the outermost, wins.
	for(const SceneObject *o = Object().Parent(); o; o = o->Parent())
		if(Canvas *c = o->FindComponent<Canvas>())
			root = c;
	return root;
}

Camera *Canvas::EventCamera()
{
	return RootCanvas()->camera.Get();
}

float Canvas::ComputeScaleFactor(glm::ivec2 pixels) const
{
	// Written as a negated comparison so that a NaN side also ends in scale 1.
	if(!(referenceResolution.x > 0.f && referenceResolution.y > 0.f) || pixels.x <= 0 || pixels.y <= 0)
		return 1.f;
	const float match = std::clamp(matchWidthOrHeight, 0.f, 1.f);
	// With a reference of 1080 x 1920 and pixels of 2160 x 1920 the logs are 1 and 0; a match of
	// 0.5 gives 2 ^ 0.5, about 1.41, the geometric mean of the two ratios.
	const float logWidth = std::log2(static_cast<float>(pixels.x) / referenceResolution.x);
	const float logHeight = std::log2(static_cast<float>(pixels.y) / referenceResolution.y);
	return std::exp2(logWidth + (logHeight - logWidth) * match);
}

void Canvas::ApplyLayout()
{
	if(!IsRootCanvas())
		return;
	RectTransform *rect = Object().FindComponent<RectTransform>();
	if(!rect)
		return;
	Camera *cam = camera.Get();
	pixelSize = cam ? cam->PixelSize() : glm::max(GetWorld().ScreenSize(), glm::ivec2(1));
	scaleFactor = ComputeScaleFactor(pixelSize);
	if(!(referenceResolution.x > 0.f && referenceResolution.y > 0.f) && !reportedResolution)
	{
		Log::Error("Canvas '" + Object().Path() + "': referenceResolution must be positive; using scale 1");
		reportedResolution = true;
	}

	// With both anchors equal the parent's size drops out, so sizeDelta alone is the rectangle's
	// size. The centred pivot makes the object's position the middle of the screen or view.
	rect->anchorMin = rect->anchorMax = glm::vec2(0.f);
	rect->pivot = glm::vec2(0.5f);
	rect->sizeDelta = glm::vec2(pixelSize) / scaleFactor;

	glm::vec3 position(glm::vec2(pixelSize) * 0.5f, 0.f);
	glm::quat rotation(1.f, 0.f, 0.f, 0.f);
	float worldScale = scaleFactor;
	if(cam)
	{
		const SceneObject &view = cam->Object();
		position = view.Position() + view.Forward() * planeDistance;
		rotation = view.Rotation();
		// The world height the camera sees at planeDistance. Divided by the canvas height it gives
		// world units per canvas unit: orthographicSize 5 and 1920 units give 10 / 1920, about
		// 0.0052.
		const float viewHeight = cam->orthographic
			? 2.f * cam->orthographicSize
			: 2.f * planeDistance * std::tan(glm::radians(cam->fieldOfView) * 0.5f);
		worldScale = viewHeight / rect->sizeDelta.y;
	}

	// Only touch the transform when it moved, so HasChanged stays meaningful.
	SceneObject &o = Object();
	if(!Near(o.Position(), position))
		o.SetPosition(position);
	// A quaternion and its negative are the same rotation, hence the absolute value.
	if(std::abs(glm::dot(o.Rotation(), rotation)) < 1.f - 1e-7f)
		o.SetRotation(rotation);
	if(!Near(o.LossyScale(), glm::vec3(worldScale)))
	{
		// Only a local scale can be set, so the parent's is divided out; with a zero on one of its
		// axes the scale is left as it was.
		const glm::vec3 parentScale = o.Parent() ? o.Parent()->LossyScale() : glm::vec3(1.f);
		if(parentScale.x != 0.f && parentScale.y != 0.f && parentScale.z != 0.f)
			o.SetLocalScale(glm::vec3(worldScale) / parentScale);
	}
}

Canvas *Canvas::Of(const SceneObject &object)
{
	for(const SceneObject *o = &object; o; o = o->Parent())
		if(Canvas *c = o->FindComponent<Canvas>())
			return c;
	return nullptr;
}

void Canvas::CheckContent(ContentCheck &check) const
{
	if(!(referenceResolution.x > 0.f && referenceResolution.y > 0.f))
		check.Error("/referenceResolution", "a reference resolution with both sides above 0");
	if(!(matchWidthOrHeight >= 0.f && matchWidthOrHeight <= 1.f))
		check.Error("/matchWidthOrHeight", "a match from 0 (width) to 1 (height)");
	if(!(planeDistance > 0.f))
		check.Error("/planeDistance", "a plane distance above 0");
}

void Canvas::OnCreate()
{
	// The rectangle must exist before the layout below, as ApplyLayout returns without one.
	if(!Object().FindComponent<RectTransform>())
		Object().AddComponent<RectTransform>();
	UISystem &ui = GetWorld().System<UISystem>();
	ui.AddCanvas(*this);
	ui.LayoutCanvas(*this);
}

} // namespace eng
