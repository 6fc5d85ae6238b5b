// Index of this file:
//   [SECTION] Helpers: error counting, keys, JSON files
//   [SECTION] Meshes
//   [SECTION] Materials
//   [SECTION] Shaders
//   [SECTION] Sounds
//   [SECTION] Loaders
#include "engine/content/RenderContent.h"

#include "engine/content/ContentLibrary.h"
#include "engine/content/MeshBinary.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/render/Texture.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <sstream>

namespace eng {

// ---------------------------------------------------------------------------
// [SECTION] Helpers: error counting, keys, JSON files
// ---------------------------------------------------------------------------
namespace {

// Forwards to another context and counts the errors, so a parse knows
// whether what it built is whole.
class CountingContext : public LoadContext {
public:
	// Holds only a reference, so the inner context must outlive this one.
	explicit CountingContext(LoadContext &inner) : inner(inner) {}
	void Error(const std::string &pointer, const std::string &expected) override
	{
		// Counters nest: an error inside a bind pose goes through LoadMatrixRows' counter and then
		// ParseMesh's, and is counted by both.
		++errors;
		inner.Error(pointer, expected);
	}
	void DeferRef(const Json &value, const std::string &pointer, const TypeInfo *componentType,
		std::function<void(EngineObject *)> assign) override
	{
		// Passed on uncounted: a reference resolved later cannot change the outcome of the parse
		// that deferred it.
		inner.DeferRef(value, pointer, componentType, std::move(assign));
	}
	// An asset that fails to load makes what refers to it broken too; the
	// content library has already recorded why, against this file and pointer.
	std::shared_ptr<Asset> LoadAsset(const char *kind, const Json &value, const std::string &pointer) override
	{
		std::shared_ptr<Asset> asset = inner.LoadAsset(kind, value, pointer);
		if(!asset)
			++errors;
		return asset;
	}
	int errors = 0; // errors written, and assets that did not load

private:
	LoadContext &inner;
};

// Reports every key of an object that is not among the known ones.
void CheckKeys(const Json &j, const std::string &pointer, std::initializer_list<const char *> known, const char *what,
	LoadContext &ctx)
{
	std::string list;
	for(const char *k : known)
		list += (list.empty() ? "" : ", ") + std::string(k);
	// Unknown keys are errors, so a misspelt "normal" fails the file instead of silently dropping
	// the normals. Callers make sure that j is an object first.
	for(const auto &item : j.items())
		if(const std::string &key = item.key();
			std::none_of(known.begin(), known.end(), [&](const char *k) { return key == k; }))
			ctx.Error(PointerAppend(pointer, key),
				std::string("a key of ") + what + " (" + list + "), found \"" + key + "\"");
}

// Drops the reason for a failure; LoadSource words its own error around the name the shader gave.
bool ReadText(const std::filesystem::path &file, std::string &out)
{
	std::string why;
	return ReadRegularFile(file, MaxJsonFileBytes, out, why);
}

// The parsed JSON of a file; on failure its errors and false.
// Parses a file's text, its problems reported to ctx.
bool ParseJsonInto(const std::string &text, Json &out, LoadContext &ctx)
{
	// Problems are forwarded whatever the result, so a true return does not prove that ctx
	// received no errors; BakeMeshFile checks for that separately.
	std::vector<JsonProblem> problems;
	const bool read = ctx.ParseText(text, out, problems);
	for(const JsonProblem &problem : problems)
		ctx.Error(problem.pointer, problem.expected);
	return read;
}

bool ReadJsonFile(const std::filesystem::path &file, Json &out, LoadContext &ctx)
{
	std::string text, why;
	if(!ReadRegularFile(file, MaxJsonFileBytes, text, why))
	{
		ctx.Error("", why);
		return false;
	}
	return ParseJsonInto(text, out, ctx);
}

// A 4 × 4 matrix written as four rows of four numbers.
bool LoadMatrixRows(glm::mat4 &m, const Json &j, const std::string &p, LoadContext &ctx)
{
	if(!j.is_array() || j.size() != 4)
	{
		ctx.Error(p,
			"a matrix: an array of 4 rows of 4 numbers, found " +
				(j.is_array() ? std::to_string(j.size()) + " entries" : JsonKind(j)));
		return false;
	}
	// A counter of its own lets the result speak for this matrix alone, even when ctx has errors
	// from elsewhere.
	CountingContext counted(ctx);
	// Entry c of row r lands in m[c][r]: a first row of [1, 0, 0, 5] puts the 5 in m[3][0], the x
	// translation.
	for(size_t r = 0; r < 4; ++r)
	{
		float row[4] = {0, 0, 0, 0};
		LoadFloats(row, 4, 4, j[r], counted, PointerAppend(p, r), "matrix row");
		for(int c = 0; c < 4; ++c)
			m[c][static_cast<int>(r)] = row[c]; // glm is column-major; content reads row by row
	}
	return counted.errors == 0;
}

// Looks at the shape only. A row of the wrong length or content still counts as a matrix, so
// LoadMatrixRows can point at that row.
bool IsMatrixRows(const Json &j)
{
	return j.is_array() && j.size() == 4 &&
		std::all_of(j.begin(), j.end(), [](const Json &row) { return row.is_array(); });
}

// True for an empty array as well, so the caller tests the size too.
bool AllNumbers(const Json &j)
{
	return j.is_array() && std::all_of(j.begin(), j.end(), [](const Json &v) { return v.is_number(); });
}

// One vertex's bone weights as written in a mesh file.
struct WeightRecord {
	static constexpr const char *RecordName = "BoneWeight";
	// Both lists may have any length here; ParseMesh checks them before copying into the four
	// fixed slots of a BoneWeight.
	std::vector<int> bones;
	std::vector<float> weights;
	static void Describe(TypeBuilder<WeightRecord> &t)
	{
		t.Field("bones", &WeightRecord::bones);
		t.Field("weights", &WeightRecord::weights);
	}
};

std::string Lower(std::string s)
{
	std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
	return s;
}

} // namespace

// ---------------------------------------------------------------------------
// [SECTION] Meshes
// ---------------------------------------------------------------------------
std::shared_ptr<Mesh> BuiltinMesh(const std::string &path)
{
	// Any other path gives null, a misspelt built-in name included; LoadMeshFile turns that one
	// into an error.
	if(path == "builtin:quad")
		return Mesh::MakeQuad();
	if(path == "builtin:cube")
		return Mesh::MakeCube();
	if(path == "builtin:sphere")
		return Mesh::MakeSphere();
	return nullptr;
}

namespace {
// Loads an optional list that runs parallel to the vertices. An absent key leaves it empty, which
// counts as "not given" rather than as a wrong length.
template <class T>
void LoadPerVertex(std::vector<T> &out, const Json &j, const char *key, size_t vertexCount, LoadContext &ctx)
{
	if(!j.contains(key))
		return;
	const std::string p = PointerAppend("", key);
	FieldTraits<std::vector<T>>::Load(out, j[key], ctx, p);
	// The length is compared only for an array, so a value of the wrong kind does not draw a
	// second error about its count.
	if(j[key].is_array() && out.size() != vertexCount)
		ctx.Error(p, "one entry per vertex (" + std::to_string(vertexCount) + "), found " + std::to_string(out.size()));
}

void LoadTriangles(std::vector<uint32_t> &out, const Json &j, const std::string &p, size_t vertexCount,
	LoadContext &ctx)
{
	// Read as signed numbers so that a negative index can be reported as written, not as a huge
	// unsigned one.
	std::vector<int> indices;
	FieldTraits<std::vector<int>>::Load(indices, j, ctx, p);
	if(!j.is_array())
		return;
	if(indices.size() % 3 != 0)
		ctx.Error(p, "whole triangles: a multiple of 3 vertex indices, found " + std::to_string(indices.size()));
	out.clear();
	out.reserve(indices.size());
	for(size_t i = 0; i < indices.size(); ++i)
	{
		// With 4 vertices the valid indices are 0 to 3. The loop goes on after a bad one, so each
		// is reported at its own position.
		if(indices[i] < 0 || static_cast<size_t>(indices[i]) >= vertexCount)
			ctx.Error(PointerAppend(p, i),
				"a vertex index from 0 to " + std::to_string(vertexCount) + " - 1, found " +
					std::to_string(indices[i]));
		// Clamping keeps a negative index from wrapping in the cast. The value does not matter
		// beyond that, as the error just counted makes ParseMesh drop the mesh.
		out.push_back(static_cast<uint32_t>(std::max(indices[i], 0)));
	}
}
} // namespace

// Builds the mesh part by part and keeps going after errors, so one run reports as many problems
// as it can; the count at the end decides whether a mesh is returned at all.
std::shared_ptr<Mesh> ParseMesh(const Json &j, LoadContext &ctx)
{
	if(!j.is_object())
	{
		ctx.Error("", "a mesh object, found " + JsonKind(j));
		return nullptr;
	}
	CountingContext counted(ctx);
	CheckKeys(j, "",
		{"name", "vertices", "normals", "uv", "uv2", "colors", "weights", "bindPoses", "triangles", "submeshes"},
		"a mesh", counted);
	auto mesh = std::make_shared<Mesh>();
	if(j.contains("name"))
		FieldTraits<std::string>::Load(mesh->name, j["name"], counted, "/name");
	if(!j.contains("vertices"))
		counted.Error("", "a mesh with \"vertices\": an array of [x, y, z]");
	else
		FieldTraits<std::vector<glm::vec3>>::Load(mesh->vertices, j["vertices"], counted, "/vertices");
	// Taken once the vertices are loaded, because the per-vertex lists and triangle indices below
	// are checked against it.
	const size_t count = mesh->vertices.size();
	LoadPerVertex(mesh->normals, j, "normals", count, counted);
	LoadPerVertex(mesh->uv, j, "uv", count, counted);
	LoadPerVertex(mesh->uv2, j, "uv2", count, counted);
	LoadPerVertex(mesh->colors, j, "colors", count, counted);

	std::vector<WeightRecord> weights;
	LoadPerVertex(weights, j, "weights", count, counted);
	for(size_t i = 0; i < weights.size(); ++i)
	{
		const WeightRecord &w = weights[i];
		const std::string p = PointerAppend("/weights", i);
		// Bones [2, 5] with weights [0.7, 0.3] fill slots 0 and 1 and leave the weights of slots 2
		// and 3 at zero. Weights are copied as written; their sum is not checked or scaled here.
		if(w.bones.empty() || w.bones.size() > 4 || w.bones.size() != w.weights.size())
		{
			counted.Error(p,
				"1 to 4 bones with as many weights, found " + std::to_string(w.bones.size()) + " bones and " +
					std::to_string(w.weights.size()) + " weights");
			continue;
		}
		BoneWeight bw;
		bw.weight = {0, 0, 0, 0};
		for(size_t k = 0; k < w.bones.size(); ++k)
		{
			if(w.bones[k] < 0)
				counted.Error(PointerAppend(PointerAppend(p, "bones"), k), "a bone index of 0 or more");
			bw.bone[k] = w.bones[k];
			bw.weight[k] = w.weights[k];
		}
		mesh->weights.push_back(bw);
	}

	if(j.contains("bindPoses"))
	{
		const Json &poses = j["bindPoses"];
		if(!poses.is_array())
			counted.Error("/bindPoses", "an array of matrices (4 rows of 4 numbers), found " + JsonKind(poses));
		else
			for(size_t b = 0; b < poses.size(); ++b)
			{
				// Added even when its rows are bad, so the number of poses matches the file and
				// the bone check below does not raise further errors about poses that are there.
				glm::mat4 m(1.f);
				LoadMatrixRows(m, poses[b], PointerAppend("/bindPoses", b), counted);
				mesh->bindPoses.push_back(m);
			}
	}
	// Runs after the bind poses are loaded, as it needs their number. Only slots with a weight
	// count: with 2 poses, bone 2 at weight 0.5 is an error, and at weight 0 it is ignored. A
	// negative bone was reported above and is treated as 0 here.
	for(size_t i = 0; i < mesh->weights.size(); ++i)
		for(int k = 0; k < 4; ++k)
			if(mesh->weights[i].weight[k] != 0.f &&
				static_cast<size_t>(std::max(mesh->weights[i].bone[k], 0)) >= mesh->bindPoses.size())
				counted.Error(PointerAppend(PointerAppend(PointerAppend("/weights", i), "bones"),
								  static_cast<size_t>(k)),
					"a bone with a bind pose (" + std::to_string(mesh->bindPoses.size()) + " given), found " +
						std::to_string(mesh->weights[i].bone[k]));

	// Both keys fill the same index lists, so a file with both would leave it unclear which one
	// holds.
	if(j.contains("triangles") && j.contains("submeshes"))
		counted.Error("/submeshes", "either \"triangles\" or \"submeshes\", not both");
	else if(j.contains("triangles"))
		LoadTriangles(mesh->Triangles(), j["triangles"], "/triangles", count, counted);
	else if(j.contains("submeshes"))
	{
		const Json &subs = j["submeshes"];
		if(!subs.is_array() || subs.empty())
			counted.Error("/submeshes",
				"an array of one or more triangle index lists, found " +
					(subs.is_array() ? std::string("an empty array") : JsonKind(subs)));
		else
		{
			// Sized up front so that list s of the file lands in sub-mesh s, the position its
			// error pointer also names.
			mesh->submeshes.assign(subs.size(), {});
			for(size_t s = 0; s < subs.size(); ++s)
				LoadTriangles(mesh->submeshes[s], subs[s], PointerAppend("/submeshes", s), count, counted);
		}
	}
	else
		counted.Error("", "a mesh with \"triangles\" (or \"submeshes\")");

	if(counted.errors > 0)
		return nullptr;
	// Only a file without normals gets computed ones. This comes after the triangles are read and
	// checked, since normals are worked out from them.
	if(mesh->normals.empty())
		mesh->RecalculateNormals();
	mesh->MarkChanged();
	return mesh;
}

// ---------------------------------------------------------------------------
// [SECTION] Materials
// ---------------------------------------------------------------------------
std::string ShaderPathForName(const std::string &name)
{
	return "shaders/" + name + ".shader.json";
}

namespace {
const char *PropertyForms = "a property value: a number, [r, g, b] or [x, y, z, w], a colour \"#rrggbb(aa)\", a "
							"texture path, null (no texture), a matrix (4 rows of 4 numbers), or an object "
							"{\"floats\" | \"vectors\" | \"matrices\": [...]}";

// The JSON form of the value alone chooses the property type. Strings starting with '#' must be
// tested before other strings, or a colour would be looked up as a texture path. A value that does
// not parse is reported and the property is left unset.
void LoadProperty(Material &material, const std::string &name, const Json &v, const std::string &p, LoadContext &ctx)
{
	if(v.is_number())
		material.SetFloat(name, v.get<float>());
	else if(v.is_null())
		material.SetTexture(name, nullptr);
	else if(v.is_string() && !v.get<std::string>().empty() && v.get<std::string>()[0] == '#')
	{
		Color c;
		// Counts apart from the material's other errors, so a bad colour is not stored.
		CountingContext counted(ctx);
		FieldTraits<Color>::Load(c, v, counted, p);
		if(counted.errors == 0)
			material.SetColor(name, c);
	}
	else if(v.is_string())
	{
		// ctx is ParseMaterial's counter, so a texture that fails to load also fails the material,
		// although no error is written here.
		std::shared_ptr<Asset> asset = ctx.LoadAsset(Texture::AssetKind, v, p);
		auto texture = std::dynamic_pointer_cast<Texture>(asset);
		// Only for an asset that loaded as something else; a null one has been recorded already.
		if(asset && !texture)
			ctx.Error(p, "a texture, found an asset of kind " + std::string(asset->Kind()));
		if(texture)
			material.SetTexture(name, texture);
	}
	else if(IsMatrixRows(v))
	{
		glm::mat4 m(1.f);
		if(LoadMatrixRows(m, v, p, ctx))
			material.SetMatrix(name, m);
	}
	else if(v.is_array() && AllNumbers(v) && (v.size() == 3 || v.size() == 4))
	{
		// The fourth component starts at 1, so [0.2, 0.4, 0.6] becomes (0.2, 0.4, 0.6, 1).
		glm::vec4 vec(0.f, 0.f, 0.f, 1.f);
		LoadFloats(&vec[0], 3, 4, v, ctx, p, "vector");
		material.SetVector(name, vec);
	}
	else if(v.is_object() && v.size() == 1 && v.contains("floats"))
	{
		// The object must hold this one key and nothing else; with a second key it falls through
		// to the general error at the end.
		std::vector<float> list;
		CountingContext counted(ctx);
		FieldTraits<std::vector<float>>::Load(list, v["floats"], counted, PointerAppend(p, "floats"));
		if(counted.errors == 0)
			material.SetFloatArray(name, std::move(list));
	}
	else if(v.is_object() && v.size() == 1 && v.contains("vectors"))
	{
		const Json &list = v["vectors"];
		const std::string lp = PointerAppend(p, "vectors");
		if(!list.is_array())
		{
			ctx.Error(lp, "an array of vectors [x, y, z(, w)], found " + JsonKind(list));
			return;
		}
		// Each vector starts with w = 1, the same default as a single vector.
		std::vector<glm::vec4> out(list.size(), glm::vec4(0.f, 0.f, 0.f, 1.f));
		CountingContext counted(ctx);
		for(size_t i = 0; i < list.size(); ++i)
			LoadFloats(&out[i][0], 3, 4, list[i], counted, PointerAppend(lp, i), "vector");
		if(counted.errors == 0)
			material.SetVectorArray(name, std::move(out));
	}
	else if(v.is_object() && v.size() == 1 && v.contains("matrices"))
	{
		const Json &list = v["matrices"];
		const std::string lp = PointerAppend(p, "matrices");
		if(!list.is_array())
		{
			ctx.Error(lp, "an array of matrices (4 rows of 4 numbers), found " + JsonKind(list));
			return;
		}
		std::vector<glm::mat4> out(list.size(), glm::mat4(1.f));
		bool ok = true;
		// The call stands before "&& ok" on purpose: the other way round, the first bad matrix
		// would stop the rest from being parsed and reported.
		for(size_t i = 0; i < list.size(); ++i)
			ok = LoadMatrixRows(out[i], list[i], PointerAppend(lp, i), ctx) && ok;
		if(ok)
			material.SetMatrixArray(name, std::move(out));
	}
	else
		ctx.Error(p, std::string(PropertyForms) + ", found " + (v.is_array() ? JsonExcerpt(v) : JsonKind(v)));
}
} // namespace

// One bad property, an unknown key or a shader that does not load rejects the whole material;
// there is no partly filled result.
std::shared_ptr<Material> ParseMaterial(const Json &j, LoadContext &ctx)
{
	if(!j.is_object())
	{
		ctx.Error("", "a material object, found " + JsonKind(j));
		return nullptr;
	}
	CountingContext counted(ctx);
	CheckKeys(j, "", {"shader", "queue", "properties"}, "a material", counted);
	auto material = std::make_shared<Material>();
	if(!j.contains("shader"))
		counted.Error("", "a material with a \"shader\" (a shader path or name)");
	else if(!j["shader"].is_string() || j["shader"].get<std::string>().empty())
		counted.Error("/shader",
			"a shader path (\"shaders/unlit.shader.json\") or name (\"Wishlink/Unlit\"), found " +
				JsonKind(j["shader"]));
	else
	{
		const std::string given = j["shader"].get<std::string>();
		// Anything ending in ".json" is a path and the rest are names: "Hidden/PaintBlit" turns
		// into "shaders/Hidden/PaintBlit.shader.json". The length test keeps a bare ".json" from
		// passing as a path.
		const bool byPath = given.size() > 5 && given.ends_with(".json");
		const std::string path = byPath ? given : ShaderPathForName(given);
		// Goes through the counter, so a shader that does not load fails the material even though
		// the code below adds no error for null.
		std::shared_ptr<Asset> asset = counted.LoadAsset(Shader::AssetKind, Json(path), "/shader");
		material->shader = std::dynamic_pointer_cast<Shader>(asset);
		// The shader's own name is compared only when the material asked by name; a shader given
		// by path may call itself anything.
		if(asset && !material->shader)
			counted.Error("/shader", "a shader, found an asset of kind " + std::string(asset->Kind()));
		else if(asset && !byPath && material->shader->name != given)
			counted.Error("/shader",
				"the shader named \"" + given + "\", but " + path + " names itself \"" + material->shader->name + "\"");
	}
	if(j.contains("queue"))
		FieldTraits<int>::Load(material->renderQueue, j["queue"], counted, "/queue");
	if(j.contains("properties"))
	{
		const Json &props = j["properties"];
		if(!props.is_object())
			counted.Error("/properties", "an object of named properties, found " + JsonKind(props));
		else
			for(const auto &[name, value] : props.items())
				LoadProperty(*material, name, value, PointerAppend("/properties", name), counted);
	}
	return counted.errors == 0 ? material : nullptr;
}

// ---------------------------------------------------------------------------
// [SECTION] Shaders
// ---------------------------------------------------------------------------
namespace {
// Reads a pass source named relative to the shader file; errors name the key.
bool LoadSource(std::string &out, const Json &pass, const char *key, const std::filesystem::path &folder,
	const std::string &p, LoadContext &ctx)
{
	const std::string kp = PointerAppend(p, key);
	if(!pass.contains(key) || !pass[key].is_string())
	{
		// A missing key has no place of its own, so the error points at the pass; a value of the
		// wrong type is reported at the key.
		ctx.Error(pass.contains(key) ? kp : p,
			std::string("a \"") + key + "\" GLSL file name next to the shader file" +
				(pass.contains(key) ? ", found " + JsonKind(pass[key]) : ""));
		return false;
	}
	const std::string name = pass[key].get<std::string>();
	const std::filesystem::path relative(name);
	// Sources must stay under the shader's folder: "post/blur.frag" is accepted, "../blur.frag" is
	// not. The root name test catches Windows forms such as "C:blur.frag", which are not absolute
	// but still leave the folder.
	const bool escapes = relative.is_absolute() || relative.has_root_name() ||
		std::any_of(relative.begin(), relative.end(), [](const std::filesystem::path &part) { return part == ".."; });
	// An empty name is refused as well, because joined to the folder it would name the folder
	// itself.
	if(name.empty() || escapes)
	{
		ctx.Error(kp, "a file name relative to the shader file, without \"..\", found \"" + name + "\"");
		return false;
	}
	if(!ReadText(folder / relative, out))
	{
		ctx.Error(kp, "an existing GLSL file next to the shader file, found \"" + name + "\"");
		return false;
	}
	// The device prepends the version line that fits it (desktop or ES).
	std::istringstream lines(out);
	std::string line;
	// Counts from 1 so the message gives the line number an editor shows.
	for(size_t n = 1; std::getline(lines, line); ++n)
	{
		// Leading blanks are skipped, so an indented directive is found, while a line that starts
		// with "//" before the word is not.
		const size_t first = line.find_first_not_of(" \t");
		if(first != std::string::npos && line.compare(first, 8, "#version") == 0)
		{
			ctx.Error(kp,
				"GLSL without a #version line (the device adds it), found one on line " + std::to_string(n) + " of " +
					name);
			return false;
		}
	}
	return true;
}
} // namespace

// `file` is used for its folder alone, where the GLSL sources of the passes are looked up; the
// JSON is already parsed.
std::shared_ptr<Shader> ParseShader(const Json &j, const std::filesystem::path &file, LoadContext &ctx)
{
	if(!j.is_object())
	{
		ctx.Error("", "a shader object, found " + JsonKind(j));
		return nullptr;
	}
	CountingContext counted(ctx);
	CheckKeys(j, "", {"name", "passes"}, "a shader", counted);
	auto shader = std::make_shared<Shader>();
	if(!j.contains("name"))
		counted.Error("", "a shader with a \"name\" (\"Hidden/PaintBlit\")");
	else
	{
		FieldTraits<std::string>::Load(shader->name, j["name"], counted, "/name");
		// Tested only for a string, so a name of the wrong type is not reported as empty too.
		if(j["name"].is_string() && shader->name.empty())
			counted.Error("/name", "a shader name that is not empty");
	}
	// Null stands for a missing key, which lets one test below handle missing, wrong type and
	// empty together.
	const Json *passes = j.contains("passes") ? &j["passes"] : nullptr;
	if(!passes || !passes->is_array() || passes->empty())
		counted.Error(passes ? "/passes" : "",
			"one or more passes [{\"vertex\", \"fragment\"}, ...]" +
				(passes ? ", found " + (passes->is_array() ? std::string("an empty array") : JsonKind(*passes))
						: std::string()));
	else
	{
		const std::filesystem::path folder = file.parent_path();
		for(size_t i = 0; i < passes->size(); ++i)
		{
			const Json &pass = (*passes)[i];
			const std::string p = PointerAppend("/passes", i);
			if(!pass.is_object())
			{
				counted.Error(p, "a pass object {\"vertex\", \"fragment\", ...}, found " + JsonKind(pass));
				continue;
			}
			CheckKeys(pass, p, {"vertex", "fragment", "blend", "depthTest", "depthWrite"}, "a pass", counted);
			// Keys the pass leaves out keep the defaults of ShaderPass.
			ShaderPass sp;
			// Both results are ignored because the counter remembers a failure; that way a bad
			// vertex source does not hide a bad fragment source.
			LoadSource(sp.vertex, pass, "vertex", folder, p, counted);
			LoadSource(sp.fragment, pass, "fragment", folder, p, counted);
			if(pass.contains("blend"))
				FieldTraits<bool>::Load(sp.blend, pass["blend"], counted, PointerAppend(p, "blend"));
			if(pass.contains("depthTest"))
				FieldTraits<bool>::Load(sp.depthTest, pass["depthTest"], counted, PointerAppend(p, "depthTest"));
			if(pass.contains("depthWrite"))
				FieldTraits<bool>::Load(sp.depthWrite, pass["depthWrite"], counted, PointerAppend(p, "depthWrite"));
			shader->passes.push_back(std::move(sp));
		}
	}
	return counted.errors == 0 ? shader : nullptr;
}

// ---------------------------------------------------------------------------
// [SECTION] Sounds
// ---------------------------------------------------------------------------
namespace {
// Least significant byte first, whatever the machine's own order: 44 AC 00 00 is 0xAC44, or 44100.
// The last byte is widened before its shift, which would otherwise reach the sign bit of an int.
uint32_t ReadU32(const unsigned char *b)
{
	return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
}
uint64_t ReadU64(const unsigned char *b)
{
	return ReadU32(b) | (static_cast<uint64_t>(ReadU32(b + 4)) << 32);
}

// Works out the seconds from the chunk headers, without decoding samples. On failure it returns 0
// and, if `why` is given, says what was expected.
float WavLength(std::ifstream &in, uint64_t fileSize, std::string *why)
{
	unsigned char head[12];
	if(!in.read(reinterpret_cast<char *>(head), 12) || std::memcmp(head, "RIFF", 4) != 0 ||
		std::memcmp(head + 8, "WAVE", 4) != 0)
	{
		if(why)
			*why = "a RIFF WAVE file";
		return 0.f;
	}
	uint32_t byteRate = 0;
	uint64_t offset = 12;
	// Chunks follow one another, each padded to an even size.
	while(offset + 8 <= fileSize)
	{
		unsigned char chunk[8];
		// Seeks to an absolute position for each chunk, so it does not matter how much of the
		// previous one was read.
		in.seekg(static_cast<std::streamoff>(offset));
		if(!in.read(reinterpret_cast<char *>(chunk), 8))
			break;
		const uint32_t size = ReadU32(chunk + 4);
		// The average byte rate lies 8 bytes into the format data, after the format tag, the
		// channel count and the sample rate.
		if(std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16)
		{
			unsigned char fmt[16];
			if(!in.read(reinterpret_cast<char *>(fmt), 16))
				break;
			byteRate = ReadU32(fmt + 8);
		}
		else if(std::memcmp(chunk, "data", 4) == 0)
		{
			// Without a rate there is nothing to divide by: either the format chunk did not come
			// first or it gave zero.
			if(byteRate == 0)
				break;
			// A streamed file may give a size beyond its end.
			const uint64_t data = std::min<uint64_t>(size, fileSize - offset - 8);
			// 44.1 kHz stereo at 16 bits makes 176400 bytes a second, so 352800 bytes of data last
			// 2 seconds.
			return static_cast<float>(static_cast<double>(data) / byteRate);
		}
		offset += 8 + size + (size & 1);
	}
	if(why)
		*why = "a WAVE file with a \"fmt \" chunk before its \"data\" chunk";
	return 0.f;
}

// Reads only the start and the end of the file: the start gives the sample rate, the end the last
// sample position, and their quotient is the length in seconds.
float OggLength(std::ifstream &in, uint64_t fileSize, std::string *why)
{
	// The first page carries the identification header; the last page's
	// granule position counts the samples of the whole stream.
	const size_t headSize = static_cast<size_t>(std::min<uint64_t>(fileSize, 4096));
	// Filled with zeros, so a file too short to hold the signature simply fails the comparison
	// below.
	std::string head(headSize, '\0');
	in.seekg(0);
	in.read(head.data(), static_cast<std::streamsize>(headSize));
	if(head.compare(0, 4, "OggS") != 0)
	{
		if(why)
			*why = "an Ogg file (starting with \"OggS\")";
		return 0.f;
	}
	double rate = 0;
	uint64_t skip = 0;
	const auto *bytes = reinterpret_cast<const unsigned char *>(head.data());
	// The sample rate of a Vorbis header follows 7 bytes of packet type and name, 4 of version and
	// 1 of channels, so it takes bytes 12 to 15 and 16 must be present.
	if(size_t v = head.find("\x01vorbis"); v != std::string::npos && v + 16 <= headSize)
		rate = ReadU32(bytes + v + 12);
	else if(size_t o = head.find("OpusHead"); o != std::string::npos && o + 12 <= headSize)
	{
		rate = 48000; // Opus granules always count at 48 kHz
		// Opus counts samples at the start that a player must discard. With 312 of them and a
		// final position of 480312, 480000 remain, which at 48 kHz is 10 seconds.
		skip = bytes[o + 10] | (bytes[o + 11] << 8);
	}
	if(rate <= 0)
		return 0.f; // another codec: length unknown
	const size_t tailSize = static_cast<size_t>(std::min<uint64_t>(fileSize, 65536));
	std::string tail(tailSize, '\0');
	// A short first read leaves the stream in a failed state, in which the seek would do nothing.
	in.clear();
	in.seekg(static_cast<std::streamoff>(fileSize - tailSize));
	in.read(tail.data(), static_cast<std::streamsize>(tailSize));
	// The position is 8 bytes long and starts 6 bytes into a page, so a page header cut off before
	// byte 14 cannot give it.
	const size_t last = tail.rfind("OggS");
	if(last == std::string::npos || last + 14 > tailSize)
		return 0.f;
	const uint64_t granule = ReadU64(reinterpret_cast<const unsigned char *>(tail.data()) + last + 6);
	// All bits set marks a page on which no packet ends, so it carries no position. A position
	// below the skip would wrap in the unsigned subtraction.
	if(granule == UINT64_MAX || granule < skip)
		return 0.f;
	return static_cast<float>(static_cast<double>(granule - skip) / rate);
}
} // namespace

// A result of 0 has two meanings: with `why` filled the file was refused, with `why` untouched it
// was accepted but its length could not be told.
float SoundFileLength(const std::filesystem::path &file, std::string *why)
{
	std::ifstream in(file, std::ios::binary);
	std::error_code ec;
	const uint64_t size = std::filesystem::file_size(file, ec);
	if(!in || ec)
	{
		if(why)
			*why = "a readable sound file";
		return 0.f;
	}
	const std::string ext = Lower(file.extension().string());
	if(ext == ".wav")
		return WavLength(in, size, why);
	if(ext == ".ogg")
		return OggLength(in, size, why);
	if(why)
		*why = "a .wav or .ogg file";
	return 0.f;
}

std::shared_ptr<AudioClip> ParseSound(const std::filesystem::path &file, LoadContext &ctx)
{
	const std::string ext = Lower(file.extension().string());
	if(ext != ".wav" && ext != ".ogg")
	{
		ctx.Error("", "a sound file ending in .wav or .ogg, found \"" + file.filename().string() + "\"");
		return nullptr;
	}
	std::error_code ec;
	if(!std::filesystem::is_regular_file(file, ec))
	{
		ctx.Error("", "an existing sound file");
		return nullptr;
	}
	std::string why;
	const float length = SoundFileLength(file, &why);
	// Tests the reason and not the length, because an Ogg file with an unknown codec has length 0
	// and is still a usable clip.
	if(!why.empty())
	{
		ctx.Error("", why);
		return nullptr;
	}
	auto clip = std::make_shared<AudioClip>();
	clip->name = file.stem().string();
	// Stored as an absolute path, so a later change of working directory does not affect opening
	// it.
	clip->file = std::filesystem::absolute(file).string();
	clip->length = length;
	return clip;
}

// ---------------------------------------------------------------------------
// [SECTION] Loaders
// ---------------------------------------------------------------------------
namespace {
// The baked form of a mesh file when it was made from `source`, the file's text; null when there is none, or
// it is stale or bad (a bad one is reported in the log: the JSON is read either way).
std::shared_ptr<Mesh> ReadBakedMesh(const std::string &path, const std::filesystem::path &baked,
	const std::string &source, ContentLibrary *library)
{
	std::error_code ec;
	if(!std::filesystem::is_regular_file(baked, ec))
		return nullptr;
	std::string bytes, why;
	std::shared_ptr<Mesh> mesh;
	// Starts as Bad so that a baked file which cannot be read also reaches the warning, with the
	// reader's reason in `why`.
	BakedMeshResult result = BakedMeshResult::Bad;
	// The library may hold this mesh decoded already and then fills the result, mesh and reason;
	// otherwise the bytes are decoded here.
	if(ReadRegularFile(baked, MaxJsonFileBytes, bytes, why) &&
		!(library && library->TakeBakedMesh(path, source, bytes, result, mesh, why)))
		result = ReadMeshBinary(bytes, source, mesh, why);
	// A stale file is passed over in silence: it only means that the JSON was edited since.
	if(result == BakedMeshResult::Bad)
		Log::Warning(
			path + ": the baked mesh " + baked.string() + " is refused (expected " + why + "); reading the JSON");
	return mesh;
}
} // namespace

std::shared_ptr<Mesh> LoadMeshFile(const std::string &path, const std::filesystem::path &file, LoadContext &ctx,
	const std::filesystem::path &baked, ContentLibrary *library)
{
	// Built-in names are settled before any file is touched, so `file` does not matter for them.
	std::shared_ptr<Mesh> mesh = BuiltinMesh(path);
	if(!mesh && path.starts_with("builtin:"))
	{
		ctx.Error("", "one of the built-in meshes builtin:quad, builtin:cube, builtin:sphere, found \"" + path + "\"");
		return nullptr;
	}
	if(!mesh)
	{
		// The JSON text is read even when a baked mesh ends up being used, as the baked one is
		// valid only for exactly this text. What it saves is the parsing.
		std::string text, why;
		if(!ReadRegularFile(file, MaxJsonFileBytes, text, why))
		{
			ctx.Error("", why);
			return nullptr;
		}
		if(!baked.empty())
			mesh = ReadBakedMesh(path, baked, text, library);
		if(!mesh)
		{
			Json j;
			if(!ParseJsonInto(text, j, ctx))
				return nullptr;
			mesh = ParseMesh(j, ctx);
		}
	}
	if(mesh)
		mesh->SetPath(path);
	return mesh;
}

// Parses the mesh as the game would and writes its baked form. Any problem gives false with the
// reason in `why`, and no baked file from an earlier run is meant to survive it.
bool BakeMeshFile(const std::filesystem::path &file, const std::filesystem::path &out, std::string &why)
{
	// Collects the errors ParseMesh reports; a mesh file holds no references.
	class Collect : public LoadContext {
	public:
		// Gathers one line per problem, such as "/uv: expected one entry per vertex (4), found 3".
		std::string text;
		void Error(const std::string &pointer, const std::string &expected) override
		{
			text += (pointer.empty() ? "" : pointer + ": ") + "expected " + expected + "\n";
		}
		void DeferRef(const Json &, const std::string &pointer, const TypeInfo *,
			std::function<void(EngineObject *)>) override
		{
			Error(pointer, "no reference in a mesh file");
		}
		std::shared_ptr<Asset> LoadAsset(const char *, const Json &, const std::string &pointer) override
		{
			Error(pointer, "no asset path in a mesh file");
			return nullptr;
		}
	} ctx;
	std::error_code ec;
	// The old result goes first, so a failed bake leaves no outdated file behind. The error code
	// is ignored, since there is often nothing to remove.
	std::filesystem::remove(out, ec);
	std::string text, unreadable;
	if(!ReadRegularFile(file, MaxJsonFileBytes, text, unreadable))
	{
		why = unreadable;
		return false;
	}
	Json j;
	const std::shared_ptr<Mesh> mesh = ParseJsonInto(text, j, ctx) ? ParseMesh(j, ctx) : nullptr;
	// A mesh alone is not enough: the JSON parser can report a problem and still succeed, and such
	// a file is not baked.
	if(!mesh || !ctx.text.empty())
	{
		why = ctx.text.empty() ? "a valid mesh file" : ctx.text;
		return false;
	}
	std::filesystem::create_directories(out.parent_path(), ec);
	// Written beside and renamed over, so a reader never meets half a file.
	const std::filesystem::path partial = out.string() + ".partial";
	{
		// The inner block closes the stream before the rename; Windows refuses to rename a file
		// that is still open for writing.
		std::ofstream stream(partial, std::ios::binary | std::ios::trunc);
		// Given the JSON text too, because its size and hash go into the header for the loader to
		// compare.
		const std::string bytes = WriteMeshBinary(*mesh, text);
		stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
		// Flushing pushes out buffered bytes, so a full disk shows up here. A stream that never
		// opened fails the same test.
		if(!stream.flush())
		{
			why = "a writable file at " + out.string();
			return false;
		}
	}
	std::filesystem::rename(partial, out, ec);
	if(ec)
	{
		why = "a writable file at " + out.string() + " (" + ec.message() + ")";
		return false;
	}
	return true;
}

// `file` is the place on disk to read, `path` the content path the finished asset is labelled
// with.
std::shared_ptr<Material> LoadMaterialFile(const std::string &path, const std::filesystem::path &file, LoadContext &ctx)
{
	Json j;
	if(!ReadJsonFile(file, j, ctx))
		return nullptr;
	std::shared_ptr<Material> material = ParseMaterial(j, ctx);
	if(material)
		material->SetPath(path);
	return material;
}

std::shared_ptr<Shader> LoadShaderFile(const std::string &path, const std::filesystem::path &file, LoadContext &ctx)
{
	Json j;
	if(!ReadJsonFile(file, j, ctx))
		return nullptr;
	// Takes the file as well as its JSON, since the pass sources are named relative to it.
	std::shared_ptr<Shader> shader = ParseShader(j, file, ctx);
	if(shader)
		shader->SetPath(path);
	return shader;
}

std::shared_ptr<AudioClip> LoadSoundFile(const std::string &path, const std::filesystem::path &file, LoadContext &ctx)
{
	std::shared_ptr<AudioClip> clip = ParseSound(file, ctx);
	// A null clip has had its error reported by ParseSound and is passed on as it is.
	if(clip)
		clip->SetPath(path);
	return clip;
}

} // namespace eng
