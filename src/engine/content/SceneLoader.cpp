// SceneLoader: scene and template files into scene objects, with every error named by file and JSON pointer.
//
// Index of this file:
//   [SECTION] Records of a load
//   [SECTION] Scenes and templates
//   [SECTION] Objects, transforms and components
//   [SECTION] Layers
//   [SECTION] References
//   [SECTION] Checks and the finish

#include "engine/content/SceneLoader.h"
#include "engine/core/JsonText.h"

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

#include <algorithm>
#include <set>

namespace eng {

namespace fs = std::filesystem;

namespace {
// The size test comes first because text.size() - end.size() is unsigned: for "a" and ".json" it
// would wrap to a huge position and compare would throw std::out_of_range.
bool EndsWith(const std::string &text, const std::string &end)
{
	return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string Quoted(const std::string &s)
{
	return "\"" + s + "\"";
}

const char *const ReferenceForms =
	"a reference: {\"ref\": \"Root/Child\"}, {\"template\": \"Name\"} or {\"template\": \"folder/file.json\"}, "
	"with an optional \"ref\" path inside the template, \"component\" and \"index\"";
} // namespace

// -----------------------------------------------------------------------------
// [SECTION] Records of a load
// -----------------------------------------------------------------------------

// One scene object built from a file, with where it was defined.
struct SceneLoader::Node {
	// The world makes the object, or it belongs to a template already in the cache; the node only
	// points at it.
	SceneObject *object = nullptr;
	File *file = nullptr;
	Node *parent = nullptr;
	std::string name;
	std::string pointer; // of the object inside its file
	bool active = true;  // the content's flag; scene roots are held inactive until the load is done
	// In file order, and pointing into File::nodes, which owns them. Children that were not JSON
	// objects got no node, so a position here can differ from the index in the file; pointer keeps
	// the index from the file.
	std::vector<Node *> children;

	// "Canvas/Hud", the path a reference writes to reach it.
	std::string DisplayPath() const { return parent ? parent->DisplayPath() + "/" + name : name; }
};

// A reference waiting for the whole tree.
struct SceneLoader::Deferred {
	// Kept by value, because the parsed document is a local of the function reading the file and
	// the field loader hands over only a reference.
	Json value;
	std::string pointer;
	// Null when the field holds a scene object; otherwise the type that the component found must
	// be, or derive from.
	const TypeInfo *type = nullptr;
	std::function<void(EngineObject *)> assign;
};

// One file taking part in a load. Nodes are held through unique_ptr so the raw pointers in roots,
// templates, parent and children stay good while the vector grows, and the File itself lives on
// the heap so its Context can keep a reference to it.
struct SceneLoader::File {
	std::string path;
	bool isScene = false;
	std::vector<std::unique_ptr<Node>> nodes;
	std::vector<Node *> roots;     // a scene's objects, or a template file's one root
	std::vector<Node *> templates; // a scene's named templates
	std::vector<Deferred> refs;
	// Nodes already reported for sharing a name with a sibling, so many references through the
	// same name give one error per extra object.
	std::set<const Node *> reportedDuplicates;
	std::unique_ptr<Context> context;
};

// What field loading sees: errors name this file, references wait for the tree.
class SceneLoader::Context : public LoadContext {
public:
	Context(SceneLoader &loader, File &file) : loader(loader), file(file) {}
	void Error(const std::string &pointer, const std::string &expected) override
	{
		loader.Error(file, pointer, expected);
	}
	void DeferRef(const Json &value, const std::string &pointer, const TypeInfo *componentType,
		std::function<void(EngineObject *)> assign) override
	{
		// Only queued here: the object named may come later in the file, so Resolve runs after the
		// whole tree of the file is built.
		file.refs.push_back({value, pointer, componentType, std::move(assign)});
	}
	std::shared_ptr<Asset> LoadAsset(const char *kind, const Json &value, const std::string &pointer) override
	{
		if(!value.is_string())
		{
			Error(pointer, std::string("a content path (a string) of a ") + kind + ", found " + JsonKind(value));
			return nullptr;
		}
		// The path and pointer of the referring file go along, so that a failure can be reported
		// where the asset was asked for.
		return loader.library.Load(kind, value.get<std::string>(), file.path, pointer);
	}

private:
	SceneLoader &loader;
	File &file;
};

// A component built by this load, with where its fields were given.
struct SceneLoader::Built {
	Component *component;
	File *file;
	std::string pointer; // of the component: ".../components/2"
};

// Where a component's content check reports: below the component's "fields".
class SceneLoader::FieldCheck : public ContentCheck {
public:
	FieldCheck(SceneLoader &loader, const File &file, std::string fields)
		: loader(loader), file(file), fields(std::move(fields))
	{}
	void Error(const std::string &fieldPointer, const std::string &expected) override
	{
		// A check reports relative to the fields: "/speed" on a component at
		// "/objects/0/components/2" comes out as "/objects/0/components/2/fields/speed".
		loader.Error(file, fields + fieldPointer, expected);
	}

private:
	SceneLoader &loader;
	const File &file;
	std::string fields;
};

// -----------------------------------------------------------------------------
// [SECTION] Scenes and templates
// -----------------------------------------------------------------------------

SceneLoader::SceneLoader(ContentLibrary &library, World &world)
	: library(library), world(world), errorsBefore(library.Errors().size())
{}

// Defined here, where File and Node are complete types, since deleting the File objects held by
// files needs their definitions.
SceneLoader::~SceneLoader() = default;

void SceneLoader::Error(const File &file, const std::string &pointer, const std::string &expected)
{
	library.AddError({file.path, pointer, expected});
}

// Builds everything first and commits second. Complete decides by the number of errors, so
// BuildScene needs no result of its own.
bool SceneLoader::LoadScene(const std::string &scenePath, bool runCreation)
{
	BuildScene(scenePath);
	return Complete(runCreation);
}

// Leaves the scene built but held back: roots inactive, layers undefined in the world, new
// templates not cached. Either Complete or Abandon has to follow.
void SceneLoader::BuildScene(const std::string &scenePath)
{
	ReadScene(scenePath);
	CheckComponents();
}

void SceneLoader::ReadScene(const std::string &scenePath)
{
	const std::string path = ContentLibrary::Normalize(scenePath);
	auto owned = std::make_unique<File>();
	File &file = *owned;
	file.path = path;
	file.isScene = true;
	file.context = std::make_unique<Context>(*this, file);
	// Registered before anything is read, so a reference that names this scene as a template file
	// finds it and is refused. Moving the unique_ptr does not move the File, so the reference
	// stays good.
	files[path] = std::move(owned);
	// The scene goes in first; Complete looks at order.front() to know whether there are scene
	// roots to release.
	order.push_back(&file);

	Json doc;
	if(!library.ReadJson(path, doc))
		return;
	if(!doc.is_object())
	{
		Error(file, "", "a scene: an object with \"layers\", \"objects\" and \"templates\", found " + JsonKind(doc));
		return;
	}
	for(const auto &[key, value] : doc.items())
		if(key != "layers" && key != "objects" && key != "templates")
			Error(file, PointerAppend("", key),
				"a key of a scene file (layers, objects, templates), found " + Quoted(key));
	// Layers come before the objects, because BuildObject looks up layer names in sceneLayers as
	// it goes.
	if(doc.contains("layers"))
		LoadLayers(file, doc["layers"]);
	// Both lists are built before any reference is resolved, so an object can refer to a template
	// or to an object further down the file.
	for(const char *list : {"objects", "templates"})
	{
		if(!doc.contains(list))
			continue;
		const Json &items = doc[list];
		const std::string pointer = PointerAppend("", list);
		if(!items.is_array())
		{
			Error(file, pointer, "an array of scene objects, found " + JsonKind(items));
			continue;
		}
		const bool templates = std::string(list) == "templates";
		// An item that gives no node is skipped, but the pointer uses its index in the array:
		// after a bad item 0 the next object is still "/objects/1".
		for(size_t i = 0; i < items.size(); ++i)
			if(Node *node = BuildObject(file, items[i], PointerAppend(pointer, i), nullptr, templates))
				(templates ? file.templates : file.roots).push_back(node);
	}
	ResolveReferences(file);
}

// A cached template is returned as it is, without new checks. Otherwise the file is built,
// together with the template files it refers to, and the result is null if any of them has an
// error.
SceneObject *SceneLoader::LoadTemplate(const std::string &templatePath)
{
	const std::string path = ContentLibrary::Normalize(templatePath);
	if(SceneObject *cached = library.CachedTemplate(world, path))
		return cached;
	File *file = OpenTemplateFile(path, path, "");
	// Finish stands first in the condition so that it runs in every case: it is what destroys the
	// objects built when there were errors.
	if(!Finish(true) || !file || file->roots.empty())
		return nullptr;
	return file->roots[0]->object;
}

// Looks in three places in turn: the files of this load, the library's cache, then the disk.
// Errors in the path are put on the reference that asked (from and pointer); errors inside the
// file are put on the file. Null means the path could not be used, while a file that failed to
// read or build comes back with no roots, so callers test both.
SceneLoader::File *SceneLoader::OpenTemplateFile(const std::string &templatePath, const std::string &from,
	const std::string &pointer)
{
	const std::string path = ContentLibrary::Normalize(templatePath);
	if(auto it = files.find(path); it != files.end())
	{
		if(it->second->isScene)
		{
			library.AddError({from, pointer, "a template file, found the scene file " + Quoted(path)});
			return nullptr;
		}
		// Built or being built in this load: a cycle reaches the tree as it stands.
		return it->second.get();
	}
	// The cache is asked only after files, so a cached template is mirrored into nodes at most
	// once per load.
	if(SceneObject *cached = library.CachedTemplate(world, path))
		return AdoptTemplate(path, *cached);
	std::string why;
	const fs::path full = library.Resolve(path, &why);
	if(full.empty())
	{
		library.AddError({from, pointer, "a template file path: " + why});
		return nullptr;
	}
	std::error_code ec;
	if(!fs::is_regular_file(full, ec))
	{
		library.AddError({from, pointer, "an existing template file, found nothing at " + Quoted(path)});
		return nullptr;
	}
	auto owned = std::make_unique<File>();
	File &file = *owned;
	file.path = path;
	file.context = std::make_unique<Context>(*this, file);
	// Has to be in files before its references are resolved: if A refers to B and B back to A, the
	// second call for A ends at the lookup above instead of reading A again without end.
	files[path] = std::move(owned);
	order.push_back(&file);

	Json doc;
	if(!library.ReadJson(path, doc))
		return &file;
	if(Node *root = BuildObject(file, doc, "", nullptr, true))
	{
		file.roots.push_back(root);
		// Only noted for now; Complete puts it in the library's cache once the whole load has no
		// errors.
		newTemplateFiles.emplace_back(path, root->object);
	}
	// Comes after the root is in file.roots, so a file that refers back to this one finds its full
	// tree, though some of its references may not be assigned yet.
	ResolveReferences(file);
	return &file;
}

// Makes nodes for a template loaded earlier so that WalkPath can search it like a file just read.
// It is left out of order, built and components: its checks do not run again, and a failed load
// does not destroy it.
SceneLoader::File *SceneLoader::AdoptTemplate(const std::string &path, SceneObject &root)
{
	auto owned = std::make_unique<File>();
	File &file = *owned;
	file.path = path;
	file.context = std::make_unique<Context>(*this, file);
	// A loaded template file mirrors its JSON: child i of an object is at ".../children/i".
	std::function<Node *(SceneObject &, Node *, const std::string &)> adopt = [&](SceneObject &o, Node *parent,
																				  const std::string &pointer) {
		// The raw pointer is taken right after the push because the recursion below adds to the
		// same vector. Pointers grow by level, from "" for the root to "/children/0" and
		// "/children/0/children/2".
		file.nodes.push_back(std::make_unique<Node>());
		Node *node = file.nodes.back().get();
		node->object = &o;
		node->file = &file;
		node->parent = parent;
		node->name = o.Name();
		node->pointer = pointer;
		node->active = o.ActiveSelf();
		for(size_t i = 0; i < o.Children().size(); ++i)
			node->children.push_back(
				adopt(*o.Children()[i], node, PointerAppend(PointerAppend(pointer, "children"), i)));
		return node;
	};
	file.roots.push_back(adopt(root, nullptr, ""));
	File *result = &file;
	files[path] = std::move(owned);
	return result;
}

// -----------------------------------------------------------------------------
// [SECTION] Objects, transforms and components
// -----------------------------------------------------------------------------

SceneLoader::Node *SceneLoader::BuildObject(File &file, const Json &j, const std::string &pointer, Node *parent,
	bool templateRoot)
{
	if(!j.is_object())
	{
		Error(file, pointer,
			"a scene object {\"name\", \"active\", \"layer\", \"transform\", \"components\", \"children\"}, found " +
				JsonKind(j));
		return nullptr;
	}
	// An unknown key is an error but does not stop the build, so one load can report as many
	// mistakes as it finds.
	for(const auto &[key, value] : j.items())
		if(key != "name" && key != "active" && key != "layer" && key != "transform" && key != "components" &&
			key != "children")
			Error(file, PointerAppend(pointer, key),
				"a key of a scene object (name, active, layer, transform, components, children), found " + Quoted(key));

	// With a missing or bad name the object is still made, so errors in its components and
	// children are found as well; the error already recorded makes Complete destroy it.
	std::string name;
	if(!j.contains("name"))
		Error(file, pointer, "a \"name\" for the object");
	else if(!j["name"].is_string())
		Error(file, PointerAppend(pointer, "name"), "a string, found " + JsonKind(j["name"]));
	else
	{
		name = j["name"].get<std::string>();
		// An empty name or one with "/" could never be reached by a reference, since WalkPath
		// splits at each "/" and refuses empty parts.
		if(name.empty())
			Error(file, PointerAppend(pointer, "name"), "a name that is not empty");
		else if(name.find('/') != std::string::npos)
			Error(file, PointerAppend(pointer, "name"), "a name without \"/\" (paths use it), found " + Quoted(name));
	}

	SceneObject &o = parent ? world.CreateObject(name, parent->object) : world.CreateObject(name);
	if(!parent)
	{
		// Only roots are recorded, by id and not by pointer, so that the clean-up can look each
		// one up and pass over any that no longer exists.
		built.push_back(o.Id());
		// Held back from the game until the whole load is known to be good.
		if(templateRoot)
			world.MakeTemplate(o);
		else
			o.SetActive(false);
	}
	file.nodes.push_back(std::make_unique<Node>());
	Node *node = file.nodes.back().get();
	node->object = &o;
	node->file = &file;
	node->parent = parent;
	node->name = name;
	node->pointer = pointer;
	if(parent)
		parent->children.push_back(node);

	if(j.contains("active"))
	{
		if(!j["active"].is_boolean())
			Error(file, PointerAppend(pointer, "active"), "a boolean (true or false), found " + JsonKind(j["active"]));
		else
		{
			node->active = j["active"].get<bool>();
			// A scene root keeps its flag in the node alone and stays inactive; Complete applies
			// it later. Children and template roots take theirs at once.
			if(parent || templateRoot)
				o.SetActive(node->active);
		}
	}
	if(j.contains("layer"))
	{
		const Json &layer = j["layer"];
		const std::string p = PointerAppend(pointer, "layer");
		// The index declared in the second condition is also in scope in the final else, which
		// uses it once it is known not to be negative.
		if(!layer.is_string())
			Error(file, p, "a layer name (a string), found " + JsonKind(layer));
		else if(int index = FindLayer(layer.get<std::string>()); index < 0)
		{
			// The message lists the named layers of the world and those this scene adds, because
			// FindLayer accepts both.
			std::string known;
			for(int i = 0; i < 32; ++i)
				if(!world.LayerName(i).empty())
					known += (known.empty() ? "" : ", ") + world.LayerName(i);
			for(const auto &[layerName, layerIndex] : sceneLayers)
				known += ", " + layerName;
			Error(file, p, "a known layer (" + known + "), found " + Quoted(layer.get<std::string>()));
		}
		else
			o.SetLayer(index);
	}
	if(j.contains("transform"))
		LoadTransform(file, o, j["transform"], PointerAppend(pointer, "transform"));
	if(j.contains("components"))
		LoadComponents(file, o, j["components"], PointerAppend(pointer, "components"));
	if(j.contains("children"))
	{
		// Children are built after the object's own components, depth first; each call adds its
		// node to this one's children, so the result is not needed here.
		const Json &children = j["children"];
		const std::string p = PointerAppend(pointer, "children");
		if(!children.is_array())
			Error(file, p, "an array of scene objects, found " + JsonKind(children));
		else
			for(size_t i = 0; i < children.size(); ++i)
				BuildObject(file, children[i], PointerAppend(p, i), node, false);
	}
	return node;
}

void SceneLoader::LoadTransform(File &file, SceneObject &object, const Json &j, const std::string &pointer)
{
	if(!j.is_object())
	{
		Error(file, pointer, "a transform {\"position\", \"rotation\", \"scale\"}, found " + JsonKind(j));
		return;
	}
	// Starts from the object's present values, so a key left out keeps what the object has:
	// {"position": [1, 2, 3]} changes neither rotation nor scale.
	glm::vec3 position = object.LocalPosition();
	glm::quat rotation = object.LocalRotation();
	glm::vec3 scale = object.LocalScale();
	for(const auto &[key, value] : j.items())
	{
		const std::string p = PointerAppend(pointer, key);
		if(key == "position")
			FieldTraits<glm::vec3>::Load(position, value, *file.context, p);
		else if(key == "rotation")
			FieldTraits<glm::quat>::Load(rotation, value, *file.context, p);
		else if(key == "scale")
			FieldTraits<glm::vec3>::Load(scale, value, *file.context, p);
		else
			Error(file, p, "a key of a transform (position, rotation, scale), found " + Quoted(key));
	}
	object.SetLocalPosition(position);
	object.SetLocalRotation(rotation);
	object.SetLocalScale(scale);
}

void SceneLoader::LoadComponents(File &file, SceneObject &object, const Json &j, const std::string &pointer)
{
	if(!j.is_array())
	{
		Error(file, pointer, "an array of components {\"type\", \"enabled\", \"fields\"}, found " + JsonKind(j));
		return;
	}
	// Each component stands alone: one with a bad type is reported and skipped, and the rest are
	// still made.
	for(size_t i = 0; i < j.size(); ++i)
	{
		const Json &c = j[i];
		const std::string p = PointerAppend(pointer, i);
		if(!c.is_object())
		{
			Error(file, p, "a component {\"type\", \"enabled\", \"fields\"}, found " + JsonKind(c));
			continue;
		}
		for(const auto &[key, value] : c.items())
			if(key != "type" && key != "enabled" && key != "fields")
				Error(file, PointerAppend(p, key),
					"a key of a component (type, enabled, fields), found " + Quoted(key));
		if(!c.contains("type"))
		{
			Error(file, p, "a \"type\" naming the component type");
			continue;
		}
		if(!c["type"].is_string())
		{
			Error(file, PointerAppend(p, "type"), "a component type name (a string), found " + JsonKind(c["type"]));
			continue;
		}
		const std::string typeName = c["type"].get<std::string>();
		const TypeInfo *info = TypeRegistry::Find(typeName);
		if(!info)
		{
			Error(file, PointerAppend(p, "type"), "a registered component type, found " + Quoted(typeName));
			continue;
		}
		if(!info->create)
		{
			Error(file, PointerAppend(p, "type"),
				"a component type that can be made, found the abstract " + Quoted(typeName));
			continue;
		}
		// A type may have a create function and still return null, which is reported in the same
		// words as a type without one.
		std::unique_ptr<Component> made = info->create();
		if(!made)
		{
			Error(file, PointerAppend(p, "type"),
				"a component type that can be made, found the abstract " + Quoted(typeName));
			continue;
		}
		Component *component = object.AddComponent(std::move(made));
		// Recorded even if its fields fail below; CheckComponents then finds those errors by this
		// pointer and leaves the component out.
		components.push_back({component, &file, p});
		if(c.contains("enabled"))
		{
			if(c["enabled"].is_boolean())
				component->SetEnabled(c["enabled"].get<bool>());
			else
				Error(file, PointerAppend(p, "enabled"), "a boolean (true or false), found " + JsonKind(c["enabled"]));
		}
		// The address passed is that of the Component base, the same one CheckComponents gives to
		// referred; a pointer to the derived class could be a different address.
		if(c.contains("fields"))
			LoadFields(*info, static_cast<void *>(component), c["fields"], *file.context, PointerAppend(p, "fields"));
	}
}

// -----------------------------------------------------------------------------
// [SECTION] Layers
// -----------------------------------------------------------------------------

void SceneLoader::LoadLayers(File &file, const Json &j)
{
	if(!j.is_object())
	{
		Error(file, "/layers", "an object of layer names and indices {\"Board\": 9}, found " + JsonKind(j));
		return;
	}
	for(const auto &[name, value] : j.items())
	{
		const std::string p = PointerAppend("/layers", name);
		// The range is tested as long long before the value is narrowed to int; otherwise
		// 4294967305 could turn into 9 and pass.
		if(!value.is_number_integer() || value.get<long long>() < 0 || value.get<long long>() > 31)
		{
			Error(file, p, "a layer index, a whole number from 0 to 31, found " + JsonExcerpt(value));
			continue;
		}
		const int index = value.get<int>();
		const std::string &existing = world.LayerName(index);
		// Repeating what the world has is allowed. With "Board" at 9 in the world, "Board": 9
		// passes, "Water": 9 fails here, and "Board": 10 fails at the next test.
		if(!existing.empty() && existing != name)
		{
			Error(file, p, "a free layer index: " + std::to_string(index) + " is the layer " + Quoted(existing));
			continue;
		}
		const int known = world.LayerIndex(name);
		if(known >= 0 && known != index)
		{
			Error(file, p, "the index the layer " + Quoted(name) + " already has, " + std::to_string(known));
			continue;
		}
		// Two new names on one index, as in {"A": 9, "B": 9}, pass both tests above since the
		// world knows neither; the one reached second is reported and not kept.
		bool taken = false;
		for(const auto &[other, otherIndex] : sceneLayers)
			if(otherIndex == index)
			{
				Error(file, p, "a free layer index: " + std::to_string(index) + " is also given to " + Quoted(other));
				taken = true;
			}
		// Held in the loader and not yet defined in the world, so a load that fails leaves the
		// world's layers as they were.
		if(!taken)
			sceneLayers[name] = index;
	}
}

// The scene's own layers are asked first, as the world does not know them until Complete. A
// negative result means the name is unknown.
int SceneLoader::FindLayer(const std::string &name) const
{
	if(auto it = sceneLayers.find(name); it != sceneLayers.end())
		return it->second;
	return world.LayerIndex(name);
}

// -----------------------------------------------------------------------------
// [SECTION] References
// -----------------------------------------------------------------------------

void SceneLoader::ResolveReferences(File &file)
{
	// Resolving one reference may open another template file, which is built and has its own
	// references resolved before this loop goes on.
	for(size_t i = 0; i < file.refs.size(); ++i)
		Resolve(file, file.refs[i]);
}

// Works in stages: check the keys and their kinds, find the target node, then pick the object or
// component on it. The field is assigned only at the very end, so each early return leaves it
// untouched with an error on record.
void SceneLoader::Resolve(File &file, Deferred &ref)
{
	const Json &v = ref.value;
	const std::string &p = ref.pointer;
	if(!v.is_object())
	{
		Error(file, p, std::string(ReferenceForms) + ", found " + JsonKind(v));
		return;
	}
	// Mistakes in the keys are gathered and the function returns after all of them are reported,
	// not at the first one.
	bool ok = true;
	for(const auto &[key, value] : v.items())
		if(key != "ref" && key != "template" && key != "component" && key != "index")
		{
			Error(file, PointerAppend(p, key),
				"a key of a reference (ref, template, component, index), found " + Quoted(key));
			ok = false;
		}
	// Returns false both for a key that is absent and for one that is not a string; only the
	// second clears ok.
	auto text = [&](const char *key, std::string &out) {
		if(!v.contains(key))
			return false;
		if(!v[key].is_string())
		{
			Error(file, PointerAppend(p, key), "a string, found " + JsonKind(v[key]));
			ok = false;
			return false;
		}
		out = v[key].get<std::string>();
		return true;
	};
	std::string refPath, templateName, componentName;
	const bool hasRef = text("ref", refPath);
	const bool hasTemplate = text("template", templateName);
	const bool hasComponent = text("component", componentName);
	size_t index = 0;
	if(v.contains("index"))
	{
		if(!v["index"].is_number_integer() || v["index"].get<long long>() < 0)
		{
			Error(file, PointerAppend(p, "index"), "a whole number from 0 up, found " + JsonExcerpt(v["index"]));
			ok = false;
		}
		else
			index = v["index"].get<size_t>();
	}
	if(!ok)
		return;
	if(!hasRef && !hasTemplate)
	{
		Error(file, p, ReferenceForms);
		return;
	}

	Node *target = nullptr;
	if(hasTemplate)
	{
		Node *base = nullptr;
		const std::string tp = PointerAppend(p, "template");
		// The ending decides the meaning: "props/crate.json" is a file, "Crate" is a named
		// template of this scene.
		if(EndsWith(templateName, ".json"))
		{
			File *other = OpenTemplateFile(templateName, file.path, tp);
			if(!other || other->roots.empty())
				return; // the file's own errors say why
			base = other->roots[0];
		}
		else if(!file.isScene)
		{
			Error(file, tp,
				"a template file path ending in \".json\" (a template file has no named templates), found " +
					Quoted(templateName));
			return;
		}
		else if(!(base = WalkPath(file, file.templates, nullptr, templateName, ref, tp)))
			return;
		// Inside a template the path starts below the root, whose name is not written:
		// {"template": "Crate", "ref": "Lid"} means the child Lid of Crate.
		target = hasRef ? WalkPath(file, base->children, base, refPath, ref, PointerAppend(p, "ref")) : base;
	}
	else
		target = WalkPath(file, file.roots, nullptr, refPath, ref, PointerAppend(p, "ref"));
	if(!target)
		return;

	std::string where = Quoted(target->DisplayPath());
	if(target->file != &file)
		where += " in " + target->file->path;
	// A field for a scene object takes the target itself; "component" and "index" are refused even
	// when the index is 0.
	if(!ref.type)
	{
		if(hasComponent || v.contains("index"))
		{
			Error(file, p,
				"a reference to a scene object, without \"component\" or \"index\" (this field holds an object)");
			return;
		}
		ref.assign(target->object);
		return;
	}
	const TypeInfo *want = ref.type;
	if(hasComponent)
	{
		const TypeInfo *named = TypeRegistry::Find(componentName);
		if(!named)
		{
			Error(file, PointerAppend(p, "component"), "a registered component type, found " + Quoted(componentName));
			return;
		}
		if(!named->IsA(*want))
		{
			Error(file, PointerAppend(p, "component"),
				"a component type that is a " + want->name + " (what this field holds), found " +
					Quoted(componentName));
			return;
		}
		// From here on the search is for the narrower type the reference names, which the test
		// above has shown to fit the field.
		want = named;
	}
	// The index counts matching components only, in the object's order: on an object with A, B, B,
	// a search for B gives two matches, and index 1 is the third component. Without "index" the
	// first match is taken.
	std::vector<Component *> matches;
	std::string present;
	for(const auto &c : target->object->Components())
	{
		present += (present.empty() ? "" : ", ") + c->GetTypeInfo().name;
		if(c->GetTypeInfo().IsA(*want))
			matches.push_back(c.get());
	}
	if(matches.empty())
	{
		Error(file, p,
			"a reference to an object with a " + want->name + " component; " + where + " has " +
				(present.empty() ? "no components" : present));
		return;
	}
	if(index >= matches.size())
	{
		Error(file, PointerAppend(p, "index"),
			"an index below " + std::to_string(matches.size()) + ", the number of " + want->name + " components on " +
				where);
		return;
	}
	ref.assign(matches[index]);
}

// Follows the names from the list start, one level per part, and returns null after any failure.
// base is the node whose children start holds, or null when start is a list of roots or templates;
// it is used only for the messages.
SceneLoader::Node *SceneLoader::WalkPath(File &file, const std::vector<Node *> &start, const Node *base,
	const std::string &path, const Deferred &ref, const std::string &pointer)
{
	std::vector<std::string> parts;
	// One leading "/" is dropped, so "/Root/Child" and "Root/Child" are the same path.
	std::string rest = !path.empty() && path[0] == '/' ? path.substr(1) : path;
	bool empty = rest.empty();
	for(size_t from = 0; !empty;)
	{
		const size_t slash = rest.find('/', from);
		parts.push_back(rest.substr(from, slash == std::string::npos ? std::string::npos : slash - from));
		// An empty part ends the loop and refuses the path: "A//B" stops at its second part, and
		// "A/" at the empty piece after the slash.
		empty = parts.back().empty();
		if(slash == std::string::npos)
			break;
		from = slash + 1;
	}
	if(empty)
	{
		Error(file, pointer, "a path of object names \"Root/Child\", found " + Quoted(path));
		return nullptr;
	}
	const std::vector<Node *> *list = &start;
	const Node *at = base;
	Node *found = nullptr;
	for(const std::string &part : parts)
	{
		std::vector<Node *> matches;
		for(Node *n : *list)
			if(n->name == part)
				matches.push_back(n);
		if(matches.empty())
		{
			std::string names;
			for(const Node *n : *list)
				names += (names.empty() ? "" : ", ") + n->name;
			std::string expected;
			// The wording depends on where the walk stood: below an object, among the templates,
			// or among the roots. Comparing the address of start tells the last two apart.
			if(at)
				expected = "a path to an object: " + Quoted(at->DisplayPath()) +
					(at->file != &file ? " in " + at->file->path : "") + " has no child " + Quoted(part) +
					(names.empty() ? " (it has no children)" : " (its children: " + names + ")");
			else if(&start == &file.templates)
				expected = "a template of this file, found no template " + Quoted(part) +
					(names.empty() ? " (the file has none)" : " (its templates: " + names + ")");
			else
				expected = "a path from a root object of this file, found no root " + Quoted(part) +
					(names.empty() ? " (the file has none)" : " (its roots: " + names + ")");
			Error(file, pointer, expected);
			return nullptr;
		}
		if(matches.size() > 1)
		{
			// The first match counts as the definition and each later one is reported in the file
			// that defines it, not where the reference is. Three siblings named "Lid" give two
			// errors, the first time a path needs that name.
			for(size_t i = 1; i < matches.size(); ++i)
			{
				Node *again = matches[i];
				if(!again->file->reportedDuplicates.insert(again).second)
					continue;
				const std::string needed = (at ? at->DisplayPath() + "/" : "") + part;
				Error(*again->file, PointerAppend(again->pointer, "name"),
					"a name unique among its siblings: " + Quoted(part) + " is first defined at " +
						(matches[0]->pointer.empty() ? "the root" : matches[0]->pointer) + ", and the reference at " +
						ref.pointer + (again->file != &file ? " in " + file.path : "") + " needs the path " +
						Quoted(needed) + " to name one object");
			}
			return nullptr;
		}
		found = matches[0];
		at = found;
		list = &found->children;
	}
	return found;
}

// -----------------------------------------------------------------------------
// [SECTION] Checks and the finish
// -----------------------------------------------------------------------------

void SceneLoader::CheckComponents()
{
	// A reference to the library's list, so errors added while this loop runs are seen when later
	// components are tested.
	const std::vector<ContentError> &errors = library.Errors();
	for(const Built &b : components)
	{
		// A component whose own fields failed would only repeat those errors.
		const std::string below = b.pointer + "/";
		// The trailing "/" in below matters: without it an error at ".../components/20" would also
		// count against ".../components/2". Only errors since this loader was made are looked at.
		bool clean = true;
		for(size_t i = errorsBefore; i < errors.size() && clean; ++i)
			clean = !(errors[i].file == b.file->path &&
				(errors[i].pointer == b.pointer || errors[i].pointer.compare(0, below.size(), below) == 0));
		if(!clean)
			continue;
		const std::string fields = PointerAppend(b.pointer, "fields");
		const TypeInfo &type = b.component->GetTypeInfo();
		for(const FieldInfo *f : type.AllFields())
		{
			if(!f->required)
				continue;
			// Reads the field as it is now, so this has to run after the references are resolved;
			// before that it would find fields still waiting for their target.
			const EngineObject *target = f->referred(static_cast<const void *>(b.component));
			const std::string at = PointerAppend(fields, f->name);
			if(!target)
				Error(*b.file, at,
					"a reference (a " + type.name + " cannot run without \"" + f->name + "\"), found none");
			else if(f->requiredActive)
			{
				const auto *c = dynamic_cast<const Component *>(target);
				// The target may be a component or a scene object. For a component its own enabled
				// flag counts too, then the active flag of its object and of each parent up to the
				// root.
				const SceneObject *o = c ? &c->Object() : dynamic_cast<const SceneObject *>(target);
				bool active = !c || c->Enabled();
				// By the content's flags: scene roots are held inactive until the load is done.
				for(const SceneObject *up = o; up && active; up = up->Parent())
				{
					active = up->ActiveSelf();
					// At the top the object's flag is replaced by the one in the node, because a
					// scene root reads as inactive during the load whatever its file says.
					if(!up->Parent())
						for(const File *f : order)
							for(const Node *root : f->roots)
								if(root->object == up)
									active = root->active;
				}
				if(!active)
					Error(*b.file, at,
						"a reference to something active at the start (a " + type.name + " cannot run without \"" +
							f->name + "\"), found one " + (c && !c->Enabled() ? "disabled" : "on an inactive object"));
			}
		}
		// Runs even when a required reference was just reported, so one component can give errors
		// from both.
		FieldCheck check(*this, *b.file, fields);
		try
		{
			// An exception from the component's check becomes a content error on its fields, so
			// the load fails with a message and the remaining components are still checked.
			b.component->CheckContent(check);
		}
		catch(const std::exception &e)
		{
			Error(*b.file, fields,
				"content a " + b.component->GetTypeInfo().name + " can run with; its check failed: " + e.what());
		}
	}
}

bool SceneLoader::Finish(bool runCreation)
{
	CheckComponents();
	return Complete(runCreation);
}

// The way out after BuildScene when the scene is not wanted. Unlike a failed Complete, it also
// takes this load's errors back out of the library.
void SceneLoader::Abandon()
{
	for(auto it = built.rbegin(); it != built.rend(); ++it)
		if(auto *object = dynamic_cast<SceneObject *>(EngineObject::Lookup(*it)))
			world.Destroy(*object);
	built.clear();
	components.clear();
	// Cuts the list to its length when the loader was made; the min keeps resize from adding empty
	// entries if the list has become shorter since.
	library.errors.resize(std::min(library.errors.size(), errorsBefore));
}

bool SceneLoader::Complete(bool runCreation)
{
	// Any error since the loader was made fails the load as a whole, those in template files it
	// opened included. The errors stay in the library for the caller to read.
	if(library.Errors().size() > errorsBefore)
	{
		// Newest root first, the reverse of the order they were made in. A failed load returns
		// before layers are defined, templates cached or OnLoaded called.
		for(auto it = built.rbegin(); it != built.rend(); ++it)
			if(auto *object = dynamic_cast<SceneObject *>(EngineObject::Lookup(*it)))
				world.Destroy(*object);
		return false;
	}
	// Called once every reference is assigned and every check has passed, for the components of
	// scene and templates alike, and before any scene root becomes active.
	for(const Built &b : components)
		world.Guarded("OnLoaded", b.component, [c = b.component] { c->OnLoaded(); });
	for(const auto &[name, index] : sceneLayers)
		world.DefineLayer(index, name);
	// Adopted templates are not in this list, since they came from the cache.
	for(const auto &[path, root] : newTemplateFiles)
		library.CacheTemplate(path, *root);
	// Without runCreation the scene roots stay inactive and their content flags are not applied.
	// Template roots are not touched here in either case.
	if(runCreation && !order.empty() && order.front()->isScene)
		for(Node *root : order.front()->roots)
		{
			// Each root gets its flag from the file just before its creation runs, and is finished
			// before the next root becomes active.
			root->object->SetActive(root->active);
			world.RunCreation(*root->object);
		}
	return true;
}

} // namespace eng
