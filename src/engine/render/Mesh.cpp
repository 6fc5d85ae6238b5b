#include "engine/render/Mesh.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace eng {

namespace {
// Appends one quad face: corners in clockwise order seen from the front
// (bottom-left, top-left, top-right, bottom-right), so that
// cross(b - a, c - a) points along the face normal.
void AddFace(Mesh &mesh, const glm::vec3 corners[4], const glm::vec3 &normal, const glm::vec4 &atlasCell)
{
	const uint32_t base = static_cast<uint32_t>(mesh.vertices.size());
	static const glm::vec2 cornerUV[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
	// Each face keeps a small margin inside its atlas cell so that filtering
	// at the cell's edge does not pick up paint of the neighbouring face.
	const float margin = 0.02f;
	for(int i = 0; i < 4; ++i)
	{
		mesh.vertices.push_back(corners[i]);
		mesh.normals.push_back(normal);
		mesh.uv.push_back(cornerUV[i]);
		const glm::vec2 inCell = cornerUV[i] * (1.f - 2.f * margin) + glm::vec2(margin);
		mesh.uv2.push_back({atlasCell.x + inCell.x * atlasCell.z, atlasCell.y + inCell.y * atlasCell.w});
	}
	auto &tris = mesh.Triangles();
	for(uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
		tris.push_back(base + i);
}
} // namespace

void Mesh::Clear()
{
	vertices.clear();
	normals.clear();
	uv.clear();
	uv2.clear();
	colors.clear();
	weights.clear();
	bindPoses.clear();
	submeshes.assign(1, {});
	MarkChanged();
}

void Mesh::RecalculateNormals()
{
	normals.assign(vertices.size(), glm::vec3(0.f));
	for(const auto &tris : submeshes)
		for(size_t i = 0; i + 2 < tris.size(); i += 3)
		{
			const uint32_t a = tris[i], b = tris[i + 1], c = tris[i + 2];
			if(a >= vertices.size() || b >= vertices.size() || c >= vertices.size())
				continue;
			// Not normalised: larger triangles weigh more in the smooth normal.
			const glm::vec3 n = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
			normals[a] += n;
			normals[b] += n;
			normals[c] += n;
		}
	for(glm::vec3 &n : normals)
	{
		const float length = glm::length(n);
		// A vertex on no (or only degenerate) triangles gets a defined normal.
		n = length > 0.f ? n / length : glm::vec3(0, 1, 0);
	}
	MarkChanged();
}

std::pair<glm::vec3, glm::vec3> Mesh::Bounds() const
{
	if(vertices.empty())
		return {glm::vec3(0.f), glm::vec3(0.f)};
	glm::vec3 lo = vertices[0], hi = vertices[0];
	for(const glm::vec3 &v : vertices)
	{
		lo = glm::min(lo, v);
		hi = glm::max(hi, v);
	}
	return {lo, hi};
}

std::shared_ptr<Mesh> Mesh::MakeQuad()
{
	auto mesh = std::make_shared<Mesh>();
	mesh->name = "Quad";
	mesh->SetPath("builtin:quad");
	mesh->vertices = {{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}};
	mesh->normals.assign(4, glm::vec3(0, 0, -1));
	mesh->uv = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
	mesh->uv2 = mesh->uv;
	mesh->Triangles() = {0, 1, 2, 0, 2, 3};
	return mesh;
}

std::shared_ptr<Mesh> Mesh::MakeCube()
{
	auto mesh = std::make_shared<Mesh>();
	mesh->name = "Cube";
	mesh->SetPath("builtin:cube");
	const float h = 0.5f;
	// Corners of each face, clockwise seen from outside: bottom-left, top-left, top-right, bottom-right.
	struct Face {
		glm::vec3 corners[4];
		glm::vec3 normal;
	};
	const Face faces[6] = {
		{{{-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h}}, {0, 0, -1}}, // front (towards -z)
		{{{h, -h, h}, {h, h, h}, {-h, h, h}, {-h, -h, h}}, {0, 0, 1}},      // back
		{{{-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-h, -h, -h}}, {-1, 0, 0}}, // left
		{{{h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}}, {1, 0, 0}},      // right
		{{{-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h}}, {0, 1, 0}},      // top
		{{{-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}}, {0, -1, 0}}, // bottom
	};
	for(int i = 0; i < 6; ++i)
	{
		// Second UV set: a 3 × 2 atlas, faces left to right, bottom row first.
		const int column = i % 3, row = i / 3;
		const glm::vec4 cell{float(column) / 3.f, float(row) / 2.f, 1.f / 3.f, 1.f / 2.f};
		AddFace(*mesh, faces[i].corners, faces[i].normal, cell);
	}
	return mesh;
}

std::shared_ptr<Mesh> Mesh::MakeSphere(int segments, int rings)
{
	segments = std::max(segments, 3);
	rings = std::max(rings, 2);
	auto mesh = std::make_shared<Mesh>();
	mesh->name = "Sphere";
	mesh->SetPath("builtin:sphere");
	const float radius = 0.5f;
	// Rings from the south pole (r = 0) to the north pole; the seam column is
	// doubled so that u runs from 0 to 1 without wrapping.
	for(int r = 0; r <= rings; ++r)
	{
		const float v = static_cast<float>(r) / rings;
		const float polar = glm::pi<float>() * v; // 0 at the south pole
		const float y = -std::cos(polar);
		const float ringRadius = std::sin(polar);
		for(int s = 0; s <= segments; ++s)
		{
			const float u = static_cast<float>(s) / segments;
			const float azimuth = glm::two_pi<float>() * u;
			const glm::vec3 n{ringRadius * std::sin(azimuth), y, -ringRadius * std::cos(azimuth)};
			mesh->vertices.push_back(n * radius);
			mesh->normals.push_back(n);
			mesh->uv.push_back({u, v});
		}
	}
	mesh->uv2 = mesh->uv;
	auto &tris = mesh->Triangles();
	const uint32_t stride = static_cast<uint32_t>(segments + 1);
	for(int r = 0; r < rings; ++r)
		for(int s = 0; s < segments; ++s)
		{
			const uint32_t bl = r * stride + s, br = bl + 1, tl = bl + stride, tr = tl + 1;
			// Clockwise seen from outside; the pole rows skip their degenerate triangle.
			if(r != 0)
				tris.insert(tris.end(), {bl, tl, br});
			if(r != rings - 1)
				tris.insert(tris.end(), {tl, tr, br});
		}
	return mesh;
}

} // namespace eng
