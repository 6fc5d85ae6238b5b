// ContentLibrary: everything loaded from the content folder.
//
// Assets are named by paths relative to the content root ("pictures/apple.png").
// A path that is absolute, contains "..", or otherwise resolves outside the
// root is refused. Each asset kind has a loader, registered by the module
// that defines the kind (pictures, materials, clips, ...); loaders report
// errors through the LoadContext they are given, which names the asset's file.
// Every error is kept as a ContentError (file, JSON pointer, what was
// expected) so a check can list them all.
#pragma once

#include "engine/Asset.h"
#include "engine/Reflection.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class SceneObject;
class World;

struct ContentError {
	std::string file;    // content path ("scenes/game.json")
	std::string pointer; // JSON pointer inside it ("" for the whole file)
	std::string expected;
	std::string Text() const; // "scenes/game.json: /objects/0/name: expected a string, found a whole number"
};

class ContentLibrary {
public:
	// Loads one asset file. `path` is the content path, `file` the checked
	// absolute path; errors go to ctx (which names `path`).
	using Loader = std::function<std::shared_ptr<Asset>(const std::string &path, const std::filesystem::path &file,
		ContentLibrary &library, LoadContext &ctx)>;

	explicit ContentLibrary(std::filesystem::path root);

	const std::filesystem::path &Root() const { return root; }

	// Registers the loader of an asset kind ("picture", "material", ...). Loaders
	// of the engine's own kinds are registered by RegisterEngineLoaders.
	static void RegisterLoader(const std::string &kind, Loader loader);

	// The asset at a content path, loaded once and cached. Null (and an error
	// recorded against `from`/`pointer`) when it is missing, outside the root or broken.
	std::shared_ptr<Asset> Load(const std::string &kind, const std::string &path, const std::string &from = "",
		const std::string &pointer = "");
	template <class A>
	std::shared_ptr<A> Load(const std::string &path)
	{
		return std::dynamic_pointer_cast<A>(Load(A::AssetKind, path));
	}

	// Checks a content path: relative, inside the root. Returns the absolute path, or empty with a reason.
	std::filesystem::path Resolve(const std::string &path, std::string *why = nullptr) const;

	// Loads a scene file into the world: its objects become the scene, its
	// templates are stored. Returns false (and builds nothing) when the file
	// or anything it refers to is broken; Errors() lists why.
	bool LoadScene(World &world, const std::string &path);
	// Loads a template file (one object tree) and stores it as a template; null on errors.
	SceneObject *LoadTemplate(World &world, const std::string &path);

	// Validates every scene, template and asset under the root without running anything.
	bool CheckAll();

	void AddError(ContentError error);
	const std::vector<ContentError> &Errors() const { return errors; }
	void ClearErrors() { errors.clear(); }

private:
	std::filesystem::path root;
	std::map<std::string, std::shared_ptr<Asset>> cache;
	std::vector<ContentError> errors;
	std::map<std::string, SceneObject *> templateFiles;
};

} // namespace eng
