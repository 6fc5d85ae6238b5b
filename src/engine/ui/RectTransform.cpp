/*
 * Converts between anchors, local position and rectangle, and maps screen points into the
 * rectangle. OnLoaded writes the local position from the anchored one; after that SyncWithParent
 * reads it back, first shifting the object if its reference point moved. Both record the reference
 * point and parent that the next sync compares with. Sizes come from walking up the parents, so
 * they depend on no object's position.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"

#include <cmath>

namespace eng {

void RectTransform::Describe(TypeBuilder<RectTransform> &t)
{
	t.Field("anchorMin", &RectTransform::anchorMin);
	t.Field("anchorMax", &RectTransform::anchorMax);
	t.Field("pivot", &RectTransform::pivot);
	t.Field("anchoredPosition", &RectTransform::anchoredPosition);
	t.Field("sizeDelta", &RectTransform::sizeDelta);
}
ENG_DEFINE_COMPONENT(RectTransform)

glm::vec2 RectTransform::AnchoredPosition()
{
	SyncWithParent();
	return anchoredPosition;
}

void RectTransform::SetAnchoredPosition(glm::vec2 position)
{
	// Brings lastReference up to date; the position below is built on it.
	SyncWithParent();
	SceneObject &o = Object();
	glm::vec3 local = o.LocalPosition();
	o.SetLocalPosition(glm::vec3(lastReference + position, local.z));
	anchoredPosition = position;
}

eng::Rect RectTransform::Rect() const
{
	return RectIn(ParentRect());
}

eng::Rect RectTransform::RectIn(const eng::Rect &parentRect) const
{
	// Stretched anchors 0 and 1 in a parent 200 wide with a sizeDelta of -20 give a width of 180.
	// A pivot of 0.5 then puts the left edge at -90.
	glm::vec2 size = sizeDelta + parentRect.Size() * (anchorMax - anchorMin);
	return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

void RectTransform::GetLocalCorners(std::array<glm::vec3, 4> &corners) const
{
	const eng::Rect r = Rect();
	corners[0] = {r.x, r.y, 0.f};
	corners[1] = {r.x, r.y + r.height, 0.f};
	corners[2] = {r.x + r.width, r.y + r.height, 0.f};
	corners[3] = {r.x + r.width, r.y, 0.f};
}

void RectTransform::GetWorldCorners(std::array<glm::vec3, 4> &corners) const
{
	GetLocalCorners(corners);
	const SceneObject &o = Object();
	for(glm::vec3 &c : corners)
		c = o.TransformPoint(c);
}

void RectTransform::SyncWithParent()
{
	SyncWithParent(ParentRect());
}

void RectTransform::SyncWithParent(const eng::Rect &parentRect)
{
	SceneObject &o = Object();
	const glm::vec2 reference = ReferencePoint(parentRect);
	const ObjectId parent = o.Parent() ? o.Parent()->Id() : ObjectId{};
	// With both anchors and pivot at the right edge of a parent that grows from x = 50 to 100, an
	// element at local x 40 moves to 90 and stays 10 short of the edge. The shift needs the old
	// lastReference, so it comes before the update below.
	if(hasReference && parent == lastParent && reference != lastReference)
	{
		glm::vec3 local = o.LocalPosition();
		o.SetLocalPosition(glm::vec3(glm::vec2(local) + (reference - lastReference), local.z));
	}
	// A new parent (or the first sync of an element made by code): the local position stands as it is.
	lastReference = reference;
	lastParent = parent;
	hasReference = true;
	// Read back from the object, so moves made directly on its transform since the last sync are
	// taken in.
	anchoredPosition = glm::vec2(o.LocalPosition()) - reference;
}

bool RectTransform::RectangleContainsScreenPoint(RectTransform &rect, glm::vec2 screenPoint, Camera *camera)
{
	glm::vec2 local;
	return ScreenPointToLocalPointInRectangle(rect, screenPoint, camera, local) && rect.Rect().Contains(local);
}

bool RectTransform::ScreenPointToLocalPointInRectangle(RectTransform &rect, glm::vec2 screenPoint, Camera *camera,
	glm::vec2 &local)
{
	// Without a camera the screen is the world's x-y plane and the ray runs along +z, both ways.
	Ray ray = camera ? camera->ScreenPointToRay(screenPoint) : Ray{glm::vec3(screenPoint, 0.f), {0.f, 0.f, 1.f}};

	// Columns 0 and 1 are the rectangle's x and y axes in world space, scale included; column 3 is
	// its pivot.
	const glm::mat4 &m = rect.Object().LocalToWorld();
	const glm::vec3 origin(m[3]);
	const glm::vec3 ax(m[0]);
	const glm::vec3 ay(m[1]);
	const glm::vec3 normal = glm::cross(ax, ay);
	const float normalLength = glm::length(normal);
	// A zero scale on x or y leaves no plane to hit; the negated test also turns away NaN.
	if(!(normalLength > 1e-12f))
		return false;
	const float denom = glm::dot(ray.direction, normal) / normalLength;
	// The ray runs almost parallel to the plane, and dividing by this would blow up.
	if(std::abs(denom) < 1e-6f)
		return false;
	const float t = glm::dot(origin - ray.origin, normal) / normalLength / denom;
	// A plane behind the camera is no hit. Without a camera a negative t is fine, as an overlay
	// element may lie at any z.
	if(camera && t < 0.f)
		return false;
	const glm::vec3 d = ray.GetPoint(t) - origin;

	// Solve d = a * ax + b * ay in the plane (the axes may be scaled or sheared).
	const float xx = glm::dot(ax, ax), xy = glm::dot(ax, ay), yy = glm::dot(ay, ay);
	// This equals the squared length of the cross product above, hence the squared threshold. For
	// ax = (2, 0, 0), ay = (0, 3, 0) and d = (4, 3, 0) it is 36, and local becomes (72 / 36, 36 /
	// 36) = (2, 1).
	const float det = xx * yy - xy * xy;
	if(!(std::abs(det) > 1e-24f))
		return false;
	const float dx = glm::dot(d, ax), dy = glm::dot(d, ay);
	local = {(dx * yy - dy * xy) / det, (dy * xx - dx * xy) / det};
	return true;
}

void RectTransform::OnLoaded()
{
	// Content gave the anchored position: place the object by it in the tree as it now stands.
	SceneObject &o = Object();
	// Recording the reference and parent here makes the next sync treat a changed parent rectangle
	// as a move to follow, not as a first sight.
	lastReference = ReferencePoint(ParentRect());
	lastParent = o.Parent() ? o.Parent()->Id() : ObjectId{};
	hasReference = true;
	glm::vec3 local = o.LocalPosition();
	o.SetLocalPosition(glm::vec3(lastReference + anchoredPosition, local.z));
}

void RectTransform::CheckContent(ContentCheck &check) const
{
	// NaN fails these comparisons and is reported too. The order of the anchors is checked only
	// when both are in range.
	auto unit = [](glm::vec2 v) { return v.x >= 0.f && v.x <= 1.f && v.y >= 0.f && v.y <= 1.f; };
	if(!unit(anchorMin))
		check.Error("/anchorMin", "anchors from 0 to 1");
	if(!unit(anchorMax))
		check.Error("/anchorMax", "anchors from 0 to 1");
	else if(unit(anchorMin) && (anchorMin.x > anchorMax.x || anchorMin.y > anchorMax.y))
		check.Error("/anchorMax", "anchors no lower than anchorMin");
}

eng::Rect RectTransform::ParentRect() const
{
	const SceneObject *parent = Object().Parent();
	const RectTransform *p = parent ? parent->FindComponent<RectTransform>() : nullptr;
	return p ? p->Rect() : eng::Rect{};
}

glm::vec2 RectTransform::ReferencePoint(const eng::Rect &parent) const
{
	// In a parent from x = -100 with width 200, anchors 0.25 and 0.75 give -50 for pivot 0, 0 for
	// pivot 0.5 and 50 for pivot 1.
	return parent.Min() + parent.Size() * (anchorMin + (anchorMax - anchorMin) * pivot);
}

} // namespace eng
