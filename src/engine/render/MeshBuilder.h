// MeshBuilder: where a UI graphic writes its mesh — vertices with a position
// (local units, relative to the pivot), a colour and a UV, and a list of
// triangles. Clear keeps the storage, so a graphic that rebuilds every frame
// allocates nothing once its lists have grown. FillMesh copies the result into
// an engine Mesh for the renderer.
#pragma once

#include "engine/core/Reflection.h"

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <vector>

namespace eng {

class Mesh;

struct UIVertex {
	glm::vec3 position{0.f};
	Color color;
	glm::vec2 uv{0.f};
	bool operator==(const UIVertex &) const = default;
};

class MeshBuilder {
public:
	// Empties both lists and keeps their storage.
	void Clear();
	// Room for this many vertices and triangle indices without taking more memory.
	void Reserve(size_t vertexCount, size_t indexCount);

	int VertexCount() const { return static_cast<int>(vertices.size()); }
	int TriangleCount() const { return static_cast<int>(indices.size() / 3); }
	const std::vector<UIVertex> &Vertices() const { return vertices; }
	// Three vertex indices per triangle.
	const std::vector<uint32_t> &Indices() const { return indices; }

	void AddVertex(const UIVertex &vertex) { vertices.push_back(vertex); }
	void AddVertex(const glm::vec3 &position, const Color &color, const glm::vec2 &uv);
	// Reads or replaces a vertex already added (effects that modify a mesh); out of range is logged and ignored.
	UIVertex GetVertex(int index) const;
	void SetVertex(int index, const UIVertex &vertex);
	void AddTriangle(uint32_t a, uint32_t b, uint32_t c);
	// Four vertices in the order bottom-left, top-left, top-right, bottom-right, as two triangles.
	void AddQuad(const std::array<UIVertex, 4> &quad);

	// Copies into a mesh (reusing its storage) and marks it changed. A
	// triangle that names a vertex that does not exist is left out, with one
	// log line per fill.
	void FillMesh(Mesh &mesh) const;

private:
	std::vector<UIVertex> vertices;
	std::vector<uint32_t> indices;
};

} // namespace eng
