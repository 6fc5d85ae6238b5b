/*
 * Gathers vertices and triangle indices, then copies them into a Mesh. Indices count from the
 * start of the builder's vertex list and are checked only in FillMesh, so a triangle may be added
 * before its vertices.
 */
#include "engine/render/MeshBuilder.h"

#include "engine/core/Log.h"
#include "engine/render/Mesh.h"

#include <algorithm>

namespace eng {

void MeshBuilder::Clear()
{
	vertices.clear();
	indices.clear();
}

void MeshBuilder::Reserve(size_t vertexCount, size_t indexCount)
{
	vertices.reserve(vertexCount);
	indices.reserve(indexCount);
}

void MeshBuilder::AddVertex(const glm::vec3 &position, const Color &color, const glm::vec2 &uv)
{
	vertices.push_back({position, color, uv});
}

UIVertex MeshBuilder::GetVertex(int index) const
{
	if(index < 0 || index >= VertexCount())
	{
		Log::Error("MeshBuilder: vertex index out of range");
		return {};
	}
	return vertices[static_cast<size_t>(index)];
}

void MeshBuilder::SetVertex(int index, const UIVertex &vertex)
{
	if(index < 0 || index >= VertexCount())
	{
		Log::Error("MeshBuilder: vertex index out of range");
		return;
	}
	vertices[static_cast<size_t>(index)] = vertex;
}

void MeshBuilder::AddTriangle(uint32_t a, uint32_t b, uint32_t c)
{
	indices.push_back(a);
	indices.push_back(b);
	indices.push_back(c);
}

namespace {
// Room for `more` items at once (doubling as a vector grows), rather than the steps of one push at a time.
template <class T>
void MakeRoom(std::vector<T> &list, size_t more)
{
	// Reserving just the exact need would reallocate on nearly every quad. With 8 items in a
	// capacity of 8 and 4 more to come, this reserves 16, not 12.
	if(list.capacity() < list.size() + more)
		list.reserve(std::max(list.capacity() * 2, list.size() + more));
}
} // namespace

void MeshBuilder::AddQuad(const std::array<UIVertex, 4> &quad)
{
	MakeRoom(vertices, 4);
	MakeRoom(indices, 6);
	// Taken before the vertices go in: with 4 already present, the quad's triangles are 4, 5, 6
	// and 6, 7, 4.
	const auto first = static_cast<uint32_t>(vertices.size());
	for(const UIVertex &v : quad)
		vertices.push_back(v);
	AddTriangle(first, first + 1, first + 2);
	AddTriangle(first + 2, first + 3, first);
}

void MeshBuilder::FillMesh(Mesh &mesh) const
{
	const size_t n = vertices.size();
	mesh.vertices.resize(n);
	mesh.colors.resize(n);
	mesh.uv.resize(n);
	// Emptied because data left from the mesh's earlier contents would not match the new vertices.
	mesh.normals.clear();
	mesh.uv2.clear();
	mesh.weights.clear();
	mesh.bindPoses.clear();
	for(size_t i = 0; i < n; ++i)
	{
		mesh.vertices[i] = vertices[i].position;
		mesh.colors[i] = vertices[i].color;
		mesh.uv[i] = vertices[i].uv;
	}
	mesh.submeshes.resize(1);
	std::vector<uint32_t> &triangles = mesh.submeshes[0];
	triangles.clear();
	triangles.reserve(indices.size());
	bool dropped = false;
	// One or two indices left over at the end form no triangle and are skipped without a log line.
	for(size_t i = 0; i + 2 < indices.size(); i += 3)
	{
		if(indices[i] >= n || indices[i + 1] >= n || indices[i + 2] >= n)
		{
			dropped = true;
			continue;
		}
		triangles.insert(triangles.end(), {indices[i], indices[i + 1], indices[i + 2]});
	}
	if(dropped)
		Log::Error("MeshBuilder: a triangle names a vertex that does not exist; it is left out");
	// The lists were written directly, so the version has to be raised here, once they are
	// complete.
	mesh.MarkChanged();
}

} // namespace eng
