/*
 * Owns the scene objects and their components, and drives their lives from creation through each
 * frame to release. Step runs the frame in a fixed order: input and physics systems, first-frame
 * steps, OnFrame, sequences, tweens, animation and layout systems, rendering, then cleanup.
 * Destroying only marks and detaches; FreeDestroyed releases the memory later, so raw pointers in
 * the working lists stay readable until then. Instantiate copies a tree, or refills one kept by
 * DestroyForReuse or KeepCopiesForReuse, and holds creation steps back until all fields are
 * filled.
 */
#include "engine/core/World.h"

#include "engine/core/Component.h"
#include "engine/core/FrameRenderer.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"

#include <algorithm>

namespace eng {

namespace {
// Holds creation steps back while a tree is being built (loading or cloning).
int suspendCreation = 0;
// A count rather than a flag, so holds can nest: creation resumes when the last one ends, also
// when an exception unwinds the scope.
struct CreationHold {
	CreationHold() { ++suspendCreation; }
	~CreationHold() { --suspendCreation; }
};

// Visits root and then, depth first, the children each object had when it was visited.
// scratch holds those lists one after the other (a step may change the hierarchy, and
// walks started from a step add theirs behind); it keeps its capacity from walk to walk.
template <class F>
void ForSubtree(std::vector<SceneObject *> &scratch, SceneObject &root, F &&fn)
{
	fn(root);
	// The list is taken after fn ran on root, so children that fn just gave it are visited too.
	// With children A and B and an empty scratch, start is 0 and end is 2; A's own children go in
	// from index 2 and are cut off again before B is visited. Access is by index because the
	// vector may reallocate in between.
	const size_t start = scratch.size();
	scratch.insert(scratch.end(), root.Children().begin(), root.Children().end());
	const size_t end = scratch.size();
	for(size_t i = start; i < end; ++i)
		ForSubtree(scratch, *scratch[i], fn);
	scratch.resize(start);
}
} // namespace

World::World()
{
	layers = {{0, "Default"}, {1, "TransparentFX"}, {2, "Ignore Raycast"}, {5, "UI"}, {8, "Item"}, {31, "Nothing"}};
	// Room for the sequences of a busy frame, taken now rather than in the first one.
	sequences.reserve(64);
}

World::~World()
{
	// Sequences first: their frames may hold references into components.
	sequences.clear();
	for(auto &o : objects)
		if(!o->keptForReuse) // the systems let go of those when they were destroyed
			for(auto &c : o->components)
				for(auto &[type, system] : systems)
					system->OnComponentDestroyed(*c);
	// Objects go before systems, so the systems still exist while component destructors run.
	objects.clear();
	systems.clear();
}

SceneObject &World::CreateObject(const std::string &name, SceneObject *parent)
{
	auto owned = std::make_unique<SceneObject>(*this, name);
	SceneObject *o = owned.get();
	objects.push_back(std::move(owned));
	if(parent)
	{
		// The parent's flags are taken over at once, so a child of a template counts as a template
		// and a child below an inactive object starts inactive. The objects list owns it; children
		// and roots only point to it.
		o->parent = parent;
		o->isTemplate = parent->isTemplate;
		o->activeInHierarchy = parent->activeInHierarchy;
		parent->children.push_back(o);
	}
	else
		roots.push_back(o);
	return *o;
}

// Copies the structure and each object's own values, but no component fields: a field may refer to
// a part of the tree that is not cloned yet. The map and pairs collected here let Instantiate fill
// the fields afterwards. Callers hold a CreationHold, so no component is started with unfilled
// fields.
SceneObject &World::CloneTree(const SceneObject &src, SceneObject *into, CloneMap &map,
	std::vector<std::pair<const Component *, Component *>> &pairs)
{
	SceneObject &o = CreateObject(src.Name(), into);
	o.isTemplate = false;
	o.activeSelf = src.activeSelf;
	o.RefreshActiveInHierarchy();
	o.layer = src.layer;
	o.localPosition = src.localPosition;
	o.localRotation = src.localRotation;
	o.localScale = src.localScale;
	map.Add(src.Id().index, o.Id());
	for(const auto &c : src.components)
	{
		if(c->IsDestroyed())
			continue;
		const TypeInfo &info = c->GetTypeInfo();
		if(!info.create)
		{
			Log::Error("Cannot clone component " + info.name + " of '" + src.Path() + "': it has no factory");
			continue;
		}
		Component *copy = o.AddComponent(info.create());
		map.Add(c->Id().index, copy->Id());
		pairs.emplace_back(c.get(), copy);
	}
	for(SceneObject *child : src.children)
		if(!child->IsDestroyed())
			CloneTree(*child, &o, map, pairs);
	return o;
}

namespace {
// Whether a kept copy still has the shape of its original: the same component types in the same order, the same
// number of children, all the way down. (Components destroyed on their own make a kept tree unusable before this.)
bool SameShape(const SceneObject &src, const SceneObject &copy)
{
	// Counts only live components, as CloneTree copies only those. An original with A, a destroyed
	// B and C matches a copy with A and C: n ends at 2, the copy's size. Had C been destroyed as
	// well, n would end at 1 and the copy be refused.
	size_t n = 0;
	for(const auto &c : src.Components())
	{
		if(c->IsDestroyed())
			continue;
		if(n >= copy.Components().size() || &copy.Components()[n]->GetTypeInfo() != &c->GetTypeInfo() ||
			!c->GetTypeInfo().recreate)
			return false;
		++n;
	}
	if(n != copy.Components().size())
		return false;
	size_t k = 0;
	for(const SceneObject *child : src.Children())
	{
		if(child->IsDestroyed())
			continue;
		if(k >= copy.Children().size() || !SameShape(*child, *copy.Children()[k]))
			return false;
		++k;
	}
	return k == copy.Children().size();
}
} // namespace

SceneObject *World::TakeKeptCopy(const SceneObject &original)
{
	// Walks backwards, so erasing an entry leaves the indices still to come unchanged, and the
	// copy kept last is taken first.
	for(size_t i = keptForReuse.size(); i-- > 0;)
	{
		SceneObject *kept = keptForReuse[i];
		if(kept->copiedFrom != original.Id())
			continue;
		keptForReuse.erase(keptForReuse.begin() + static_cast<std::ptrdiff_t>(i));
		if(SameShape(original, *kept))
			return kept;
		// The original changed since: free the copy at the end of the frame.
		kept->MarkSubtreeKept(false);
		// Being listed here also keeps FreeDestroyed from returning early with nothing to do.
		destroyedObjects.push_back(kept);
	}
	return nullptr;
}

// Turns a kept tree back into a fresh copy, giving the same map and pairs as CloneTree. It pairs
// components and children by position without bounds checks, so SameShape must have accepted the
// tree first.
void World::RefillTree(const SceneObject &src, SceneObject &o, CloneMap &map,
	std::vector<std::pair<const Component *, Component *>> &pairs)
{
	o.Renew();
	o.keptForReuse = false;
	o.name = src.name;
	o.isTemplate = false;
	o.activeSelf = src.activeSelf;
	// Parents are refilled before their children, and Instantiate sets the root's parent
	// beforehand, so the parent's flag is already current here.
	o.activeInHierarchy = o.activeSelf && (!o.parent || o.parent->activeInHierarchy);
	o.layer = src.layer;
	o.localPosition = src.localPosition;
	o.localRotation = src.localRotation;
	o.localScale = src.localScale;
	o.worldDirty = true;
	o.hasChanged = true;
	// Recorded after Renew, so the map holds the id the object carries from here on; the same goes
	// for the components after recreate.
	map.Add(src.Id().index, o.Id());
	size_t n = 0;
	for(const auto &c : src.components)
	{
		if(c->IsDestroyed())
			continue;
		Component *copy = o.components[n++].get();
		// A newly constructed component, as a copy gets: nothing of its earlier life stays.
		c->GetTypeInfo().recreate(*copy);
		// The component was constructed anew in place, so its link to the object must be set
		// again.
		copy->object = &o;
		map.Add(c->Id().index, copy->Id());
		pairs.emplace_back(c.get(), copy);
	}
	size_t k = 0;
	for(SceneObject *child : src.children)
		if(!child->IsDestroyed())
			RefillTree(*child, *o.children[k++], map, pairs);
}

// Makes a running copy of original below parent, or as a root when parent is null. The order
// matters: build or refill the whole tree, seal the map, copy all fields, run OnLoaded on each
// component, and only then release the hold and run the creation steps.
SceneObject &World::Instantiate(const SceneObject &original, SceneObject *parent)
{
	// The world's own lists keep their capacity from copy to copy; a copy made
	// from within another (a component's OnLoaded) takes fresh ones.
	CloneMap ownMap;
	std::vector<std::pair<const Component *, Component *>> ownPairs;
	const bool nested = cloning;
	CloneMap &map = nested ? ownMap : cloneMap;
	auto &pairs = nested ? ownPairs : clonePairs;
	map.map.clear();
	pairs.clear();
	cloning = true;
	SceneObject *root = nullptr;
	try
	{
		CreationHold hold;
		if(SceneObject *kept = nested ? nullptr : TakeKeptCopy(original))
		{
			root = kept;
			// Destroy took the tree out of its parent's list, so it is linked in again.
			root->parent = parent;
			(parent ? parent->children : roots).push_back(root);
			RefillTree(original, *root, map, pairs);
			// A copy's objects come last in the world's list, as new ones would (FindComponents' order).
			objectsMoving.clear();
			// A stable split: with root R and its child R1, the order X, R, Y, R1 becomes X, Y, R,
			// R1. The others close up in place while the tree's objects wait in objectsMoving.
			size_t to = 0;
			for(size_t from = 0; from < objects.size(); ++from)
			{
				if(objects[from].get() == root || objects[from]->IsDescendantOf(root))
					objectsMoving.push_back(std::move(objects[from]));
				else
					objects[to++] = std::move(objects[from]);
			}
			objects.resize(to);
			for(auto &moving : objectsMoving)
				objects.push_back(std::move(moving));
			objectsMoving.clear();
		}
		else
			root = &CloneTree(original, parent, map, pairs);
		// DestroyForReuse keeps only objects that carry this id, and TakeKeptCopy finds them by
		// it.
		root->copiedFrom = original.Id();
		map.Seal();
		// All fields are filled before the first OnLoaded, so a component may look at others of
		// the same copy there.
		for(auto &[src, dst] : pairs)
			CopyFields(src->GetTypeInfo(), *dst, *src, map);
		for(auto &pair : pairs)
		{
			Component *loaded = pair.second;
			Guarded("loading", loaded, [loaded] { loaded->OnLoaded(); });
		}
	}
	catch(...)
	{
		cloning = nested;
		throw;
	}
	// Restored before the creation steps: a copy made from an OnCreate of an outermost copy may
	// use the shared lists and kept trees again, as this one is finished with them.
	cloning = nested;
	RunCreationSteps(*root);
	return *root;
}

void World::RunCreation(SceneObject &root)
{
	RunCreationSteps(root);
}

// Brings a subtree to life, parents before children: each component gets OnCreate once, then
// OnEnable if it is enabled. Inactive objects are passed over and keep created false, so
// OnActivationChanged can run the same steps later.
void World::RunCreationSteps(SceneObject &root)
{
	if(suspendCreation > 0 || root.IsTemplate() || root.IsDestroyed())
		return;
	ForSubtree(subtreeScratch, root, [&](SceneObject &o) {
		if(!o.ActiveInHierarchy())
			return;
		// By index, with the size read anew each time, since OnCreate may add components to this
		// object.
		for(size_t i = 0; i < o.components.size(); ++i)
		{
			Component *c = o.components[i].get();
			if(c->IsDestroyed())
				continue;
			if(!c->created)
			{
				// Set before the call, so that a nested walk started from OnCreate does not create
				// it a second time.
				c->created = true;
				Guarded("OnCreate", c, [&] { c->OnCreate(); });
			}
			UpdateEnableState(*c);
		}
	});
}

// Compares the state a component should have with the one it was last told, so OnEnable and
// OnDisable alternate however often this is called. The flag changes before the callback, which
// may itself lead back here. A component not yet created counts as off.
void World::UpdateEnableState(Component &c)
{
	const bool on = c.created && c.IsActiveAndEnabled();
	if(on && !c.enableSent)
	{
		c.enableSent = true;
		// Joins the lists once, at the first enabling, and stays there while disabled; the loops
		// over them test the state instead. Without this flag, enabling it again would list it
		// twice and run OnFrame twice a frame.
		if(!c.registered)
		{
			c.registered = true;
			updateList.push_back(&c);
			if(c.GetTypeInfo().hasOnFrame)
				frameList.push_back(&c);
			firstFrameList.push_back(&c);
		}
		Guarded("OnEnable", &c, [&] { c.OnEnable(); });
	}
	else if(!on && c.enableSent)
	{
		c.enableSent = false;
		Guarded("OnDisable", &c, [&] { c.OnDisable(); });
	}
}

void World::OnComponentAdded(Component &component)
{
	++componentsVersion;
	// While held, or on an inactive object, nothing runs here: RunCreationSteps catches up after
	// the hold or on activation.
	if(suspendCreation > 0 || component.object->IsTemplate())
		return;
	if(component.object->ActiveInHierarchy())
	{
		component.created = true;
		Guarded("OnCreate", &component, [&] { component.OnCreate(); });
		UpdateEnableState(component);
	}
}

void World::OnEnabledChanged(Component &component)
{
	if(suspendCreation > 0)
		return;
	UpdateEnableState(component);
}

void World::OnActivationChanged(SceneObject &object)
{
	if(suspendCreation > 0 || object.IsTemplate())
		return;
	if(object.ActiveInHierarchy())
		RunCreationSteps(object);
	else
	{
		ForSubtree(subtreeScratch, object, [&](SceneObject &o) {
			for(auto &c : o.components)
				if(!c->IsDestroyed())
					UpdateEnableState(*c);
		});
		// Deactivation stops the sequences of everything below.
		for(RunningSequence &s : sequences)
		{
			Component *owner = s.owner.Get();
			// Only cleared, not erased: this may be called from a running sequence while
			// ResumeSequences is walking the list by index.
			if(owner && !owner->Object().ActiveInHierarchy())
				s.owner = nullptr;
		}
	}
}

// Sends OnDisable while the whole tree is still intact, then marks it destroyed, tells the systems
// and unlinks it. The memory stays until FreeDestroyed.
void World::Destroy(SceneObject &object)
{
	if(object.IsDestroyed())
		return;
	ForSubtree(subtreeScratch, object, [&](SceneObject &o) {
		for(auto &c : o.components)
			if(!c->IsDestroyed() && c->enableSent)
			{
				c->enableSent = false;
				Guarded("OnDisable", c.get(), [&] { c->OnDisable(); });
			}
	});
	// An OnDisable above may have destroyed this very object; going on would unlink and queue it
	// twice.
	if(object.IsDestroyed())
		return;
	object.MarkSubtreeDestroyed();
	ForSubtree(subtreeScratch, object, [&](SceneObject &o) {
		for(auto &c : o.components)
			for(auto &[type, system] : systems)
				system->OnComponentDestroyed(*c);
	});
	auto &siblings = object.parent ? object.parent->children : (object.isTemplate ? templates : roots);
	siblings.erase(std::remove(siblings.begin(), siblings.end(), &object), siblings.end());
	object.parent = nullptr;
	destroyedObjects.push_back(&object);
}

void World::DestroyForReuse(SceneObject &object)
{
	// Asked before Destroy, which changes the state. Only a copy made from an original can be
	// kept, since reuse looks it up by that id.
	const bool keep = !object.IsDestroyed() && !object.copiedFrom.IsNone() && !object.IsTemplate();
	Destroy(object);
	if(keep && object.IsDestroyed())
	{
		object.MarkSubtreeKept(true);
		// Waits in keepForReuse until FreeDestroyed has removed the pointers to its components
		// from the frame lists; only then may TakeKeptCopy hand it out.
		keepForReuse.push_back(&object);
	}
}

// Tops up the stock of spare copies to count. Copies in use are not counted: asked for 5 with 1
// waiting and 2 ready, kept is 3 and two more are built.
void World::KeepCopiesForReuse(const SceneObject &original, size_t count)
{
	if(original.IsDestroyed())
		return;
	const auto ofOriginal = [&](const SceneObject *o) { return o->copiedFrom == original.Id(); };
	const size_t kept = static_cast<size_t>(std::count_if(keepForReuse.begin(), keepForReuse.end(), ofOriginal) +
		std::count_if(keptForReuse.begin(), keptForReuse.end(), ofOriginal));
	CloneMap map;
	std::vector<std::pair<const Component *, Component *>> pairs;
	for(size_t i = kept; i < count; ++i)
	{
		CreationHold hold;
		// Its fields are filled in when it is taken; until then it is only memory.
		SceneObject &copy = CloneTree(original, nullptr, map, pairs);
		copy.copiedFrom = original.Id();
		// CloneTree linked it as a root. Out of that list and marked destroyed, it takes no part
		// in the scene until it is refilled.
		std::erase(roots, &copy);
		copy.MarkSubtreeDestroyed();
		copy.MarkSubtreeKept(true);
		keepForReuse.push_back(&copy);
	}
}

void SceneObject::MarkSubtreeKept(bool value)
{
	keptForReuse = value;
	for(SceneObject *child : children)
		child->MarkSubtreeKept(value);
}

void SceneObject::MarkSubtreeDestroyed()
{
	MarkDestroyed();
	for(auto &c : components)
		c->MarkDestroyed();
	for(SceneObject *child : children)
		child->MarkSubtreeDestroyed();
}

void World::Destroy(Component &component)
{
	if(component.IsDestroyed())
		return;
	if(component.enableSent)
	{
		component.enableSent = false;
		Guarded("OnDisable", &component, [&] { component.OnDisable(); });
	}
	// It stays in its object's component list until FreeDestroyed, so loops over that list keep
	// their indices.
	component.MarkDestroyed();
	for(auto &[type, system] : systems)
		system->OnComponentDestroyed(component);
	destroyedComponents.push_back(&component);
}

// Releases what was destroyed since the last call. Pointers leave the update, frame and
// first-frame lists before their components are freed, as the test reads the component itself.
void World::FreeDestroyed()
{
	if(destroyedObjects.empty() && destroyedComponents.empty() && keepForReuse.empty())
		return;
	auto gone = [](Component *c) { return c->IsDestroyed(); };
	std::erase_if(updateList, gone);
	std::erase_if(frameList, gone);
	std::erase_if(firstFrameList, gone);
	std::erase_if(sequences, [](const RunningSequence &s) { return !s.owner; });
	for(Component *c : destroyedComponents)
	{
		if(c->object->keptForReuse)
		{
			// Destroyed on its own before its tree was kept: the tree is no longer a whole copy.
			SceneObject *top = c->object;
			// The kept flag covers the whole tree, so climb to its root and clear it from there;
			// the tree is then freed with the other destroyed objects below.
			while(top->parent)
				top = top->parent;
			top->MarkSubtreeKept(false);
			std::erase(keepForReuse, top);
			continue;
		}
		if(c->object->IsDestroyed())
			continue; // freed with its object
		auto &list = c->object->components;
		// Adds the number removed, so the version changes only when something went.
		componentsVersion += std::erase_if(list, [c](const std::unique_ptr<Component> &p) { return p.get() == c; });
	}
	destroyedComponents.clear();
	destroyedObjects.clear();
	componentsVersion += std::erase_if(objects,
		[](const std::unique_ptr<SceneObject> &o) { return o->IsDestroyed() && !o->keptForReuse; });
	// Nothing holds the kept trees any more: the next copies may take them.
	keptForReuse.insert(keptForReuse.end(), keepForReuse.begin(), keepForReuse.end());
	keepForReuse.clear();
}

// With a slash, the first part names a root and the rest is left to FindPath:
// "/Canvas/Panel/Title" looks for "Panel/Title" below a root "Canvas", trying further roots of
// that name if the first lacks it. A plain name is searched depth first, skipping everything below
// an inactive object. Templates are not found, being in a list of their own.
SceneObject *World::Find(const std::string &nameOrPath) const
{
	if(nameOrPath.find('/') != std::string::npos)
	{
		std::string path = nameOrPath[0] == '/' ? nameOrPath.substr(1) : nameOrPath;
		size_t slash = path.find('/');
		std::string first = path.substr(0, slash);
		for(SceneObject *r : roots)
			if(r->Name() == first)
				if(SceneObject *o = slash == std::string::npos ? r : r->FindPath(path.substr(slash + 1)))
					return o;
		return nullptr;
	}
	std::function<SceneObject *(SceneObject *)> search = [&](SceneObject *o) -> SceneObject * {
		if(!o->ActiveInHierarchy())
			return nullptr;
		if(o->Name() == nameOrPath)
			return o;
		for(SceneObject *c : o->Children())
			if(SceneObject *f = search(c))
				return f;
		return nullptr;
	};
	for(SceneObject *r : roots)
		if(SceneObject *f = search(r))
			return f;
	return nullptr;
}

void World::MakeTemplate(SceneObject &root)
{
	if(root.isTemplate)
		return;
	if(root.parent)
		root.SetParent(nullptr, false);
	// Detaching made it a root, if it was not one already; templates are listed apart.
	roots.erase(std::remove(roots.begin(), roots.end(), &root), roots.end());
	templates.push_back(&root);
	ForSubtree(subtreeScratch, root, [](SceneObject &o) { o.isTemplate = true; });
}

int World::LayerIndex(const std::string &name) const
{
	for(const auto &[index, layerName] : layers)
		if(layerName == name)
			return index;
	return -1;
}

const std::string &World::LayerName(int index) const
{
	// The result is a reference, so an unknown index needs an empty string that outlives the call.
	static const std::string none;
	auto it = layers.find(index);
	return it == layers.end() ? none : it->second;
}

void World::DefineLayer(int index, const std::string &name)
{
	layers[index] = name;
}

Settings &World::GetSettings()
{
	if(settings)
		return *settings;
	// Without settings of its own, the world creates an in-memory store once and keeps it, so
	// values set through one call are found by the next.
	if(!memorySettings)
		memorySettings = std::make_unique<Settings>();
	return *memorySettings;
}

void World::Step(float dt)
{
	inFrame = true;
	++frameCount;
	// Game time is scaled, real time is not: dt 0.02 at timeScale 0.5 adds 0.01 to time and 0.02
	// to realTime. At 0, tweens stand still while frames go on.
	deltaTime = dt * timeScale;
	time += deltaTime;
	realTime += dt;

	input.BeginFrame();
	for(size_t i = 0; i < systems.size(); ++i)
		systems[i].second->Tick(FramePhase::Input);
	for(size_t i = 0; i < systems.size(); ++i)
		systems[i].second->Tick(FramePhase::Physics);

	// First-frame steps: loop, since a first-frame step may create or enable components
	// (when none ran, nothing can have changed and one pass is enough).
	for(bool again = true; again;)
	{
		again = false;
		bool ran = false;
		// Both lists keep their storage from frame to frame: components waiting
		// for their first frame while inactive (hidden pools) cost no allocation.
		std::vector<Component *> &pending = firstFramePending;
		pending.clear();
		// Swapped out, so components enabled by a step go into firstFrameList and not into the
		// list being walked. If A's step enables B, the first pass runs A and finds B waiting, and
		// a second pass runs B in the same frame.
		pending.swap(firstFrameList);
		for(Component *c : pending)
		{
			if(c->IsDestroyed() || c->started)
				continue;
			if(!c->IsActiveAndEnabled())
			{
				// Not active yet: it waits in the list for a later pass or frame.
				firstFrameList.push_back(c);
				continue;
			}
			c->started = true;
			ran = true;
			Guarded("OnFirstFrame", c, [&] { c->OnFirstFrame(); });
		}
		if(ran)
			for(Component *c : firstFrameList)
				if(!c->IsDestroyed() && !c->started && c->IsActiveAndEnabled())
					again = true;
	}
	firstFramePending.clear();

	// Components that join during the loop are not reached before the next frame. One without its
	// first-frame step is passed over.
	const size_t count = frameList.size();
	for(size_t i = 0; i < count; ++i)
	{
		Component *c = frameList[i];
		if(c->started && c->IsActiveAndEnabled())
			Guarded("OnFrame", c, [&] { c->OnFrame(); });
	}

	// Sequences come before tweens, so a tween started by OnFrame or by a sequence already moves
	// in this frame, and animation, layout and rendering see the result.
	ResumeSequences();
	tweens.Advance(deltaTime);
	for(size_t i = 0; i < systems.size(); ++i)
		systems[i].second->Tick(FramePhase::Animation);
	for(size_t i = 0; i < systems.size(); ++i)
		systems[i].second->Tick(FramePhase::Layout);
	if(frameRenderer)
		frameRenderer->RenderFrame(*this);
	FreeDestroyed();
	inFrame = false;
}

void World::SendAppPause(bool paused)
{
	// Goes over updateList, not frameList, which leaves out types that have no OnFrame of their
	// own.
	const size_t count = updateList.size();
	for(size_t i = 0; i < count; ++i)
	{
		Component *c = updateList[i];
		if(c->IsActiveAndEnabled())
			Guarded("OnAppPause", c, [&] { c->OnAppPause(paused); });
	}
}

void World::SendAppQuit()
{
	const size_t count = updateList.size();
	for(size_t i = 0; i < count; ++i)
	{
		Component *c = updateList[i];
		if(c->IsActiveAndEnabled())
			Guarded("OnAppQuit", c, [&] { c->OnAppQuit(); });
	}
}

SequenceHandle World::StartSequence(Component &owner, Sequence sequence)
{
	if(owner.IsDestroyed() || !owner.Object().ActiveInHierarchy())
	{
		Log::Error("Timed sequence not started: '" + owner.Object().Path() + "' is inactive or destroyed");
		return {};
	}
	const uint64_t id = nextSequenceId++;
	// Starts as true, so a sequence whose Begin throws is not kept. One that finishes within Begin
	// is not stored either; its handle is valid, but StopSequence returns false for it.
	bool done = true;
	Guarded("a timed sequence", &owner, [&] {
		sequence.Begin(*this);
		done = sequence.Done();
	});
	if(!done)
		sequences.push_back({id, Ref<Component>(&owner), std::move(sequence)});
	return {id};
}

bool World::StopSequence(SequenceHandle handle)
{
	for(RunningSequence &s : sequences)
		if(s.id == handle.id && s.owner)
		{
			s.owner = nullptr; // freed after the sequence phase or at cleanup
			return true;
		}
	return false;
}

// Compares stored ids and only clears the owners, so the list keeps its size during a resume pass.
void World::StopSequences(const Component &owner)
{
	for(RunningSequence &s : sequences)
		if(s.owner.RawId() == owner.Id())
			s.owner = nullptr;
}

// Ticks each sequence once per frame. Those started during the pass wait until the next frame.
// Only the activity of the owner's object counts: disabling just the component does not stop its
// sequences.
void World::ResumeSequences()
{
	const size_t count = sequences.size();
	for(size_t i = 0; i < count; ++i)
	{
		Component *owner = sequences[i].owner.Get();
		if(!owner || !owner->Object().ActiveInHierarchy())
		{
			sequences[i].owner = nullptr;
			continue;
		}
		// As in StartSequence, a Tick that throws leaves this true, and the sequence ends.
		bool done = true;
		Guarded("a timed sequence", owner, [&] { done = sequences[i].sequence.Tick(); });
		if(done)
			sequences[i].owner = nullptr;
	}
	std::erase_if(sequences, [](const RunningSequence &s) { return !s.owner; });
}

void World::LogFailure(const char *what, const Component *who, const std::exception &e)
{
	// Reads like "Failure in OnFrame of Door on 'Room/Door': ..." with the exception's text last;
	// without a component it names the world.
	std::string where = who ? who->GetTypeInfo().name + " on '" + who->Object().Path() + "'" : "the world";
	if(dynamic_cast<const MissingReference *>(&e))
	{
		// Which of the references it cannot run without are not set, when any.
		const std::string unset = who ? NullRequiredFields(who->GetTypeInfo(), static_cast<const void *>(who)) : "";
		Log::Error(std::string("Missing reference in ") + what + " of " + where + ": " + e.what() +
			(unset.empty() ? "" : " (required and not set: " + unset + ")"));
	}
	else
		Log::Error(std::string("Failure in ") + what + " of " + where + ": " + e.what());
}

} // namespace eng
