// Component: the base of everything the engine drives on a scene object.
//
// Lifecycle steps, in the order the world runs them (see World.h for the frame):
//   OnCreate      once, when the component first exists on an active object
//                 (for a loaded scene or a clone: after every field and
//                 reference of the whole tree is set, parents before children,
//                 components in their order on the object; for an inactive
//                 object: when it first becomes active in the hierarchy)
//   OnEnable      after OnCreate and whenever it becomes enabled and active again
//   OnFirstFrame  once, at the start of the first frame in which the component
//                 is enabled and active, before any OnFrame of that frame
//   OnFrame       every frame while enabled and active, in creation order
//   OnDisable     when it stops being enabled and active, and before destruction
//   OnAppPause    when the app is sent to the background (true) or comes back (false)
//   OnAppQuit     once, when the app quits
//   OnEdit        only run by the content tool (never in the game)
#pragma once

#include "engine/core/Object.h"
#include "engine/core/Reflection.h"

#include <memory>

namespace eng {

class SceneObject;
class World;
class Sequence;
struct SequenceHandle;

// Where a component reports what is wrong with its content after loading.
// Pointers are relative to the component's fields ("/_clearConditions/2").
class ContentCheck {
public:
	virtual ~ContentCheck() = default;
	virtual void Error(const std::string &fieldPointer, const std::string &expected) = 0;
};

class Component : public EngineObject {
public:
	Component() = default;
	~Component() override;

	virtual const TypeInfo &GetTypeInfo() const = 0;
	static const TypeInfo &StaticTypeInfo();

	SceneObject &Object() const { return *object; }
	World &GetWorld() const;

	bool Enabled() const { return enabled; }
	void SetEnabled(bool value);
	// Enabled, on an active object in the hierarchy, and not destroyed.
	bool IsActiveAndEnabled() const;

	template <class T>
	T *GetComponent() const;

	// Starts a timed sequence owned by this component: its first steps run now.
	// It stops when this component's object is destroyed or deactivated.
	SequenceHandle StartSequence(Sequence sequence);
	void StopAllSequences();

	virtual void OnCreate() {}
	virtual void OnEnable() {}
	virtual void OnFirstFrame() {}
	virtual void OnFrame() {}
	virtual void OnDisable() {}
	virtual void OnAppPause(bool) {}
	virtual void OnAppQuit() {}
	virtual void OnEdit() {}
	// Called once after content has set the fields and resolved references
	// (before OnCreate), so components can derive internal state.
	virtual void OnLoaded() {}
	// Called by the content check (and by every load) once references are
	// resolved, on templates too: reports content this component cannot run with.
	virtual void CheckContent(ContentCheck &) const {}

private:
	friend class SceneObject;
	friend class World;

	SceneObject *object = nullptr;
	bool enabled = true;
	bool created = false;
	bool started = false;
	bool enableSent = false;
	bool registered = false;
};

template <class T>
std::unique_ptr<Component> CreateComponentOf()
{
	if constexpr(std::is_abstract_v<T>)
		return nullptr;
	else
		return std::make_unique<T>();
}

template <class T>
TypeInfo MakeComponentType(const char *name)
{
	TypeInfo info;
	info.name = name;
	info.isComponent = true;
	if constexpr(!std::is_same_v<typename T::Super, void>)
		info.base = &T::Super::StaticTypeInfo();
	if constexpr(!std::is_abstract_v<T>)
	{
		info.create = [] { return CreateComponentOf<T>(); };
		info.recreate = [](Component &c) {
			T *t = static_cast<T *>(&c);
			std::destroy_at(t);
			std::construct_at(t);
		};
	}
	// &T::OnFrame names the nearest class that defines it.
	info.hasOnFrame = !std::is_same_v<decltype(&T::OnFrame), void (Component::*)()>;
	TypeBuilder<T> builder(info);
	T::Describe(builder);
	return info;
}

// Copies every declared field of src into dst (same type) and remaps references.
void CopyFields(const TypeInfo &info, Component &dst, const Component &src, const CloneMap &map);

} // namespace eng
