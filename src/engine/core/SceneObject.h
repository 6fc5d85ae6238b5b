// A SceneObject is an entity of a scene: a name, an own active flag, a layer,
// a place in the hierarchy, a transform and a list of components.
//
// The world owns every scene object. Parent and child links are kept by the
// world and are always consistent; other code holds Ref<SceneObject>.
// Transforms are left-handed like the screen: x right, y up, z forward
// (away from a camera that has no rotation).
#pragma once

#include "engine/core/Object.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <memory>
#include <string>
#include <vector>

namespace eng {

class Component;
class World;
struct TypeInfo;

class SceneObject final : public EngineObject {
public:
	SceneObject(World &world, std::string name);
	~SceneObject() override;

	World &GetWorld() const { return *world; }

	const std::string &Name() const { return name; }
	void SetName(std::string value) { name = std::move(value); }

	// The own flag, and whether this and every parent are active (and this not destroyed).
	bool ActiveSelf() const { return activeSelf; }
	bool ActiveInHierarchy() const { return activeInHierarchy && !IsDestroyed(); }
	// Activating runs creation and enable steps that were waiting; see World.
	void SetActive(bool active);

	int Layer() const { return layer; }
	void SetLayer(int value) { layer = value; }

	// Template objects are stored for cloning and never take part in the game.
	bool IsTemplate() const { return isTemplate; }

	// --- hierarchy ---
	SceneObject *Parent() const { return parent; }
	const std::vector<SceneObject *> &Children() const { return children; }
	SceneObject *Child(size_t index) const { return index < children.size() ? children[index] : nullptr; }
	// Direct child by name, or null.
	SceneObject *FindChild(const std::string &childName) const;
	// Descendant by a path of names "A/B/C", or null.
	SceneObject *FindPath(const std::string &path) const;
	// "/Root/Child/..." from the top of the hierarchy.
	std::string Path() const;
	// Re-parents; with worldPositionStays the world transform is kept.
	void SetParent(SceneObject *newParent, bool worldPositionStays = true);
	bool IsDescendantOf(const SceneObject *other) const;

	// --- components ---
	const std::vector<std::unique_ptr<Component>> &Components() const { return components; }
	template <class T>
	T *GetComponent() const;
	template <class T>
	T *GetComponentInChildren() const;
	template <class T>
	std::vector<T *> GetComponents() const;
	Component *GetComponent(const TypeInfo &type) const;
	// Like GetComponent<T>, matched by declared type instead of a dynamic_cast (for hot paths).
	template <class T>
	T *FindComponent() const
	{
		return static_cast<T *>(GetComponent(T::StaticTypeInfo()));
	}
	// Adds a component made by its factory; runs its creation step at once when the object is active.
	template <class T>
	T *AddComponent();
	Component *AddComponent(std::unique_ptr<Component> component);

	// --- transform ---
	glm::vec3 LocalPosition() const { return localPosition; }
	glm::quat LocalRotation() const { return localRotation; }
	glm::vec3 LocalScale() const { return localScale; }
	void SetLocalPosition(const glm::vec3 &p);
	void SetLocalRotation(const glm::quat &q);
	void SetLocalScale(const glm::vec3 &s);

	glm::vec3 Position() const;
	glm::quat Rotation() const;
	// The world scale, ignoring shear.
	glm::vec3 LossyScale() const;
	void SetPosition(const glm::vec3 &p);
	void SetRotation(const glm::quat &q);

	const glm::mat4 &LocalToWorld() const;
	glm::mat4 WorldToLocal() const;
	glm::vec3 TransformPoint(const glm::vec3 &local) const;
	glm::vec3 InverseTransformPoint(const glm::vec3 &world) const;
	glm::vec3 TransformDirection(const glm::vec3 &local) const;

	glm::vec3 Forward() const { return Rotation() * glm::vec3(0, 0, 1); }
	glm::vec3 Up() const { return Rotation() * glm::vec3(0, 1, 0); }
	glm::vec3 Right() const { return Rotation() * glm::vec3(1, 0, 0); }

	// Rotates about a world axis through a world point by an angle in degrees.
	void RotateAround(const glm::vec3 &point, const glm::vec3 &axis, float degrees);
	// Turns so that local +z looks along forward with local +y towards up.
	void SetLookRotation(const glm::vec3 &forward, const glm::vec3 &up = glm::vec3(0, 1, 0));

	// Set by every change of this transform or of a parent's; cleared by code.
	bool HasChanged() const { return hasChanged; }
	void ClearHasChanged() { hasChanged = false; }

	// The rotation that turns +z to forward and +y towards up (left-handed).
	static glm::quat LookRotation(const glm::vec3 &forward, const glm::vec3 &up = glm::vec3(0, 1, 0));

private:
	friend class World;
	void MarkTransformDirty();
	void MarkSubtreeDestroyed();
	// Works activeInHierarchy out again for this object and everything below it,
	// after its own flag or its parent changed.
	void RefreshActiveInHierarchy();
	// Marks this object and everything below it as kept for reuse (or no longer).
	void MarkSubtreeKept(bool value);

	World *world;
	std::string name;
	bool activeSelf = true;
	// activeSelf of this object and of every parent; kept by SetActive, SetParent and the world.
	bool activeInHierarchy = true;
	bool isTemplate = false;
	// Destroyed, but its memory kept for the next copy of the same original (World::DestroyForReuse).
	bool keptForReuse = false;
	int layer = 0;
	// The object this tree was copied from (the root of a copy made by Instantiate only).
	ObjectId copiedFrom;
	SceneObject *parent = nullptr;
	std::vector<SceneObject *> children;
	std::vector<std::unique_ptr<Component>> components;

	glm::vec3 localPosition{0.f};
	glm::quat localRotation{1.f, 0.f, 0.f, 0.f};
	glm::vec3 localScale{1.f};
	mutable glm::mat4 localToWorld{1.f};
	mutable bool worldDirty = true;
	bool hasChanged = true;
};

} // namespace eng

#include "engine/core/Component.h"

namespace eng {

template <class T>
T *SceneObject::GetComponent() const
{
	for(const auto &c : components)
		if(!c->IsDestroyed())
			if(T *t = dynamic_cast<T *>(c.get()))
				return t;
	return nullptr;
}

template <class T>
std::vector<T *> SceneObject::GetComponents() const
{
	std::vector<T *> out;
	for(const auto &c : components)
		if(!c->IsDestroyed())
			if(T *t = dynamic_cast<T *>(c.get()))
				out.push_back(t);
	return out;
}

template <class T>
T *SceneObject::GetComponentInChildren() const
{
	if(T *t = GetComponent<T>())
		return t;
	for(SceneObject *child : children)
		if(T *t = child->GetComponentInChildren<T>())
			return t;
	return nullptr;
}

template <class T>
T *SceneObject::AddComponent()
{
	return static_cast<T *>(AddComponent(std::make_unique<T>()));
}

} // namespace eng

namespace eng {
template <class T>
T *Component::GetComponent() const
{
	return object->GetComponent<T>();
}
} // namespace eng
