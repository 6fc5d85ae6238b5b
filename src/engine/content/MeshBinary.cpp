/*
 * Turns a mesh into one flat byte string and back, tied to the text it was made from. The writer
 * builds the payload first, then puts a header in front that holds the size and hash of both
 * source and payload. The reader checks the header, then the source, then the payload hash, and
 * only then parses the lists, so a failure is reported as either stale or bad. Writer and reader
 * share no table of fields: the order of calls on each side is the format, and the two must change
 * together.
 */
#include "engine/content/MeshBinary.h"

#include <bit>
#include <cstring>

namespace eng {

static_assert(std::endian::native == std::endian::little, "baked meshes are read by copying little-endian words");

namespace {

constexpr char Magic[8] = {'W', 'L', 'M', 'E', 'S', 'H', 'B', 1};
constexpr uint32_t Version = 1;
// 48 bytes: magic, version, a reserved word, then four 64-bit values (source size and hash,
// payload size and hash).
constexpr size_t HeaderBytes = 8 + 4 + 4 + 8 * 4;
// Larger counts than any mesh file of MaxJsonFileBytes could give: a count beyond them is corrupt.
constexpr uint64_t MaxCount = uint64_t(1) << 26;

// One bit per optional vertex list. AllLists is their sum (1 + 2 + 4 + 8 + 16), so a new bit must
// be added there too or the reader refuses it.
enum Lists : uint32_t { Normals = 1, Uv = 2, Uv2 = 4, Colors = 8, Weights = 16, AllLists = 31 };

class Writer {
public:
	std::string bytes;
	template <class T>
	void Put(const T &value)
	{
		bytes.append(reinterpret_cast<const char *>(&value), sizeof value);
	}
	// Writes the elements only; the caller has to store the count that the reader will need.
	template <class T>
	void PutAll(const std::vector<T> &list)
	{
		if(!list.empty())
			bytes.append(reinterpret_cast<const char *>(list.data()), list.size() * sizeof(T));
	}
};

class Reader {
public:
	explicit Reader(std::string_view bytes) : bytes(bytes) {}
	bool Get(void *out, size_t size)
	{
		// `at` never passes the end, so the subtraction cannot wrap, whereas `at + size` could.
		if(size > bytes.size() - at)
			return false;
		std::memcpy(out, bytes.data() + at, size);
		at += size;
		return true;
	}
	template <class T>
	bool Get(T &value)
	{
		return Get(&value, sizeof value);
	}
	template <class T>
	bool GetAll(std::vector<T> &list, uint64_t count)
	{
		// The limit comes first so that the multiplication cannot overflow, and both tests precede
		// the resize so that a corrupt count allocates nothing.
		if(count > MaxCount || count * sizeof(T) > bytes.size() - at)
			return false;
		list.resize(static_cast<size_t>(count));
		return count == 0 || Get(list.data(), list.size() * sizeof(T));
	}
	bool AtEnd() const { return at == bytes.size(); }

private:
	std::string_view bytes;
	size_t at = 0;
};

// The lists are stored as their raw floats and ints: these layouts are what the reader copies back.
static_assert(sizeof(glm::vec3) == 12 && sizeof(glm::vec2) == 8 && sizeof(Color) == 16);
static_assert(sizeof(BoneWeight) == 32 && sizeof(glm::mat4) == 64);

// `reason` completes the phrase "a payload with ..." that ReadMeshBinary builds.
bool Fail(std::string &why, const char *reason)
{
	why = reason;
	return false;
}

bool ReadPayload(Reader &in, Mesh &mesh, std::string &why)
{
	uint32_t nameLength = 0, vertexCount = 0, lists = 0, bindPoses = 0, submeshes = 0;
	if(!in.Get(nameLength) || nameLength > MaxCount)
		return Fail(why, "a name length");
	mesh.name.resize(nameLength);
	if(!in.Get(mesh.name.data(), nameLength))
		return Fail(why, "the whole name");
	if(!in.Get(vertexCount) || !in.Get(lists) || !in.Get(bindPoses) || !in.Get(submeshes))
		return Fail(why, "the list counts");
	if((lists & ~AllLists) != 0)
		return Fail(why, "known lists only");
	if(submeshes == 0 || submeshes > MaxCount)
		return Fail(why, "one or more sub-meshes");
	// An optional list has either one entry per vertex or none, so its flag bit is enough and no
	// count is stored.
	const auto count = [&](uint32_t bit) -> uint64_t { return (lists & bit) ? vertexCount : 0; };
	if(!in.GetAll(mesh.vertices, vertexCount) || !in.GetAll(mesh.normals, count(Normals)) ||
		!in.GetAll(mesh.uv, count(Uv)) || !in.GetAll(mesh.uv2, count(Uv2)) || !in.GetAll(mesh.colors, count(Colors)) ||
		!in.GetAll(mesh.weights, count(Weights)) || !in.GetAll(mesh.bindPoses, bindPoses))
		return Fail(why, "every list its counts give");
	// A slot of weight zero may name a bone past the bind poses, but not a negative one. With 2
	// bind poses, bone 5 passes at weight 0 and fails at weight 0.5.
	for(const BoneWeight &w : mesh.weights)
		for(int k = 0; k < 4; ++k)
			if(w.bone[k] < 0 || (w.weight[k] != 0.f && static_cast<uint32_t>(w.bone[k]) >= bindPoses))
				return Fail(why, "bone indices with bind poses");
	mesh.submeshes.assign(submeshes, {});
	for(std::vector<uint32_t> &triangles : mesh.submeshes)
	{
		uint32_t indices = 0;
		if(!in.Get(indices) || indices % 3 != 0 || !in.GetAll(triangles, indices))
			return Fail(why, "whole triangles in every sub-mesh");
		for(uint32_t index : triangles)
			if(index >= vertexCount)
				return Fail(why, "vertex indices below the vertex count");
	}
	if(!in.AtEnd())
		return Fail(why, "nothing after the last sub-mesh");
	return true;
}

} // namespace

// 64-bit FNV-1a. Any change to it makes files already baked fail their hash checks.
uint64_t BakeHash(std::string_view bytes)
{
	uint64_t hash = 0xcbf29ce484222325ull;
	for(const char c : bytes)
	{
		// Without the cast, bytes above 127 would be sign-extended where char is signed, giving
		// another hash.
		hash ^= static_cast<unsigned char>(c);
		hash *= 0x100000001b3ull;
	}
	return hash;
}

std::string WriteMeshBinary(const Mesh &mesh, std::string_view source)
{
	const auto vertexCount = static_cast<uint32_t>(mesh.vertices.size());
	// A list whose length differs from the vertex count is left out: 9 normals for 10 vertices are
	// not written.
	const auto present = [&](size_t size, uint32_t bit) { return size == mesh.vertices.size() && size > 0 ? bit : 0; };
	const uint32_t lists = present(mesh.normals.size(), Normals) | present(mesh.uv.size(), Uv) |
		present(mesh.uv2.size(), Uv2) | present(mesh.colors.size(), Colors) | present(mesh.weights.size(), Weights);
	Writer payload;
	payload.Put(static_cast<uint32_t>(mesh.name.size()));
	payload.bytes += mesh.name;
	payload.Put(vertexCount);
	payload.Put(lists);
	payload.Put(static_cast<uint32_t>(mesh.bindPoses.size()));
	payload.Put(static_cast<uint32_t>(mesh.submeshes.size()));
	payload.PutAll(mesh.vertices);
	if(lists & Normals)
		payload.PutAll(mesh.normals);
	if(lists & Uv)
		payload.PutAll(mesh.uv);
	if(lists & Uv2)
		payload.PutAll(mesh.uv2);
	if(lists & Colors)
		payload.PutAll(mesh.colors);
	if(lists & Weights)
		payload.PutAll(mesh.weights);
	payload.PutAll(mesh.bindPoses);
	for(const std::vector<uint32_t> &triangles : mesh.submeshes)
	{
		payload.Put(static_cast<uint32_t>(triangles.size()));
		payload.PutAll(triangles);
	}
	Writer out;
	out.bytes.append(Magic, sizeof Magic);
	out.Put(Version);
	out.Put(uint32_t(0));
	out.Put(static_cast<uint64_t>(source.size()));
	out.Put(BakeHash(source));
	out.Put(static_cast<uint64_t>(payload.bytes.size()));
	out.Put(BakeHash(payload.bytes));
	return out.bytes + payload.bytes;
}

BakedMeshResult ReadMeshBinary(std::string_view bytes, std::string_view source, std::shared_ptr<Mesh> &out,
	std::string &why)
{
	out = nullptr;
	// substr shortens the view when the file is smaller than a header, and the reads below then
	// fail.
	Reader header(bytes.substr(0, HeaderBytes));
	char magic[8] = {};
	uint32_t version = 0, reserved = 0;
	uint64_t sourceSize = 0, sourceHash = 0, payloadSize = 0, payloadHash = 0;
	if(!header.Get(magic, sizeof magic) || std::memcmp(magic, Magic, sizeof Magic) != 0)
	{
		why = "a baked mesh (starting with \"WLMESHB\")";
		return BakedMeshResult::Bad;
	}
	if(!header.Get(version) || version != Version || !header.Get(reserved))
	{
		why = "a baked mesh of version " + std::to_string(Version);
		return BakedMeshResult::Bad;
	}
	if(!header.Get(sourceSize) || !header.Get(sourceHash) || !header.Get(payloadSize) || !header.Get(payloadHash))
	{
		why = "a whole header";
		return BakedMeshResult::Bad;
	}
	// Not an error in the file, so `why` is left untouched; `out` is already null.
	if(sourceSize != source.size() || sourceHash != BakeHash(source))
		return BakedMeshResult::Stale;
	// All 48 header bytes were read by now, so this substr cannot throw.
	const std::string_view payload = bytes.substr(HeaderBytes);
	if(payloadSize != payload.size() || payloadHash != BakeHash(payload))
	{
		why = "a payload of the size and hash its header gives (the file is truncated or corrupt)";
		return BakedMeshResult::Bad;
	}
	// Filled apart from `out`, which stays null if the payload turns out to be broken.
	auto mesh = std::make_shared<Mesh>();
	Reader in(payload);
	std::string missing;
	if(!ReadPayload(in, *mesh, missing))
	{
		why = "a payload with " + missing;
		return BakedMeshResult::Bad;
	}
	mesh->MarkChanged();
	out = std::move(mesh);
	return BakedMeshResult::Read;
}

} // namespace eng
