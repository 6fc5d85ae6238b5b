#include "engine/content/ContentLibrary.h"

#include "engine/content/MeshBinary.h"
#include "engine/content/PictureLoader.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include <sys/stat.h>

namespace eng {

namespace fs = std::filesystem;

namespace {
std::map<std::string, ContentLibrary::Loader> &Loaders()
{
	static std::map<std::string, ContentLibrary::Loader> loaders;
	return loaders;
}

std::map<std::string, std::string> &Suffixes()
{
	static std::map<std::string, std::string> suffixes;
	return suffixes;
}

std::set<std::string> &Companions()
{
	static std::set<std::string> companions;
	return companions;
}

bool EndsWith(const std::string &text, const std::string &end)
{
	return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A licence or notice shipped beside the files it covers (fonts/Comfortaa-OFL.txt, LICENSE, art/COPYING.md):
// a text for people, not content.
bool IsLicenceText(const std::string &path)
{
	std::string name = std::filesystem::path(path).filename().string();
	std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
	const std::string stem = name.substr(0, name.find('.'));
	const bool text = stem == name || EndsWith(name, ".txt") || EndsWith(name, ".md");
	for(const char *word : {"license", "licence", "copying", "notice", "ofl"})
		if(text && stem.find(word) != std::string::npos)
			return true;
	return false;
}

// The kind registered for the longest suffix of the name, or "".
std::string KindBySuffix(const std::string &path)
{
	std::string kind;
	size_t best = 0;
	for(const auto &[suffix, k] : Suffixes())
		if(suffix.size() > best && EndsWith(path, suffix))
		{
			best = suffix.size();
			kind = k;
		}
	return kind;
}

bool IsHidden(const fs::path &relative)
{
	for(const fs::path &part : relative)
		if(!part.empty() && part.native()[0] == '.' && part != "." && part != "..")
			return true;
	return false;
}

// What a folder entry that is neither a file nor a folder is ("a FIFO").
std::string OddFileKind(const fs::file_status &status)
{
	switch(status.type())
	{
		case fs::file_type::fifo: return "a FIFO";
		case fs::file_type::socket: return "a socket";
		case fs::file_type::character: return "a character device";
		case fs::file_type::block: return "a block device";
		default: return "something that is neither a file nor a folder";
	}
}

bool LooksLikeTemplate(const Json &j)
{
	if(!j.is_object() || !j.contains("name"))
		return false;
	for(const auto &[key, value] : j.items())
		if(key != "name" && key != "active" && key != "layer" && key != "transform" && key != "components" &&
			key != "children")
			return false;
	return true;
}
} // namespace

std::string ContentError::Text() const
{
	if(pointer.empty())
		return file + ": expected " + expected;
	return file + ": " + pointer + ": expected " + expected;
}

void ContentLibrary::FileContext::Error(const std::string &pointer, const std::string &expected)
{
	library.AddError({path, pointer, expected});
}

void ContentLibrary::FileContext::DeferRef(const Json &, const std::string &pointer, const TypeInfo *,
	std::function<void(EngineObject *)>)
{
	Error(pointer, "no reference to a scene object: only scene and template files can hold them");
}

bool ContentLibrary::FileContext::ParseText(const std::string &text, Json &out, std::vector<JsonProblem> &problems)
{
	bool read = false;
	if(library.TakeParsed(path, text, out, problems, read))
		return read;
	return ParseJsonText(text, out, problems);
}

std::shared_ptr<Asset> ContentLibrary::FileContext::LoadAsset(const char *kind, const Json &value,
	const std::string &pointer)
{
	if(!value.is_string())
	{
		Error(pointer, std::string("a content path (a string) of a ") + kind + ", found " + JsonKind(value));
		return nullptr;
	}
	return library.Load(kind, value.get<std::string>(), path, pointer);
}

ContentLibrary::ContentLibrary(const fs::path &rootFolder)
{
	std::error_code ec;
	root = fs::weakly_canonical(fs::absolute(rootFolder, ec), ec);
	canonicalRoot = !ec;
	if(ec)
		root = rootFolder;
#ifdef WL_BAKED_DIR
	if(root == fs::weakly_canonical(fs::path(WL_SOURCE_DIR) / "content", ec) && !ec)
		baked = WL_BAKED_DIR;
#endif
}

// The parsing of a scene's JSON files, the reading of its baked meshes and the decoding of its PNG files on worker
// threads. The first worker looks through the files for the lists; then every worker takes the next JSON text to
// parse, or once they are all taken the next baked mesh to read, then the next PNG file to decode, works on it
// without the lock and stores the result under it. The texts are not changed once listed. The library's thread
// only takes results out; nothing else is shared.
struct ContentLibrary::Prefetch {
	struct Parsed {
		bool read = false;
		Json document;
		std::vector<JsonProblem> problems;
	};
	struct Baked {
		bool read = false; // the baked file was there and read into `bytes`
		std::string bytes;
		BakedMeshResult result = BakedMeshResult::Stale;
		std::shared_ptr<Mesh> mesh;
		std::string why;
	};
	std::mutex mutex;
	std::condition_variable changed;
	bool listed = false, stop = false;
	std::vector<std::string> paths;
	std::vector<fs::path> files;
	std::vector<DecodedPng> results;
	std::vector<uint8_t> done;  // per path: decoded
	std::vector<uint8_t> taken; // per path: handed out (or no longer wanted)
	size_t next = 0;            // the next path to decode
	std::vector<std::string> jsonPaths, jsonTexts;
	std::vector<Parsed> parsed;
	std::vector<uint8_t> jsonDone, jsonTaken; // per JSON path, as done and taken
	size_t nextJson = 0;
	std::vector<std::string> meshPaths, meshTexts;
	std::vector<fs::path> meshFiles; // the baked files
	std::vector<Baked> baked;
	std::vector<uint8_t> meshDone, meshTaken;
	size_t nextMesh = 0;
	std::vector<std::thread> workers;

	// Takes the item of the normal path `path` from one list (its paths, the texts the worker read, what is done
	// and taken), once the lists are made and the worker is done with it, when the caller read the same text;
	// false, with nothing to take, otherwise (an item read from another text is of no use: it is not taken later
	// either). Called under the lock, which it may release while it waits.
	bool Claim(std::unique_lock<std::mutex> &lock, const std::vector<std::string> &list,
		const std::vector<std::string> &texts, const std::vector<uint8_t> &finished, std::vector<uint8_t> &handed,
		const std::string &path, const std::string &text, size_t &k)
	{
		changed.wait(lock, [&] { return listed; });
		const auto it = std::find(list.begin(), list.end(), path);
		if(it == list.end())
			return false;
		k = static_cast<size_t>(it - list.begin());
		if(handed[k])
			return false;
		if(texts[k] != text)
		{
			handed[k] = 1; // a worker not yet at it passes it over
			return false;
		}
		// Taken only once done: a worker skips an item already taken, which would then never be done.
		changed.wait(lock, [&] { return finished[k] != 0; });
		handed[k] = 1;
		return true;
	}
};

namespace {
// Every string literal of a JSON text (escapes left as written: a path has none).
void EachString(const std::string &text, const std::function<void(const std::string &)> &use)
{
	for(size_t at = 0; (at = text.find('"', at)) != std::string::npos;)
	{
		size_t end = at + 1;
		while(end < text.size() && text[end] != '"')
			end += text[end] == '\\' ? 2 : 1;
		if(end >= text.size())
			return;
		use(text.substr(at + 1, end - at - 1));
		at = end + 1;
	}
}
} // namespace

ContentLibrary::~ContentLibrary()
{
	EndPrefetch();
}

void ContentLibrary::EndPrefetch()
{
	if(!prefetch)
		return;
	{
		const std::lock_guard<std::mutex> lock(prefetch->mutex);
		prefetch->stop = true;
	}
	prefetch->changed.notify_all();
	for(std::thread &worker : prefetch->workers)
		worker.join();
	prefetch.reset();
}

void ContentLibrary::PrefetchScene(const std::string &scene)
{
	if(prefetch || prefetched)
		return;
	prefetched = true;
	prefetch = std::make_unique<Prefetch>();
	Prefetch &p = *prefetch;
	const unsigned count = std::clamp(std::thread::hardware_concurrency(), 2u, 4u);
	for(unsigned i = 0; i < count; ++i)
		p.workers.emplace_back([this, &p, i, start = Normalize(scene)] {
			if(i == 0)
			{
				// The files the scene reaches, by the strings in them; at most a few thousand are read.
				std::vector<std::string> paths, files{start}, jsonPaths, jsonTexts, meshPaths, meshTexts;
				std::vector<fs::path> meshFiles;
				std::set<std::string> seen{start};
				for(size_t f = 0; f < files.size() && f < 4096; ++f)
				{
					std::string text, why;
					const fs::path file = Resolve(files[f]);
					if(file.empty() || !ReadRegularFile(file, MaxJsonFileBytes, text, why))
						continue;
					EachString(text, [&](const std::string &value) {
						const std::string path = Normalize(value);
						const bool png = EndsWith(path, ".png"), json = EndsWith(path, ".json");
						if((png || json) && seen.insert(path).second)
							(png ? paths : files).push_back(path);
					});
					if(!EndsWith(files[f], ".mesh.json"))
					{
						jsonPaths.push_back(files[f]);
						jsonTexts.push_back(std::move(text));
					}
					else if(fs::path bakedFile = BakedFile(files[f]); !bakedFile.empty())
					{
						meshPaths.push_back(files[f]);
						meshTexts.push_back(std::move(text));
						meshFiles.push_back(std::move(bakedFile));
					}
				}
				std::vector<fs::path> resolved;
				resolved.reserve(paths.size());
				for(const std::string &path : paths)
					resolved.push_back(Resolve(path));
				const std::lock_guard<std::mutex> lock(p.mutex);
				p.paths = std::move(paths);
				p.files = std::move(resolved);
				p.results.resize(p.paths.size());
				p.done.assign(p.paths.size(), 0);
				p.taken.assign(p.paths.size(), 0);
				p.jsonPaths = std::move(jsonPaths);
				p.jsonTexts = std::move(jsonTexts);
				p.parsed.resize(p.jsonPaths.size());
				p.jsonDone.assign(p.jsonPaths.size(), 0);
				p.jsonTaken.assign(p.jsonPaths.size(), 0);
				p.meshPaths = std::move(meshPaths);
				p.meshTexts = std::move(meshTexts);
				p.meshFiles = std::move(meshFiles);
				p.baked.resize(p.meshPaths.size());
				p.meshDone.assign(p.meshPaths.size(), 0);
				p.meshTaken.assign(p.meshPaths.size(), 0);
				p.listed = true;
				p.changed.notify_all();
			}
			std::unique_lock<std::mutex> lock(p.mutex);
			p.changed.wait(lock, [&] { return p.listed || p.stop; });
			while(!p.stop && p.nextJson < p.jsonPaths.size())
			{
				const size_t k = p.nextJson++;
				if(p.jsonTaken[k])
				{
					p.jsonDone[k] = 1;
					continue;
				}
				const std::string &text = p.jsonTexts[k];
				lock.unlock();
				Prefetch::Parsed result;
				result.read = ParseJsonText(text, result.document, result.problems);
				lock.lock();
				p.parsed[k] = std::move(result);
				p.jsonDone[k] = 1;
				p.changed.notify_all();
			}
			while(!p.stop && p.nextMesh < p.meshPaths.size())
			{
				const size_t k = p.nextMesh++;
				if(p.meshTaken[k])
				{
					p.meshDone[k] = 1;
					continue;
				}
				const fs::path file = p.meshFiles[k];
				const std::string &source = p.meshTexts[k];
				lock.unlock();
				// Read as the mesh loader reads a baked file (LoadMeshFile).
				Prefetch::Baked result;
				std::error_code ec;
				if(fs::is_regular_file(file, ec) && ReadRegularFile(file, MaxJsonFileBytes, result.bytes, result.why))
				{
					result.read = true;
					result.result = ReadMeshBinary(result.bytes, source, result.mesh, result.why);
				}
				lock.lock();
				p.baked[k] = std::move(result);
				p.meshDone[k] = 1;
				p.changed.notify_all();
			}
			while(!p.stop && p.next < p.paths.size())
			{
				const size_t k = p.next++;
				if(p.taken[k] || p.files[k].empty())
				{
					p.done[k] = 1;
					continue;
				}
				const fs::path file = p.files[k];
				lock.unlock();
				DecodedPng decoded = PictureLoader::DecodePng(file);
				lock.lock();
				p.results[k] = std::move(decoded);
				p.done[k] = 1;
				p.changed.notify_all();
			}
		});
}

std::vector<std::string> ContentLibrary::PrefetchList()
{
	if(!prefetch)
		return {};
	std::unique_lock<std::mutex> lock(prefetch->mutex);
	prefetch->changed.wait(lock, [&] { return prefetch->listed; });
	return prefetch->paths;
}

bool ContentLibrary::TakePrefetched(const std::string &path, DecodedPng &out)
{
	if(!prefetch)
		return false;
	Prefetch &p = *prefetch;
	std::unique_lock<std::mutex> lock(p.mutex);
	p.changed.wait(lock, [&] { return p.listed; });
	const auto it = std::find(p.paths.begin(), p.paths.end(), Normalize(path));
	if(it == p.paths.end())
		return false;
	const size_t k = static_cast<size_t>(it - p.paths.begin());
	// A path outside the content folder is decoded by no worker: the loader reports it as ever.
	if(p.taken[k] || p.files[k].empty())
		return false;
	p.changed.wait(lock, [&] { return p.done[k] != 0; });
	p.taken[k] = 1;
	out = std::move(p.results[k]);
	p.results[k] = DecodedPng();
	return true;
}

bool ContentLibrary::TakeParsed(const std::string &path, const std::string &text, Json &out,
	std::vector<JsonProblem> &problems, bool &read)
{
	if(!prefetch)
		return false;
	Prefetch &p = *prefetch;
	std::unique_lock<std::mutex> lock(p.mutex);
	size_t k = 0;
	if(!p.Claim(lock, p.jsonPaths, p.jsonTexts, p.jsonDone, p.jsonTaken, Normalize(path), text, k))
		return false;
	Prefetch::Parsed &parsed = p.parsed[k];
	out = std::move(parsed.document);
	problems.insert(problems.end(), std::make_move_iterator(parsed.problems.begin()),
		std::make_move_iterator(parsed.problems.end()));
	read = parsed.read;
	parsed = Prefetch::Parsed();
	++parsedAhead;
	return true;
}

bool ContentLibrary::TakeBakedMesh(const std::string &path, const std::string &source, const std::string &bytes,
	BakedMeshResult &result, std::shared_ptr<Mesh> &out, std::string &why)
{
	if(!prefetch)
		return false;
	Prefetch &p = *prefetch;
	std::unique_lock<std::mutex> lock(p.mutex);
	size_t k = 0;
	// A mesh file changed since the worker read it: its baked form was checked against another text.
	if(!p.Claim(lock, p.meshPaths, p.meshTexts, p.meshDone, p.meshTaken, Normalize(path), source, k))
		return false;
	Prefetch::Baked baked = std::move(p.baked[k]);
	p.baked[k] = Prefetch::Baked();
	lock.unlock();
	// The baked file changed since, or the worker could not read it: the caller reads it as it is now.
	if(!baked.read || baked.bytes != bytes)
		return false;
	result = baked.result;
	why = std::move(baked.why);
	out = nullptr;
	if(baked.mesh)
	{
		// A mesh of this thread's making, as a load without the prefetch makes it: its device id comes in the
		// order of the loads, not of the workers.
		out = std::make_shared<Mesh>();
		*out = std::move(*baked.mesh);
	}
	++meshesAhead;
	return true;
}

fs::path ContentLibrary::BakedFile(const std::string &path) const
{
	if(baked.empty())
		return {};
	return baked / (Normalize(path) + ".bin");
}

void ContentLibrary::RegisterLoader(const std::string &kind, Loader loader)
{
	Loaders()[kind] = std::move(loader);
}

bool ContentLibrary::HasLoader(const std::string &kind)
{
	return Loaders().count(kind) > 0;
}

void ContentLibrary::RegisterSuffix(const std::string &suffix, const std::string &kind)
{
	Suffixes()[suffix] = kind;
}

void ContentLibrary::RegisterCompanionSuffix(const std::string &suffix)
{
	Companions().insert(suffix);
}

void ContentLibrary::RegisterEngineLoaders()
{
	RegisterLoader(PictureLoader::PictureKind, &PictureLoader::LoadPicture);
	RegisterLoader(PictureLoader::TextureKind, &PictureLoader::LoadTexture);
	RegisterSuffix(".png", PictureLoader::PictureKind);
	RegisterSuffix(".svg", PictureLoader::PictureKind);
	RegisterSuffix(".picture.json", PictureLoader::PictureKind);
}

void RegisterContentTypes()
{
	ContentLibrary::RegisterEngineLoaders();
}

std::string ContentLibrary::Normalize(const std::string &path)
{
	std::string normal = fs::path(path).lexically_normal().generic_string();
	return normal == "." ? "" : normal;
}

namespace {
// The path inside the (canonical) root when no part of it is a symbolic link, "." or empty, which is then
// what weakly_canonical makes of it, checked with one lstat a part rather than a walk from "/" (the parts
// after one that is not there are not there either). Empty when that is not so: the caller walks.
fs::path PlainPath(const fs::path &root, const std::string &path)
{
	std::string at = root.native();
	for(size_t begin = 0; begin <= path.size();)
	{
		const size_t end = std::min(path.find('/', begin), path.size());
		const std::string_view part(path.data() + begin, end - begin);
		if(part.empty() || part == "." || part == "..")
			return {};
		at += '/';
		at += part;
		struct stat info {};
		if(lstat(at.c_str(), &info) != 0)
		{
			if(errno != ENOENT)
				return {};
			break;
		}
		if(S_ISLNK(info.st_mode))
			return {};
		begin = end + 1;
	}
	return root / path;
}
} // namespace

fs::path ContentLibrary::Resolve(const std::string &path, std::string *why) const
{
	auto refuse = [&](const std::string &reason) {
		if(why)
			*why = reason;
		return fs::path();
	};
	if(path.empty())
		return refuse("an empty path");
	if(path.find('\0') != std::string::npos)
		return refuse("a path without NUL characters, found " + JsonExcerpt(path));
	if(path.find('\\') != std::string::npos)
		return refuse("a path with \"/\" separators, found a backslash in \"" + path + "\"");
	const fs::path relative(path);
	if(relative.is_absolute() || relative.has_root_name() || relative.has_root_directory())
		return refuse("a path relative to the content folder, found the absolute path \"" + path + "\"");
	for(const fs::path &part : relative)
		if(part == "..")
			return refuse("a path that stays inside the content folder, found \"..\" in \"" + path + "\"");
	if(fs::path plain = canonicalRoot ? PlainPath(root, path) : fs::path(); !plain.empty())
		return plain;
	std::error_code ec;
	fs::path full = fs::weakly_canonical(root / relative, ec);
	if(ec)
		return refuse("a readable path, found \"" + path + "\" (" + ec.message() + ")");
	const fs::path inside = full.lexically_relative(root);
	if(inside.empty() || *inside.begin() == "..")
		return refuse("a path that stays inside the content folder, found \"" + path +
			"\", which a symbolic link leads outside it");
	return full;
}

bool ContentLibrary::ReadJson(const std::string &contentPath, Json &out)
{
	const std::string path = Normalize(contentPath);
	std::string why;
	const fs::path file = Resolve(path, &why);
	if(file.empty())
	{
		AddError({path, "", why});
		return false;
	}
	std::error_code ec;
	if(fs::is_directory(file, ec))
	{
		AddError({path, "", "a file, found a folder"});
		return false;
	}
	if(!fs::exists(file, ec))
	{
		AddError({path, "", "an existing file, found nothing there"});
		return false;
	}
	std::string text, unreadable;
	if(!ReadRegularFile(file, MaxJsonFileBytes, text, unreadable))
	{
		AddError({path, "", unreadable});
		return false;
	}
	NoteRead(path);
	std::vector<JsonProblem> problems;
	bool read = false;
	if(!TakeParsed(path, text, out, problems, read))
		read = ParseJsonText(text, out, problems);
	for(JsonProblem &problem : problems)
		AddError({path, std::move(problem.pointer), std::move(problem.expected)});
	return read;
}

std::shared_ptr<Asset> ContentLibrary::Load(const std::string &kind, const std::string &contentPath,
	const std::string &from, const std::string &pointer)
{
	const std::string path = contentPath.rfind("builtin:", 0) == 0 ? contentPath : Normalize(contentPath);
	const std::string errorFile = from.empty() ? path : from;
	const std::string key = kind + "\n" + path;
	auto refer = [&](const std::string &expected) {
		AddError({errorFile, pointer, expected});
		return nullptr;
	};
	if(auto it = cache.find(key); it != cache.end())
	{
		if(!it->second && !from.empty())
			refer("a loadable " + kind + ": \"" + path + "\" is broken (its errors are listed under it)");
		return it->second;
	}
	auto loader = Loaders().find(kind);
	if(loader == Loaders().end())
		return refer("an asset kind that has a loader, found \"" + kind + "\"");
	// "builtin:" names assets the loader makes itself (built-in meshes); no file is read.
	const bool builtin = contentPath.rfind("builtin:", 0) == 0;
	std::string why;
	const fs::path file = builtin ? fs::path() : Resolve(contentPath, &why);
	if(!builtin && file.empty())
		return refer("a content path of a " + kind + ": " + why);
	std::error_code ec;
	if(!builtin && !fs::is_regular_file(file, ec))
		return refer("an existing " + kind + " file, found nothing at \"" + path + "\"");
	if(loading.count(key))
		return refer("a " + kind + " that does not refer back to itself: \"" + path + "\" is still being loaded");

	loading.insert(key);
	if(!builtin)
		NoteRead(path);
	FileContext ctx(*this, path);
	const size_t before = errors.size();
	std::shared_ptr<Asset> asset;
	try
	{
		asset = loader->second(path, file, *this, ctx);
	}
	catch(const std::exception &e)
	{
		ctx.Error("", "a " + kind + " file its loader can read (" + e.what() + ")");
		asset = nullptr;
	}
	loading.erase(key);
	const bool broken = !asset || errors.size() > before;
	if(broken)
	{
		if(errors.size() == before)
			ctx.Error("", "a valid " + kind + " file");
		asset = nullptr;
	}
	else
		asset->SetPath(path);
	if(builtin && broken)
	{
		// A built-in asset has no file of its own: its errors belong to the file
		// that names it, and it is not cached, so every file naming it hears why.
		for(size_t i = before; i < errors.size(); ++i)
			if(errors[i].file == path)
				errors[i] = {errorFile, pointer + errors[i].pointer, errors[i].expected};
		return nullptr;
	}
	cache[key] = asset;
	if(broken && !from.empty() && from != path)
		refer("a loadable " + kind + ": \"" + path + "\" is broken (its errors are listed under it)");
	return asset;
}

bool ContentLibrary::LoadScene(World &world, const std::string &path)
{
	if(built)
	{
		std::unique_ptr<SceneLoader> loader = std::move(built);
		if(builtWorld == &world && builtPath == Normalize(path))
			return loader->Complete(true);
		loader->Abandon();
	}
	SceneLoader loader(*this, world);
	return loader.LoadScene(path, true);
}

void ContentLibrary::BuildScene(World &world, const std::string &path)
{
	if(built)
		return;
	auto loader = std::make_unique<SceneLoader>(*this, world);
	loader->BuildScene(path);
	builtWorld = &world;
	builtPath = Normalize(path);
	built = std::move(loader);
}

SceneObject *ContentLibrary::LoadTemplate(World &world, const std::string &path)
{
	SceneLoader loader(*this, world);
	return loader.LoadTemplate(path);
}

SceneObject *ContentLibrary::CachedTemplate(World &world, const std::string &path) const
{
	auto it = templateFiles.find(path);
	if(it == templateFiles.end())
		return nullptr;
	for(const Ref<SceneObject> &ref : it->second)
		if(SceneObject *o = ref.Get(); o && &o->GetWorld() == &world && o->IsTemplate())
			return o;
	return nullptr;
}

void ContentLibrary::CacheTemplate(const std::string &path, SceneObject &templateRoot)
{
	auto &list = templateFiles[path];
	std::erase_if(list, [](const Ref<SceneObject> &r) { return !r; });
	list.emplace_back(&templateRoot);
}

void ContentLibrary::AddError(ContentError error)
{
	errors.push_back(std::move(error));
}

bool ContentLibrary::CheckAll()
{
	const size_t before = errors.size();
	std::vector<std::string> files;
	std::error_code ec;
	if(!fs::is_directory(root, ec))
	{
		AddError({root.string(), "", "a content folder"});
		return false;
	}
	for(auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
		it.increment(ec))
	{
		const fs::path relative = it->path().lexically_relative(root);
		if(IsHidden(relative))
		{
			if(it->is_directory())
				it.disable_recursion_pending();
			continue;
		}
		const std::string path = relative.generic_string();
		if(it->is_symlink())
		{
			// Judged by where it points, so a dangling link out of the folder is reported too.
			std::error_code linkError;
			fs::path target = fs::read_symlink(it->path(), linkError);
			if(target.is_relative())
				target = it->path().parent_path() / target;
			const fs::path inside = fs::weakly_canonical(target, linkError).lexically_relative(root);
			if(linkError || inside.empty() || *inside.begin() == "..")
				AddError({path, "", "a file inside the content folder; this symbolic link leads outside it"});
			else if(fs::is_regular_file(it->path(), linkError))
				files.push_back(path);
			else if(!fs::is_directory(it->path(), linkError) && fs::exists(it->path(), linkError))
				AddError(
					{path, "", "a regular file, found a link to " + OddFileKind(fs::status(it->path(), linkError))});
			continue;
		}
		if(it->is_regular_file())
			files.push_back(path);
		else if(!it->is_directory())
			AddError({path, "", "a regular file, found " + OddFileKind(it->status())});
	}
	std::sort(files.begin(), files.end());

	// Scenes first: they reach their templates and assets with the layers they define.
	for(const std::string &path : files)
		if(path.rfind("scenes/", 0) == 0 && EndsWith(path, ".json"))
		{
			World scratch;
			SceneLoader(*this, scratch).LoadScene(path, false);
		}
	for(const std::string &path : files)
	{
		if(filesRead.count(path))
			continue;
		if(EndsWith(path, ".png.json") || EndsWith(path, ".svg.json"))
		{
			const std::string image = path.substr(0, path.size() - 5);
			if(std::find(files.begin(), files.end(), image) == files.end())
				AddError({path, "", "an image \"" + image + "\" beside this picture sidecar"});
			else
				Load(PictureLoader::PictureKind, image);
			continue;
		}
		const std::string kind = KindBySuffix(path);
		if(!kind.empty())
		{
			Load(kind, path);
			continue;
		}
		if(EndsWith(path, ".json"))
		{
			Json peek;
			std::ifstream in(root / path, std::ios::binary);
			peek = Json::parse(in, nullptr, false);
			if(peek.is_discarded() || LooksLikeTemplate(peek))
			{
				World scratch;
				LoadTemplate(scratch, path);
				continue;
			}
		}
		if(std::any_of(Companions().begin(), Companions().end(),
			   [&](const std::string &end) { return EndsWith(path, end); }))
			continue; // read (and checked) by the loader of the file that names it
		if(IsLicenceText(path))
			continue;
		Log::Warning("Content check: no loader claims \"" + path + "\"; it was not checked");
	}

	// One listing per error, even when several scenes reach the same broken file.
	std::vector<ContentError> found(errors.begin() + static_cast<long>(before), errors.end());
	errors.resize(before);
	for(ContentError &e : found)
		if(std::find(errors.begin() + static_cast<long>(before), errors.end(), e) == errors.end())
			errors.push_back(std::move(e));
	return errors.size() == before;
}

} // namespace eng
