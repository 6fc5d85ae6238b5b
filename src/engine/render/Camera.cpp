/*
 * Converts between world space, view space and target pixels for one camera, and tells the
 * registry about the camera when it is created. The matrices and the point conversions share
 * HalfExtents or Aspect, so drawing and picking agree on the view. HalfExtents means different
 * things per projection: perspective code must still scale by depth, orthographic code must not.
 */
#include "engine/render/Camera.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/CameraRegistry.h"
#include "engine/render/CommandList.h"
#include "engine/render/Texture.h"

#include <glm/gtc/matrix_transform.hpp>

#include <atomic>
#include <cmath>

namespace eng {

namespace {
// Atomic, so cameras constructed on different threads still get distinct serials.
std::atomic<uint64_t> nextSerial{1};

// Keeps a divisor away from zero without changing its sign.
float NonZero(float v)
{
	// Zero itself becomes +tiny, so a point level with the camera gives huge but finite
	// coordinates.
	constexpr float tiny = 1e-7f;
	return std::abs(v) < tiny ? (v < 0 ? -tiny : tiny) : v;
}
} // namespace

void Camera::Describe(TypeBuilder<Camera> &t)
{
	t.Field("orthographic", &Camera::orthographic);
	t.Field("fieldOfView", &Camera::fieldOfView);
	t.Field("orthographicSize", &Camera::orthographicSize);
	t.Field("nearClip", &Camera::nearClip);
	t.Field("farClip", &Camera::farClip);
	t.Field("depth", &Camera::depth);
	t.Field("isMain", &Camera::isMain);
	t.Field("clearMode", &Camera::clearMode);
	t.Field("backgroundColor", &Camera::backgroundColor);
	t.Field("cullingMask", &Camera::cullingMask);
	t.Field("aspect", &Camera::aspect);
}
ENG_DEFINE_COMPONENT(Camera)

Camera::Camera() : serial(nextSerial++) {}

glm::ivec2 Camera::PixelSize() const
{
	glm::ivec2 size = targetTexture ? glm::ivec2(targetTexture->width, targetTexture->height) : GetWorld().ScreenSize();
	// The floor of 1 keeps Aspect and the pixel conversions from dividing by zero.
	return glm::max(size, glm::ivec2(1));
}

float Camera::Aspect() const
{
	if(aspect > 0.f)
		return aspect;
	glm::vec2 size = PixelSizeF();
	return size.x / size.y;
}

bool Camera::DrawsLayer(int layer) const
{
	// The range test must come first, because shifting by a negative count or by 32 and more is
	// undefined.
	return layer >= 0 && layer < 32 && ((static_cast<uint32_t>(cullingMask) >> layer) & 1u) != 0;
}

glm::mat4 Camera::ViewMatrix() const
{
	const SceneObject &o = Object();
	// The conjugate of a unit quaternion is its inverse. The translation applies first, which puts
	// the camera at the origin before the world turns around it.
	glm::mat4 rotation = glm::mat4_cast(glm::conjugate(o.Rotation()));
	return rotation * glm::translate(glm::mat4(1.f), -o.Position());
}

glm::mat4 Camera::ProjectionMatrix() const
{
	if(orthographic)
	{
		glm::vec2 half = HalfExtents();
		return glm::orthoLH_NO(-half.x, half.x, -half.y, half.y, nearClip, farClip);
	}
	return glm::perspectiveLH_NO(glm::radians(fieldOfView), Aspect(), nearClip, farClip);
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3 &world) const
{
	const SceneObject &o = Object();
	glm::vec3 view = glm::conjugate(o.Rotation()) * (world - o.Position());
	glm::vec2 half = HalfExtents();
	glm::vec2 ndc = glm::vec2(view) / half;
	// Half extents hold at depth 1, so perspective divides by depth. With a 90 degree view, aspect
	// 1 and 800 pixels across, view point (1, 0, 2) has ndc x 0.5 and lands on pixel 600.
	if(!orthographic)
		ndc /= NonZero(view.z);
	glm::vec2 pixels = PixelSizeF();
	return {(ndc.x * 0.5f + 0.5f) * pixels.x, (ndc.y * 0.5f + 0.5f) * pixels.y, view.z};
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3 &screen) const
{
	glm::vec2 pixels = PixelSizeF();
	glm::vec2 ndc(screen.x / pixels.x * 2.f - 1.f, screen.y / pixels.y * 2.f - 1.f);
	glm::vec2 xy = ndc * HalfExtents();
	// Undoes the perspective divide: pixel 600 of 800 at depth 2 leads back to view x = 0.5 × 1 ×
	// 2 = 1.
	if(!orthographic)
		xy *= screen.z;
	const SceneObject &o = Object();
	return o.Position() + o.Rotation() * glm::vec3(xy, screen.z);
}

Ray Camera::ScreenPointToRay(glm::vec2 screen) const
{
	Ray ray;
	// Distances along this ray count from the near plane, not from the camera's position.
	ray.origin = ScreenToWorldPoint(glm::vec3(screen, nearClip));
	if(orthographic)
		ray.direction = Object().Forward();
	else
	{
		glm::vec2 pixels = PixelSizeF();
		glm::vec2 ndc(screen.x / pixels.x * 2.f - 1.f, screen.y / pixels.y * 2.f - 1.f);
		// Built from the pixel's point at depth 1, so the direction does not depend on nearClip.
		ray.direction = glm::normalize(Object().Rotation() * glm::vec3(ndc * HalfExtents(), 1.f));
	}
	return ray;
}

Camera *Camera::Main(World &world)
{
	// Looks the registry up without creating it; a world that has none yields null.
	const CameraRegistry *registry = world.FindSystem<CameraRegistry>();
	return registry ? registry->Main() : nullptr;
}

void Camera::AddCommandList(std::shared_ptr<CommandList> list)
{
	if(!list)
	{
		Log::Error("Camera: AddCommandList was given no command list");
		return;
	}
	commandLists.push_back(std::move(list));
}

void Camera::RemoveAllCommandLists()
{
	commandLists.clear();
}

void Camera::OnCreate()
{
	GetWorld().System<CameraRegistry>().Add(*this);
}

void Camera::CheckContent(ContentCheck &check) const
{
	// The negated comparisons also reject NaN. An orthographic camera may have a near plane at or
	// behind its position.
	if(!orthographic && !(nearClip > 0.f))
		check.Error("/nearClip", "a near clip distance above 0 for a perspective camera");
	if(!(farClip > nearClip))
		check.Error("/farClip", "a far clip distance beyond the near clip distance");
	if(!orthographic && !(fieldOfView > 0.f && fieldOfView < 180.f))
		check.Error("/fieldOfView", "a vertical field of view between 0 and 180 degrees");
	if(orthographic && !(orthographicSize > 0.f))
		check.Error("/orthographicSize", "an orthographic size above 0");
	if(aspect < 0.f)
		check.Error("/aspect", "an aspect of 0 (from the pixel size) or above");
}

glm::vec2 Camera::PixelSizeF() const
{
	return glm::vec2(PixelSize());
}

glm::vec2 Camera::HalfExtents() const
{
	// A 60 degree view gives tan(30°), about 0.577, at distance 1.
	const float halfHeight = orthographic ? orthographicSize : std::tan(glm::radians(fieldOfView) * 0.5f);
	return {halfHeight * Aspect(), halfHeight};
}

} // namespace eng
