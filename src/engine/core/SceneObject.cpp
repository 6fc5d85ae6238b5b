/*
 * Keeps a tree of named objects whose active state and transforms depend on their parents.
 * Position, rotation and scale are stored relative to the parent; world values come from walking
 * up the parents or from a matrix rebuilt on demand. Changing a local value or the parent marks
 * the matrices of the whole subtree stale, and LocalToWorld refreshes each one when it is next
 * asked for. The active state is instead pushed down at once, and the world is told only after
 * that.
 */
#include "engine/core/SceneObject.h"

#include "engine/core/World.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/matrix_decompose.hpp>

namespace eng {

SceneObject::SceneObject(World &world, std::string name) : world(&world), name(std::move(name)) {}

SceneObject::~SceneObject() = default;

void SceneObject::SetActive(bool active)
{
	if(activeSelf == active)
		return;
	activeSelf = active;
	// The cached flags of the subtree must be right before the world is told, which happens even
	// when an inactive parent leaves them unchanged.
	RefreshActiveInHierarchy();
	world->OnActivationChanged(*this);
}

void SceneObject::RefreshActiveInHierarchy()
{
	const bool active = activeSelf && (!parent || parent->activeInHierarchy);
	// Children see this object's state only through activeInHierarchy, so if it did not change,
	// nothing below can change and the walk stops.
	if(active == activeInHierarchy)
		return;
	activeInHierarchy = active;
	for(SceneObject *child : children)
		child->RefreshActiveInHierarchy();
}

SceneObject *SceneObject::FindChild(const std::string &childName) const
{
	for(SceneObject *c : children)
		if(c->name == childName && !c->IsDestroyed())
			return c;
	return nullptr;
}

// Relative to this object, even with a leading slash. Empty parts and "." are skipped, so "/A//B"
// finds the same as "A/B", and an empty path gives this object itself. A missing name at any step
// ends the loop with null.
SceneObject *SceneObject::FindPath(const std::string &path) const
{
	const SceneObject *o = this;
	size_t start = 0;
	while(o && start <= path.size())
	{
		size_t end = path.find('/', start);
		std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
		if(!part.empty() && part != ".")
			o = o->FindChild(part);
		if(end == std::string::npos)
			break;
		start = end + 1;
	}
	return const_cast<SceneObject *>(o);
}

std::string SceneObject::Path() const
{
	std::string path;
	for(const SceneObject *o = this; o; o = o->parent)
		path.insert(0, "/" + o->name);
	return path;
}

bool SceneObject::IsDescendantOf(const SceneObject *other) const
{
	for(const SceneObject *o = parent; o; o = o->parent)
		if(o == other)
			return true;
	return false;
}

void SceneObject::SetParent(SceneObject *newParent, bool worldPositionStays)
{
	// Refuses a move below itself or a descendant, since the loop would make every walk up the
	// parents endless.
	if(newParent == parent || newParent == this || (newParent && newParent->IsDescendantOf(this)))
		return;
	// World values are read before the links change, because they are computed through the old
	// parent.
	glm::vec3 p = Position();
	glm::quat r = Rotation();
	glm::vec3 s = LossyScale();
	const bool wasActive = ActiveInHierarchy();

	auto &siblings = parent ? parent->children : world->roots;
	siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
	parent = newParent;
	(parent ? parent->children : world->roots).push_back(this);
	if(isTemplate != (parent && parent->isTemplate))
	{
		// Moving in or out of the template store is not supported; keep the flag of the new parent.
		isTemplate = parent && parent->isTemplate;
	}

	if(worldPositionStays)
	{
		SetPosition(p);
		SetRotation(r);
		glm::vec3 parentScale = parent ? parent->LossyScale() : glm::vec3(1.f);
		// Divides by the parent's size and puts its sign back: world scale 2 under a parent of -4
		// gives -0.5, and -0.5 * -4 is 2 again. The lower bound avoids division by zero; a zero
		// parent scale gives a local 0.
		SetLocalScale(s / glm::max(glm::abs(parentScale), glm::vec3(1e-12f)) * glm::sign(parentScale));
	}
	// Needed even when local values are kept, as the same values under another parent give another
	// world matrix.
	MarkTransformDirty();
	RefreshActiveInHierarchy();
	if(wasActive != ActiveInHierarchy())
		world->OnActivationChanged(*this);
}

Component *SceneObject::GetComponent(const TypeInfo &type) const
{
	for(const auto &c : components)
		if(!c->IsDestroyed() && c->GetTypeInfo().IsA(type))
			return c.get();
	return nullptr;
}

Component *SceneObject::AddComponent(std::unique_ptr<Component> component)
{
	Component *raw = component.get();
	// The owner is set before the world hears of the component, so code run from there can already
	// reach its object.
	raw->object = this;
	components.push_back(std::move(component));
	world->OnComponentAdded(*raw);
	return raw;
}

void SceneObject::SetLocalPosition(const glm::vec3 &p)
{
	localPosition = p;
	MarkTransformDirty();
}

void SceneObject::SetLocalRotation(const glm::quat &q)
{
	localRotation = glm::normalize(q);
	MarkTransformDirty();
}

void SceneObject::SetLocalScale(const glm::vec3 &s)
{
	localScale = s;
	MarkTransformDirty();
}

const glm::mat4 &SceneObject::LocalToWorld() const
{
	if(worldDirty)
	{
		glm::mat4 local = glm::translate(glm::mat4(1.f), localPosition) * glm::mat4_cast(localRotation) *
			glm::scale(glm::mat4(1.f), localScale);
		// Scale applies first, then rotation, then translation. Refreshing the parent first is
		// enough, since a stale parent has always marked its children stale too.
		localToWorld = parent ? parent->LocalToWorld() * local : local;
		worldDirty = false;
	}
	return localToWorld;
}

glm::mat4 SceneObject::WorldToLocal() const
{
	return glm::inverse(LocalToWorld());
}

glm::vec3 SceneObject::Position() const
{
	return glm::vec3(LocalToWorld()[3]);
}

glm::quat SceneObject::Rotation() const
{
	// Multiplies local rotations with the topmost parent leftmost. Scale never enters, so no
	// matrix has to be taken apart.
	glm::quat q = localRotation;
	for(const SceneObject *o = parent; o; o = o->parent)
		q = o->localRotation * q;
	return q;
}

glm::vec3 SceneObject::LossyScale() const
{
	glm::vec3 s = localScale;
	for(const SceneObject *o = parent; o; o = o->parent)
		s *= o->localScale;
	return s;
}

void SceneObject::SetPosition(const glm::vec3 &p)
{
	SetLocalPosition(parent ? glm::vec3(parent->WorldToLocal() * glm::vec4(p, 1.f)) : p);
}

void SceneObject::SetRotation(const glm::quat &q)
{
	SetLocalRotation(parent ? glm::inverse(parent->Rotation()) * q : q);
}

glm::vec3 SceneObject::TransformPoint(const glm::vec3 &local) const
{
	return glm::vec3(LocalToWorld() * glm::vec4(local, 1.f));
}

glm::vec3 SceneObject::InverseTransformPoint(const glm::vec3 &worldPoint) const
{
	return glm::vec3(WorldToLocal() * glm::vec4(worldPoint, 1.f));
}

glm::vec3 SceneObject::TransformDirection(const glm::vec3 &local) const
{
	return Rotation() * local;
}

void SceneObject::RotateAround(const glm::vec3 &point, const glm::vec3 &axis, float degrees)
{
	if(glm::length(axis) < 1e-12f)
		return;
	glm::quat q = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
	glm::vec3 offset = Position() - point;
	// Turns the offset and the orientation by the same q. For 90 degrees about +y through the
	// origin, an object at (1,0,0) lands at (0,0,-1).
	SetPosition(point + q * offset);
	SetRotation(q * Rotation());
}

glm::quat SceneObject::LookRotation(const glm::vec3 &forward, const glm::vec3 &up)
{
	if(glm::length(forward) < 1e-12f)
		return glm::quat(1, 0, 0, 0);
	glm::vec3 f = glm::normalize(forward);
	// With forward (1,0,0) and up (0,1,0), right becomes (0,0,-1) and the second cross product
	// gives back (0,1,0).
	glm::vec3 r = glm::cross(up, f);
	if(glm::length(r) < 1e-6f)
	{
		// Up is parallel to forward: pick any perpendicular right.
		r = glm::cross(glm::abs(f.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0), f);
	}
	r = glm::normalize(r);
	glm::vec3 u = glm::cross(f, r);
	glm::mat3 m(r, u, f); // columns: where local x, y, z go
	return glm::normalize(glm::quat_cast(m));
}

void SceneObject::SetLookRotation(const glm::vec3 &forward, const glm::vec3 &up)
{
	SetRotation(LookRotation(forward, up));
}

void SceneObject::MarkTransformDirty()
{
	worldDirty = true;
	hasChanged = true;
	// Does not stop at children that are already stale: their hasChanged may have been cleared
	// since, and must be set again.
	for(SceneObject *c : children)
		c->MarkTransformDirty();
}

} // namespace eng
