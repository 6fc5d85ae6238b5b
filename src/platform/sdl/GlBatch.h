// GlBatch: the streaming geometry of one pass. Sprites, lines, particles, UI
// graphics and glyphs are written here in the space their camera sees
// (world units, or screen pixels for overlay canvases), then uploaded once
// and drawn in runs: consecutive pieces that share program, texture and
// state are one draw call. Its lists and GL buffers keep their storage
// between passes, so a steady frame allocates nothing.
#pragma once

#include <epoxy/gl.h>
#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace sdl {

struct BatchVertex {
	glm::vec3 position;
	glm::vec2 uv;
	uint32_t color; // r, g, b, a bytes
};

class GlBatch {
public:
	GlBatch();
	~GlBatch();
	GlBatch(const GlBatch &) = delete;
	GlBatch &operator=(const GlBatch &) = delete;

	// Empties the lists (keeping their storage).
	void Clear();
	// Index of the next vertex added, and the number of indices so far (a run's start).
	uint32_t VertexCount() const { return static_cast<uint32_t>(vertices.size()); }
	uint32_t IndexCount() const { return static_cast<uint32_t>(indices.size()); }
	const BatchVertex *Vertices() const { return vertices.data(); }
	const uint32_t *Indices() const { return indices.data(); }

	void AddVertex(const glm::vec3 &position, const glm::vec2 &uv, uint32_t color)
	{
		vertices.push_back({position, uv, color});
	}
	void AddTriangle(uint32_t a, uint32_t b, uint32_t c) { indices.insert(indices.end(), {a, b, c}); }
	// Four corners in order around the quad (two triangles: 0 1 2, 0 2 3).
	void AddQuad(const glm::vec3 corners[4], const glm::vec2 uvs[4], uint32_t color);

	// Sends the lists to the GL buffers; call once before the draws of a pass.
	void Upload();
	// Draws indices [first, first + count) of the uploaded lists.
	void Draw(uint32_t first, uint32_t count) const;

private:
	std::vector<BatchVertex> vertices;
	std::vector<uint32_t> indices;
	GLuint vao = 0, vbo = 0, ebo = 0;
	size_t vertexBytes = 0, indexBytes = 0;
};

} // namespace sdl
