/*
 * Holds a vertex array, vertex buffer and index buffer for each engine mesh and draws ranges of
 * them. Get finds or makes the entry and calls Upload when it has no vertex array yet or the
 * mesh's version differs; Draw then needs nothing but the entry. BeginFrame sets the frame number
 * that Get stamps on entries and that its sweep measures age by, so it comes before a frame's
 * Gets. Upload and IsClosed fill scratch vectors shared by every mesh. The destructor deletes GL
 * objects, so the context must still be current then.
 */
#include "platform/sdl/GlMeshCache.h"

#include "platform/sdl/GlProgram.h"

#include <algorithm>
#include <cmath>

namespace sdl {

namespace {
// Counted in frames. An entry last used in frame 100 outlives the sweep of frame 600 (700 is not
// below 600) and goes in that of frame 900.
constexpr uint64_t DropAfterFrames = 600;

uint8_t Byte(float v)
{
	// Clamped first, so a value above 1 does not wrap round in the byte: 1.2 gives 255, 0.5 gives
	// 128.
	return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
}
} // namespace

uint32_t PackColor(float r, float g, float b, float a)
{
	// Widened before shifting: a plain byte would be promoted to signed int, and alpha shifted by
	// 24 could overflow it. Opaque red gives 0xff0000ff.
	return static_cast<uint32_t>(Byte(r)) | static_cast<uint32_t>(Byte(g)) << 8 | static_cast<uint32_t>(Byte(b)) << 16 |
		static_cast<uint32_t>(Byte(a)) << 24;
}

GlMeshCache::~GlMeshCache()
{
	for(auto &[id, entry] : entries)
		Release(entry);
}

void GlMeshCache::BeginFrame(uint64_t value)
{
	frame = value;
	if(frame % 300 != 0)
		return;
	for(auto it = entries.begin(); it != entries.end();)
	{
		// Added on the left, because frame - DropAfterFrames would wrap in the first 600 frames
		// and drop everything.
		if(it->second.lastUsed + DropAfterFrames < frame)
		{
			Release(it->second);
			it = entries.erase(it);
		}
		else
			++it;
	}
}

const GlMesh &GlMeshCache::Get(const eng::Mesh &mesh)
{
	// The first Get of an id creates an empty entry, whose zero vao forces the upload below. The
	// map does not move its elements when it grows, so references from earlier Gets hold.
	GlMesh &entry = entries[mesh.DeviceId()];
	entry.id = mesh.DeviceId();
	entry.lastUsed = frame;
	if(!entry.vao || entry.version != mesh.Version())
	{
		Upload(mesh, entry);
		entry.version = mesh.Version();
	}
	return entry;
}

void GlMeshCache::Draw(const GlMesh &mesh, int submesh)
{
	if(mesh.submeshes.empty())
		return;
	// With two sub-meshes, 5 draws the second and -1 the first.
	const GlMesh::Range &range =
		mesh.submeshes[static_cast<size_t>(std::clamp(submesh, 0, static_cast<int>(mesh.submeshes.size()) - 1))];
	if(range.count == 0)
		return;
	glBindVertexArray(mesh.vao);
	// The last argument is a byte offset into the vertex array's index buffer: first 6 is byte 24.
	glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(range.count), GL_UNSIGNED_INT,
		reinterpret_cast<const void *>(static_cast<uintptr_t>(range.first) * sizeof(uint32_t)));
}

void GlMeshCache::Upload(const eng::Mesh &mesh, GlMesh &entry)
{
	const size_t n = mesh.vertices.size();
	vertices.resize(n);
	entry.lo = n ? mesh.vertices[0] : glm::vec3(0.f);
	entry.hi = entry.lo;
	for(size_t i = 0; i < n; ++i)
	{
		Vertex &v = vertices[i];
		v.position = mesh.vertices[i];
		entry.lo = glm::min(entry.lo, v.position);
		entry.hi = glm::max(entry.hi, v.position);
		// Tested for each vertex, so a list shorter than the vertices is used as far as it goes.
		v.normal = i < mesh.normals.size() ? mesh.normals[i] : glm::vec3(0.f, 0.f, -1.f);
		v.uv = i < mesh.uv.size() ? mesh.uv[i] : glm::vec2(0.f);
		v.uv2 = i < mesh.uv2.size() ? mesh.uv2[i] : glm::vec2(0.f);
		if(i < mesh.colors.size())
		{
			const eng::Color &c = mesh.colors[i];
			v.color = PackColor(c.r, c.g, c.b, c.a);
		}
		else
			v.color = 0xffffffffu;
	}
	// Indices naming a vertex that does not exist are left out.
	indices.clear();
	entry.submeshes.resize(mesh.submeshes.size());
	for(size_t s = 0; s < mesh.submeshes.size(); ++s)
	{
		entry.submeshes[s].first = static_cast<uint32_t>(indices.size());
		const std::vector<uint32_t> &list = mesh.submeshes[s];
		// An incomplete triangle at the end is ignored: 7 indices give two triangles. A bad index
		// drops its whole triangle, which keeps the rest grouped in threes.
		for(size_t t = 0; t + 2 < list.size(); t += 3)
			if(list[t] < n && list[t + 1] < n && list[t + 2] < n)
				indices.insert(indices.end(), {list[t], list[t + 1], list[t + 2]});
		entry.submeshes[s].count = static_cast<uint32_t>(indices.size()) - entry.submeshes[s].first;
	}

	// A mesh that only moves its vertices skips the sorting in IsClosed and keeps the closed value
	// found when its triangles last changed.
	const bool sameIndices = entry.vao && indices == entry.uploadedIndices;
	if(!sameIndices)
	{
		entry.closed = IsClosed(mesh, indices);
		entry.uploadedIndices = indices;
	}

	if(!entry.vao)
	{
		glGenVertexArrays(1, &entry.vao);
		glGenBuffers(1, &entry.vbo);
		glGenBuffers(1, &entry.ebo);
		glBindVertexArray(entry.vao);
		glBindBuffer(GL_ARRAY_BUFFER, entry.vbo);
		// Bound while the vertex array is current, which remembers it together with the attribute
		// layout.
		glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, entry.ebo);
		const auto offset = [](size_t bytes) { return reinterpret_cast<const void *>(bytes); };
		glEnableVertexAttribArray(AttrPosition);
		glVertexAttribPointer(AttrPosition, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), offset(offsetof(Vertex, position)));
		glEnableVertexAttribArray(AttrNormal);
		glVertexAttribPointer(AttrNormal, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), offset(offsetof(Vertex, normal)));
		glEnableVertexAttribArray(AttrUV);
		glVertexAttribPointer(AttrUV, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), offset(offsetof(Vertex, uv)));
		glEnableVertexAttribArray(AttrUV2);
		glVertexAttribPointer(AttrUV2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), offset(offsetof(Vertex, uv2)));
		glEnableVertexAttribArray(AttrColor);
		glVertexAttribPointer(AttrColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), offset(offsetof(Vertex, color)));
	}
	else
	{
		glBindVertexArray(entry.vao);
		// The vertex array does not hold this binding, so it is made again; the index buffer's
		// came back with the vertex array.
		glBindBuffer(GL_ARRAY_BUFFER, entry.vbo);
	}
	// Same size or smaller: refill in place, so a mesh baked every frame reuses its storage.
	const size_t vertexBytes = n * sizeof(Vertex), indexBytes = indices.size() * sizeof(uint32_t);
	// The capacity only grows. After a smaller refill old vertices remain behind the new ones, but
	// no index reaches them.
	if(vertexBytes > entry.vertexBytes)
	{
		glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexBytes), vertices.data(), GL_DYNAMIC_DRAW);
		entry.vertexBytes = vertexBytes;
	}
	else if(vertexBytes)
		glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertexBytes), vertices.data());
	if(sameIndices)
	{}
	else if(indexBytes > entry.indexBytes)
	{
		glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexBytes), indices.data(), GL_DYNAMIC_DRAW);
		entry.indexBytes = indexBytes;
	}
	else if(indexBytes)
		glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(indexBytes), indices.data());
	glBindVertexArray(0);
}

// Welds vertices by position, lists each triangle's edges with their direction, and asks that
// every edge occur once and its reverse too. The indices must be below the vertex count, as Upload
// has made sure.
bool GlMeshCache::IsClosed(const eng::Mesh &mesh, const std::vector<uint32_t> &triangles)
{
	if(triangles.empty())
		return false;
	for(const glm::vec3 &v : mesh.vertices)
		if(!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
			return false;
	// Vertices at the same position are one corner (faces of a box have their own vertices).
	// Vertices at the same position (to a millionth of the mesh's size) are one corner.
	const size_t n = mesh.vertices.size();
	glm::vec3 lo = mesh.vertices.empty() ? glm::vec3(0.f) : mesh.vertices[0], hi = lo;
	for(const glm::vec3 &v : mesh.vertices)
	{
		lo = glm::min(lo, v);
		hi = glm::max(hi, v);
	}
	// The small floor avoids dividing by zero when all vertices coincide.
	const float extent = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z, 1e-20f});
	cells.resize(n);
	for(size_t i = 0; i < n; ++i)
		cells[i] = glm::i64vec3(glm::round((mesh.vertices[i] - lo) / extent * 1e6f));
	byPosition.resize(n);
	for(size_t i = 0; i < n; ++i)
		byPosition[i] = static_cast<uint32_t>(i);
	const auto less = [&](uint32_t a, uint32_t b) {
		const glm::i64vec3 &p = cells[a], &q = cells[b];
		if(p.x != q.x)
			return p.x < q.x;
		if(p.y != q.y)
			return p.y < q.y;
		if(p.z != q.z)
			return p.z < q.z;
		// Ties go by index, so the lowest index of a group comes first and names the corner:
		// vertices 2, 5 and 9 at one place all become 2.
		return a < b;
	};
	std::sort(byPosition.begin(), byPosition.end(), less);
	welded.resize(n);
	for(size_t k = 0; k < n; ++k)
	{
		const uint32_t i = byPosition[k];
		const bool same = k > 0 && cells[byPosition[k - 1]] == cells[i];
		welded[i] = same ? welded[byPosition[k - 1]] : i;
	}
	// Every directed edge once, and its reverse once.
	edges.clear();
	for(size_t t = 0; t + 2 < triangles.size(); t += 3)
	{
		const uint32_t a = welded[triangles[t]], b = welded[triangles[t + 1]], c = welded[triangles[t + 2]];
		if(a == b || b == c || c == a)
			continue; // a sliver with no area closes nothing
		// Start in the high half, end in the low half, so swapping the halves reverses the edge.
		edges.push_back(static_cast<uint64_t>(a) << 32 | b);
		edges.push_back(static_cast<uint64_t>(b) << 32 | c);
		edges.push_back(static_cast<uint64_t>(c) << 32 | a);
	}
	if(edges.empty())
		return false;
	std::sort(edges.begin(), edges.end());
	// A repeat means that two triangles run an edge the same way.
	if(std::adjacent_find(edges.begin(), edges.end()) != edges.end())
		return false;
	// An edge without its reverse is an open border; a lone triangle fails here.
	for(uint64_t e : edges)
		if(!std::binary_search(edges.begin(), edges.end(), e << 32 | e >> 32))
			return false;
	return true;
}

void GlMeshCache::Release(GlMesh &entry)
{
	if(entry.vao)
		glDeleteVertexArrays(1, &entry.vao);
	if(entry.vbo)
		glDeleteBuffers(1, &entry.vbo);
	if(entry.ebo)
		glDeleteBuffers(1, &entry.ebo);
	// Zeroed names make a second Release harmless and a later Get upload afresh.
	entry.vao = entry.vbo = entry.ebo = 0;
}

} // namespace sdl
