// The World: every scene object, the frame, game time, and the services
// (input, random source, tweens, settings, devices) components reach.
//
// The frame (Step), in this order:
//   1. time       frame count +1; game time advances by dt × time scale
//   2. input      queued pointer and key events are applied
//   3. systems    of phase Input (UI pointer events and clicks), then of
//                 phase Physics (rigid bodies, contact events)
//   4. first      OnFirstFrame of every component waiting for it
//   5. every      OnFrame of every active, enabled component, in creation order
//   6. sequences  timed sequences resume (World.h / Sequence.h rules)
//   7. tweens     tweens advance; completions run
//   8. animation  systems of phase Animation (clip players, animators) sample poses
//   9. layout     systems of phase Layout (UI rectangles, canvases)
//  10. render     the render device draws the cameras (when one is attached)
//  11. cleanup    destroyed objects are freed
// Components and objects created during a frame take part from the next
// frame on (their OnFirstFrame runs at its start). Exceptions escaping a
// step, sequence or completion are logged and do not stop the frame.
#pragma once

#include "engine/core/Input.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Sequence.h"
#include "engine/core/Tween.h"

#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace eng {

class Settings;
class RenderDevice;
class FrameRenderer;
class SoundDevice;
class ContentLibrary;
class AndroidBridge;

// Where systems do their frame work: Input right after the queued input is
// applied (UI pointer events, clicks), Physics next (rigid bodies, contact
// events), both before the components' every-frame steps; Animation after
// the tweens; Layout last, before rendering.
enum class FramePhase { Input, Physics, Animation, Layout };

// A per-world service with frame work, created on first use by World::System<T>().
class WorldSystem {
public:
	virtual ~WorldSystem() = default;
	virtual void Tick(FramePhase) {}
	// Called before an object (and its components) is freed.
	virtual void OnComponentDestroyed(Component &) {}
};

struct DeviceInfo {
	std::string deviceModel = "Desktop";
	std::string operatingSystem = "Linux";
};

class World {
public:
	World();
	~World();
	World(const World &) = delete;
	World &operator=(const World &) = delete;

	// --- objects ---
	// A new active root object (or child of parent).
	SceneObject &CreateObject(const std::string &name, SceneObject *parent = nullptr);
	// Clones an object tree: declared fields are copied, references inside the
	// tree point to the clones, references outside stay. The clone is a scene
	// object (never a template), named like the original, and its creation
	// steps run at once when it is active.
	SceneObject &Instantiate(const SceneObject &original, SceneObject *parent = nullptr);
	template <class T>
	T *Instantiate(const T &original, SceneObject *parent = nullptr);
	// Destroys an object tree: it stops taking part at once and is freed at
	// the end of the frame. Destroying twice is harmless.
	void Destroy(SceneObject &object);
	void Destroy(Component &component);
	// Destroys a tree made by Instantiate as Destroy does (every Ref to it
	// reads none at once, it leaves the scene and its steps stop), but keeps
	// its memory after the end of the frame: the next Instantiate of the same
	// original fills it in again, with new ids and components made anew,
	// instead of allocating a new tree. Anything else is simply destroyed.
	void DestroyForReuse(SceneObject &object);
	// Makes enough copies of original, kept for reuse from the end of the
	// frame on, that count of them are kept; they never take part (no
	// lifecycle step runs on them), so the first copies made later need no
	// allocation either.
	void KeepCopiesForReuse(const SceneObject &original, size_t count);
	// Frees everything destroyed so far (the end-of-frame step).
	void FreeDestroyed();

	const std::vector<SceneObject *> &Roots() const { return roots; }
	// First active object with this name (searching the whole scene), or a path "A/B".
	SceneObject *Find(const std::string &nameOrPath) const;
	template <class T>
	std::vector<T *> FindComponents(bool includeInactive = false) const;
	// The same components in the same order, handed to visit one by one without a list;
	// visit returns true to stop there. True when it stopped.
	template <class T, class Visit>
	bool VisitComponents(Visit &&visit, bool includeInactive = false) const;
	// Every component the world holds in memory, in no set order: those of inactive objects and templates, the
	// destroyed ones not yet freed and those of trees kept for reuse too. A list of some of them stays valid (no
	// component of it freed, none of them added elsewhere) while ComponentsVersion stays the same.
	template <class Visit>
	void VisitHeldComponents(Visit &&visit) const;
	// Changes whenever a component is added or a component's memory freed.
	uint64_t ComponentsVersion() const { return componentsVersion; }
	// Marks a tree as a template: stored for cloning, never part of the game.
	void MakeTemplate(SceneObject &root);
	const std::vector<SceneObject *> &Templates() const { return templates; }

	// Runs pending creation steps of a freshly loaded tree (loader use).
	void RunCreation(SceneObject &root);

	// --- layers ---
	int LayerIndex(const std::string &name) const; // -1 when unknown
	const std::string &LayerName(int index) const;
	void DefineLayer(int index, const std::string &name);

	// --- the frame ---
	void Step(float dt);
	uint64_t FrameCount() const { return frameCount; }
	float DeltaTime() const { return deltaTime; }
	double Time() const { return time; }
	double RealTime() const { return realTime; }
	float TimeScale() const { return timeScale; }
	void SetTimeScale(float scale) { timeScale = scale; }
	// The app went to the background (true) or came back (false); the app quits.
	void SendAppPause(bool paused);
	void SendAppQuit();

	// --- screen ---
	glm::ivec2 ScreenSize() const { return screenSize; }
	void SetScreenSize(glm::ivec2 size) { screenSize = size; }

	// --- services ---
	Input &GetInput() { return input; }
	Random &GetRandom() { return random; }
	const Random &GetRandom() const { return random; }
	TweenManager &GetTweens() { return tweens; }
	DeviceInfo &GetDeviceInfo() { return device; }
	Settings &GetSettings();
	void SetSettings(Settings *value) { settings = value; }
	// The render device: it draws each frame and render components reach it
	// (a RenderDevice, or a backend derived from one; null: nothing is drawn).
	RenderDevice *GetRenderDevice() const { return renderDevice; }
	template <class Device>
	void SetRenderDevice(Device *device);
	void SetRenderDevice(std::nullptr_t);
	SoundDevice *GetSoundDevice() const { return soundDevice; }
	void SetSoundDevice(SoundDevice *device) { soundDevice = device; }
	ContentLibrary *GetContent() const { return content; }
	void SetContent(ContentLibrary *library) { content = library; }
	// The bridge to the Android runtime; null on desktop, where none exists.
	AndroidBridge *GetAndroid() const { return android; }
	void SetAndroid(AndroidBridge *bridge) { android = bridge; }

	template <class T>
	T &System();
	template <class T>
	T *FindSystem() const;

	// --- sequences ---
	SequenceHandle StartSequence(Component &owner, Sequence sequence);
	bool StopSequence(SequenceHandle handle);
	void StopSequences(const Component &owner);
	size_t SequenceCount() const { return sequences.size(); }

	// Runs fn, logging (not propagating) an exception with the given context.
	template <class F>
	void Guarded(const char *what, const Component *who, F &&fn);

	// --- used by SceneObject and Component ---
	void OnActivationChanged(SceneObject &object);
	void OnComponentAdded(Component &component);
	void OnEnabledChanged(Component &component);

private:
	friend class SceneObject;
	void RunCreationSteps(SceneObject &object);
	// Instantiate's copy of one object and those below it (components empty, noted in map and pairs).
	// A kept tree copied from original whose shape still matches it, or null.
	SceneObject *TakeKeptCopy(const SceneObject &original);
	// Fills a kept tree in again from original, as CloneTree fills a new one.
	void RefillTree(const SceneObject &src, SceneObject &o, CloneMap &map,
		std::vector<std::pair<const Component *, Component *>> &pairs);
	SceneObject &CloneTree(const SceneObject &source, SceneObject *into, CloneMap &map,
		std::vector<std::pair<const Component *, Component *>> &pairs);
	void UpdateEnableState(Component &component);
	void ResumeSequences();
	void LogFailure(const char *what, const Component *who, const std::exception &e);

	struct RunningSequence {
		uint64_t id;
		Ref<Component> owner;
		Sequence sequence;
	};

	std::vector<std::unique_ptr<SceneObject>> objects;
	std::vector<SceneObject *> roots;
	std::vector<SceneObject *> templates;
	std::vector<SceneObject *> destroyedObjects;
	std::vector<SceneObject *> keepForReuse;                 // destroyed by DestroyForReuse in this frame
	std::vector<SceneObject *> keptForReuse;                 // ready for the next copy of their original
	std::vector<std::unique_ptr<SceneObject>> objectsMoving; // scratch of a reuse, kept
	std::vector<SceneObject *> subtreeScratch;               // the children lists of the walks under way
	std::vector<Component *> destroyedComponents;
	std::vector<Component *> updateList; // creation order; destroyed entries removed at cleanup
	std::vector<Component *> frameList;  // the part of updateList whose type has an OnFrame step
	std::vector<Component *> firstFrameList;
	std::vector<Component *> firstFramePending; // scratch of the first-frame step, reused
	std::vector<RunningSequence> sequences;
	// Instantiate's lists, kept for the next copy (a copy made while one is being made uses its own).
	CloneMap cloneMap;
	std::vector<std::pair<const Component *, Component *>> clonePairs;
	bool cloning = false;
	uint64_t nextSequenceId = 1;
	std::vector<std::pair<std::type_index, std::unique_ptr<WorldSystem>>> systems;
	std::map<int, std::string> layers;

	Input input;
	Random random;
	TweenManager tweens;
	DeviceInfo device;
	Settings *settings = nullptr;
	std::unique_ptr<Settings> memorySettings;
	RenderDevice *renderDevice = nullptr;
	FrameRenderer *frameRenderer = nullptr; // the same device, seen as what draws the frame
	SoundDevice *soundDevice = nullptr;
	ContentLibrary *content = nullptr;
	AndroidBridge *android = nullptr;

	glm::ivec2 screenSize{1080, 1920};
	uint64_t frameCount = 0;
	uint64_t componentsVersion = 0;
	float deltaTime = 0;
	double time = 0;
	double realTime = 0;
	float timeScale = 1;
	bool inFrame = false;
};

// --- templates ---

template <class T>
T *World::Instantiate(const T &original, SceneObject *parent)
{
	const SceneObject &source = original.Object();
	SceneObject &clone = Instantiate(source, parent);
	// The clone's component at the same index as the original's.
	const auto &from = source.Components();
	for(size_t i = 0; i < from.size(); ++i)
		if(from[i].get() == &original)
			return dynamic_cast<T *>(clone.Components()[i].get());
	return nullptr;
}

template <class T>
std::vector<T *> World::FindComponents(bool includeInactive) const
{
	std::vector<T *> out;
	VisitComponents<T>(
		[&](T *t) {
			out.push_back(t);
			return false;
		},
		includeInactive);
	return out;
}

template <class T, class Visit>
bool World::VisitComponents(Visit &&visit, bool includeInactive) const
{
	for(const auto &o : objects)
	{
		if(o->IsDestroyed() || o->IsTemplate())
			continue;
		if(!includeInactive && !o->ActiveInHierarchy())
			continue;
		for(const auto &c : o->Components())
			if(!c->IsDestroyed())
				if(T *t = dynamic_cast<T *>(c.get()))
					if(visit(t))
						return true;
	}
	return false;
}

template <class Visit>
void World::VisitHeldComponents(Visit &&visit) const
{
	for(const auto &o : objects)
		for(const auto &c : o->Components())
			visit(c.get());
}

template <class Device>
void World::SetRenderDevice(Device *device)
{
	renderDevice = device;
	frameRenderer = device;
}

inline void World::SetRenderDevice(std::nullptr_t)
{
	renderDevice = nullptr;
	frameRenderer = nullptr;
}

template <class T>
T &World::System()
{
	if(T *found = FindSystem<T>())
		return *found;
	auto system = std::make_unique<T>(*this);
	T *raw = system.get();
	systems.emplace_back(std::type_index(typeid(T)), std::move(system));
	return *raw;
}

template <class T>
T *World::FindSystem() const
{
	for(const auto &[type, system] : systems)
		if(type == std::type_index(typeid(T)))
			return static_cast<T *>(system.get());
	return nullptr;
}

template <class F>
void World::Guarded(const char *what, const Component *who, F &&fn)
{
	try
	{
		fn();
	}
	catch(const std::exception &e)
	{
		LogFailure(what, who, e);
	}
}

} // namespace eng
