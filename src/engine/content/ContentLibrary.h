// ContentLibrary: everything loaded from the content folder.
//
// Assets are named by paths relative to the content root ("pictures/apple.png").
// A path that is absolute, contains "..", or otherwise resolves outside the
// root (a symbolic link that leads out of it) is refused. Each asset kind has
// a loader, registered by the module that defines the kind (pictures,
// materials, clips, ...); loaders report errors through the LoadContext they
// are given, which names the asset's file. Every error is kept as a
// ContentError (file, JSON pointer, what was expected) so a check can list
// them all. Scene and template files are built by the SceneLoader; the
// library keeps the template files already built per world.
#pragma once

#include "engine/core/Asset.h"
#include "engine/core/Reflection.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace eng {

class Mesh;
class SceneLoader;
class SceneObject;
class World;
enum class BakedMeshResult;

struct ContentError {
	std::string file;    // content path ("scenes/game.json")
	std::string pointer; // JSON pointer inside it ("" for the whole file)
	std::string expected;
	// "scenes/game.json: /objects/0/name: expected a string, found a whole number";
	// without a pointer: "scenes/game.json: expected valid JSON ...".
	std::string Text() const;
	bool operator==(const ContentError &) const = default;
};

// A PNG file decoded as the "texture" loader reads it: RGBA8, row 0 at the bottom. Without `read`, `why` says
// what was expected instead.
struct DecodedPng {
	bool read = false;
	std::string why;
	int width = 0, height = 0;
	std::vector<uint8_t> pixels;
};

class ContentLibrary {
public:
	// Loads one asset file. `path` is the content path, `file` the checked
	// absolute path; errors go to ctx (which names `path`).
	using Loader = std::function<std::shared_ptr<Asset>(const std::string &path, const std::filesystem::path &file,
		ContentLibrary &library, LoadContext &ctx)>;

	// A LoadContext for one content file that is not a scene: errors are
	// recorded against it, assets are loaded through the library, and
	// references to scene objects are refused. Loaders use it for files they
	// read beside their own (a picture's sidecar, a material's includes).
	class FileContext : public LoadContext {
	public:
		FileContext(ContentLibrary &library, std::string path) : library(library), path(std::move(path)) {}
		void Error(const std::string &pointer, const std::string &expected) override;
		void DeferRef(const Json &value, const std::string &pointer, const TypeInfo *componentType,
			std::function<void(EngineObject *)> assign) override;
		std::shared_ptr<Asset> LoadAsset(const char *kind, const Json &value, const std::string &pointer) override;
		bool ParseText(const std::string &text, Json &out, std::vector<JsonProblem> &problems) override;
		const std::string &Path() const { return path; }

	private:
		ContentLibrary &library;
		std::string path;
	};

	// The root is made absolute and its symbolic links resolved.
	explicit ContentLibrary(const std::filesystem::path &root);

	const std::filesystem::path &Root() const { return root; }

	~ContentLibrary();
	ContentLibrary(const ContentLibrary &) = delete;
	ContentLibrary &operator=(const ContentLibrary &) = delete;

	// Starts decoding, on worker threads, the PNG files that the scene file `scene` names, and the files it
	// names name, and so on (every string ending in ".png" in them; strings ending in ".json" are followed),
	// and returns at once: a caller opens its window meanwhile. A texture load of one of them then takes the
	// decoded pixels instead of decoding (waiting for them if need be); what it reads and reports is the
	// same either way. Only the first call does anything.
	void PrefetchScene(const std::string &scene);
	// The content paths of the PNG files PrefetchScene found (waits for its look through the files).
	std::vector<std::string> PrefetchList();
	// The decoded file at a content path if PrefetchScene decodes it (waiting for it), once; false otherwise.
	bool TakePrefetched(const std::string &path, DecodedPng &out);
	// The workers also parse each JSON file they read for the list (mesh files aside: their baked forms are
	// read). A load that reads the content path `path` and finds the same text the worker read takes its parse
	// (waiting for it), once: `out`, the problems appended to `problems` and `read` are what ParseJsonText gives
	// for that text. False, and nothing changed, otherwise (the caller parses).
	bool TakeParsed(const std::string &path, const std::string &text, Json &out, std::vector<JsonProblem> &problems,
		bool &read);
	// How many files loads took parsed from a prefetch so far.
	size_t ParsedAhead() const { return parsedAhead; }
	// The workers also read the baked form (BakedFile) of each mesh file they find and decode it as
	// ReadMeshBinary does. A load that read the mesh file `path` as the text `source` and its baked file as
	// `bytes`, both as the worker read them, takes that result (waiting for it), once: the result, `out` (a new
	// mesh of its own) and `why` are what ReadMeshBinary gives for them. False, and nothing changed, otherwise
	// (the caller decodes).
	bool TakeBakedMesh(const std::string &path, const std::string &source, const std::string &bytes,
		BakedMeshResult &result, std::shared_ptr<Mesh> &out, std::string &why);
	// How many baked meshes loads took from a prefetch so far.
	size_t MeshesAhead() const { return meshesAhead; }
	// Stops the prefetch and drops what was not taken (a file may change later: it is read again then).
	void EndPrefetch();

	// The folder of the build's baked forms of content files ("meshes/cat.mesh.json" baked as
	// "meshes/cat.mesh.json.bin" in it); loaders use one only when it was made from the file as it is now.
	// A library of the repository's content folder starts with the build's folder (WL_BAKED_DIR); any
	// other starts with none. Empty: none.
	void SetBakedFolder(std::filesystem::path folder) { baked = std::move(folder); }
	const std::filesystem::path &BakedFolder() const { return baked; }
	// Where the baked form of a content path would be; empty without a baked folder.
	std::filesystem::path BakedFile(const std::string &path) const;

	// Registers (or replaces) the loader of an asset kind ("picture", "material", ...).
	// Loaders of the engine's own kinds are registered by RegisterEngineLoaders.
	static void RegisterLoader(const std::string &kind, Loader loader);
	static bool HasLoader(const std::string &kind);
	// Tells CheckAll which kind a file is by the end of its name (".png",
	// ".mat.json"); the longest matching suffix wins.
	static void RegisterSuffix(const std::string &suffix, const std::string &kind);
	// Files ending so are read by the loaders of the files that name them (a
	// shader's GLSL sources): CheckAll neither loads them alone nor warns about them.
	static void RegisterCompanionSuffix(const std::string &suffix);
	// The "picture" and "texture" loaders and their suffixes.
	static void RegisterEngineLoaders();

	// The asset at a content path, loaded once and cached. Null (and an error
	// recorded against `from`/`pointer`, or against the path itself when
	// `from` is empty) when it is missing, outside the root or broken.
	std::shared_ptr<Asset> Load(const std::string &kind, const std::string &path, const std::string &from = "",
		const std::string &pointer = "");
	template <class A>
	std::shared_ptr<A> Load(const std::string &path)
	{
		return std::dynamic_pointer_cast<A>(Load(A::AssetKind, path));
	}

	// Checks a content path: relative, inside the root. Returns the absolute path, or empty with a reason.
	std::filesystem::path Resolve(const std::string &path, std::string *why = nullptr) const;
	// The normal form of a content path ("a//b/./c.png" -> "a/b/c.png"), used as its name.
	static std::string Normalize(const std::string &path);

	// Reads a JSON file of the content folder. Syntax errors (with line and
	// column) and keys repeated inside one object are recorded against
	// `path`; returns false when there is no document to read.
	bool ReadJson(const std::string &path, Json &out);

	// Loads a scene file into the world: its objects are added to the roots,
	// its templates are stored. Returns false (and leaves nothing in the world)
	// when the file or anything it refers to is broken; Errors() lists why.
	bool LoadScene(World &world, const std::string &path);
	// The first part of LoadScene, for a caller with something else to do meanwhile (a window to open): reads the
	// scene file and builds its objects, templates and the assets they name into the world, up to the content
	// checks, and holds them all back (no OnLoaded, no layer defined, no creation step), so it reads nothing of the
	// world's screen, devices or settings. Any thread may run it while nothing else uses the world or the library.
	// The next LoadScene of the same path into the same world finishes it: its result, its errors and what it
	// leaves in the world are those one LoadScene gives. A LoadScene of anything else first destroys what was built
	// and forgets the errors the build recorded. A second build before LoadScene does nothing.
	void BuildScene(World &world, const std::string &path);
	// Whether a BuildScene waits for its LoadScene.
	bool HasBuiltScene() const { return built != nullptr; }
	// Loads a template file (one object tree) and stores it as a template; null
	// on errors. A file already loaded into this world is returned again.
	SceneObject *LoadTemplate(World &world, const std::string &path);

	// Validates every scene, template and asset under the root without running
	// anything; returns false when any error was found (each listed once).
	bool CheckAll();

	void AddError(ContentError error);
	const std::vector<ContentError> &Errors() const { return errors; }
	void ClearErrors() { errors.clear(); }
	// Content paths of every file read so far (scenes, templates, assets, sidecars).
	const std::set<std::string> &FilesRead() const { return filesRead; }

private:
	friend class SceneLoader;
	// The template file already built into this world, or null.
	SceneObject *CachedTemplate(World &world, const std::string &path) const;
	void CacheTemplate(const std::string &path, SceneObject &root);
	void NoteRead(const std::string &path) { filesRead.insert(path); }

	struct Prefetch;
	std::filesystem::path root;
	bool canonicalRoot = false; // the root was made canonical (Resolve may check a path part by part)
	std::filesystem::path baked;
	std::unique_ptr<Prefetch> prefetch;
	bool prefetched = false;                             // PrefetchScene ran
	size_t parsedAhead = 0;                              // files loads took parsed from the prefetch
	size_t meshesAhead = 0;                              // baked meshes loads took from the prefetch
	std::map<std::string, std::shared_ptr<Asset>> cache; // "kind\npath"; null for a broken file
	std::set<std::string> loading;                       // keys being loaded (cycle guard)
	std::vector<ContentError> errors;
	std::map<std::string, std::vector<Ref<SceneObject>>> templateFiles; // one per world
	std::set<std::string> filesRead;
	std::unique_ptr<SceneLoader> built; // a BuildScene waiting for its LoadScene
	World *builtWorld = nullptr;
	std::string builtPath;
};

// Registers the engine's own asset loaders (see ContentLibrary::RegisterEngineLoaders).
void RegisterContentTypes();

} // namespace eng
