// SceneLoader: builds the object trees of scene and template files into a
// world, all or nothing (docs/content-format.md describes the files).
//
// One loader runs one load: the file, every template file it reaches and
// every asset its fields name. Objects are built at once but held back from
// the game (scene roots stay inactive, templates are marked as templates as
// soon as they exist), fields are loaded through the reflection field lists,
// and references are resolved once every tree of a file is built. When any
// error was recorded, everything built is destroyed again and nothing of the
// load stays in the world. Once every reference is resolved, each component
// whose own fields loaded cleanly checks its content (Component::CheckContent,
// templates too); what it reports fails the load like any other error.
// Otherwise each component's OnLoaded runs (in build order), the file's layers are defined, and the scene roots take
// their own active flags and run their creation steps, parents first.
#pragma once

#include "engine/content/ContentLibrary.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Component;
class SceneObject;
class World;

class SceneLoader {
public:
	SceneLoader(ContentLibrary &library, World &world);
	~SceneLoader();
	SceneLoader(const SceneLoader &) = delete;
	SceneLoader &operator=(const SceneLoader &) = delete;

	// Loads a scene file. With runCreation false the roots stay inactive and
	// no creation step runs (content checks). Returns false when any error
	// was recorded; the world then holds nothing of it.
	bool LoadScene(const std::string &path, bool runCreation);
	// LoadScene in two parts: BuildScene reads the file and builds everything it reaches up to the content checks,
	// holding it all back (no OnLoaded, no layer, no creation step: nothing reads the world's screen, devices or
	// settings); Complete then does the rest and says what LoadScene would have.
	void BuildScene(const std::string &path);
	bool Complete(bool runCreation);
	// Destroys what BuildScene built and forgets the errors it recorded: the world and the library's error list are
	// as they were before it (the assets it loaded stay cached).
	void Abandon();
	// Loads a template file (or returns the one already in this world); null on errors.
	SceneObject *LoadTemplate(const std::string &path);

private:
	struct Node;
	struct File;
	struct Deferred;
	struct Built;
	class Context;
	class FieldCheck;

	File *OpenTemplateFile(const std::string &path, const std::string &from, const std::string &pointer);
	File *AdoptTemplate(const std::string &path, SceneObject &root);
	Node *BuildObject(File &file, const Json &j, const std::string &pointer, Node *parent, bool templateRoot);
	void LoadTransform(File &file, SceneObject &object, const Json &j, const std::string &pointer);
	void LoadComponents(File &file, SceneObject &object, const Json &j, const std::string &pointer);
	void LoadLayers(File &file, const Json &j);
	int FindLayer(const std::string &name) const;
	void ResolveReferences(File &file);
	void Resolve(File &file, Deferred &ref);
	Node *WalkPath(File &file, const std::vector<Node *> &start, const Node *base, const std::string &path,
		const Deferred &ref, const std::string &pointer);
	void ReadScene(const std::string &path);
	void CheckComponents();
	bool Finish(bool runCreation);
	void Error(const File &file, const std::string &pointer, const std::string &expected);

	ContentLibrary &library;
	World &world;
	size_t errorsBefore;
	std::map<std::string, std::unique_ptr<File>> files; // by content path
	std::vector<File *> order;                          // in load order
	std::vector<Built> components;                      // in build order
	std::vector<ObjectId> built;                        // roots and templates, for rolling back
	std::vector<std::pair<std::string, SceneObject *>> newTemplateFiles;
	std::map<std::string, int> sceneLayers; // the top scene file's "layers"
};

} // namespace eng
