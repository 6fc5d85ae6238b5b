// GlMeshCache: the GL buffers behind each engine mesh, keyed by the mesh's
// device id and refilled when its version changes (a skinned mesh baked
// every frame refills the same buffers). Attributes a mesh lacks get fixed
// values in the buffer: normal (0, 0, -1), UVs 0, colour white. A refill
// whose triangles are those already uploaded re-sends only the vertices.
// Meshes not drawn for a while are dropped and uploaded again when they come back.
#pragma once

#include "engine/render/Mesh.h"

#include <epoxy/gl.h>
#include <glm/glm.hpp>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace sdl {

struct GlMesh {
	GLuint vao = 0;
	GLuint vbo = 0;
	GLuint ebo = 0;
	uint64_t id = 0; // the engine mesh's device id
	uint64_t version = 0;
	size_t vertexBytes = 0; // buffer capacities
	size_t indexBytes = 0;
	struct Range {
		uint32_t first = 0;
		uint32_t count = 0;
	};
	std::vector<Range> submeshes;
	uint64_t lastUsed = 0;
	// Whether the triangles close a solid (every edge, its ends welded by position, is
	// shared by two triangles that run it opposite ways): from outside, only
	// their front faces can show.
	bool closed = false;
	glm::vec3 lo{0.f}, hi{0.f};            // bounds of the vertices
	std::vector<uint32_t> uploadedIndices; // what the index buffer holds
};

class GlMeshCache {
public:
	GlMeshCache() = default;
	~GlMeshCache();
	GlMeshCache(const GlMeshCache &) = delete;
	GlMeshCache &operator=(const GlMeshCache &) = delete;

	void BeginFrame(uint64_t frame);
	// The buffers of a mesh, current; the reference stays valid until the next BeginFrame.
	const GlMesh &Get(const eng::Mesh &mesh);
	// Draws sub-mesh `submesh` (clamped to the last one) of an uploaded mesh.
	static void Draw(const GlMesh &mesh, int submesh);

private:
	struct Vertex {
		glm::vec3 position;
		glm::vec3 normal;
		glm::vec2 uv;
		glm::vec2 uv2;
		uint32_t color;
	};
	void Upload(const eng::Mesh &mesh, GlMesh &entry);
	bool IsClosed(const eng::Mesh &mesh, const std::vector<uint32_t> &triangles);
	static void Release(GlMesh &entry);

	std::unordered_map<uint64_t, GlMesh> entries;
	std::vector<Vertex> vertices; // scratch, reused
	std::vector<uint32_t> indices;
	std::vector<uint32_t> byPosition, welded; // scratch of IsClosed
	std::vector<glm::i64vec3> cells;
	std::vector<uint64_t> edges;
	uint64_t frame = 0;
};

// A colour as four bytes in memory order r, g, b, a.
uint32_t PackColor(float r, float g, float b, float a);

} // namespace sdl
