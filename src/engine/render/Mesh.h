// Mesh: vertices with positions, normals, two UV sets, colours and optional
// bone weights, and one triangle list per sub-mesh. Meshes are assets:
// shared by filters, renderers and colliders. Every change bumps Version(),
// so GPU buffers and colliders know when to rebuild.
#pragma once

#include "engine/core/Asset.h"
#include "engine/core/Reflection.h"
#include "engine/render/DeviceIdentity.h"

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

struct BoneWeight {
	std::array<int, 4> bone = {0, 0, 0, 0};
	std::array<float, 4> weight = {1, 0, 0, 0};
};

class Mesh : public Asset {
public:
	static constexpr const char *AssetKind = "mesh";
	const char *Kind() const override { return AssetKind; }

	// A copy holds the same data under its own device id, so the device never
	// mistakes it for the original; assignment keeps the target's id and bumps
	// its version (see DeviceIdentity).

	std::string name;
	std::vector<glm::vec3> vertices;
	std::vector<glm::vec3> normals;                      // empty or one per vertex
	std::vector<glm::vec2> uv;                           // empty or one per vertex
	std::vector<glm::vec2> uv2;                          // the second UV set (paint layout); empty or one per vertex
	std::vector<Color> colors;                           // empty or one per vertex
	std::vector<BoneWeight> weights;                     // empty or one per vertex (skinned meshes)
	std::vector<glm::mat4> bindPoses;                    // one per bone: mesh space to bone space at bind time
	std::vector<std::vector<uint32_t>> submeshes = {{}}; // triangle index lists

	// Single-sub-mesh helpers.
	std::vector<uint32_t> &Triangles() { return submeshes[0]; }
	const std::vector<uint32_t> &Triangles() const { return submeshes[0]; }
	size_t SubmeshCount() const { return submeshes.size(); }

	// Call after changing any list: bumps the version.
	void MarkChanged() { identity.Bump(); }
	uint64_t Version() const { return identity.Version(); }
	// Identifies the mesh to the render device; stable for its lifetime, unique among meshes.
	uint64_t DeviceId() const { return identity.Id(); }
	// Empties every list (one empty sub-mesh stays) and bumps the version.
	void Clear();
	// Recomputes smooth normals from the triangles.
	void RecalculateNormals();
	// Axis-aligned bounds of the vertices (min, max).
	std::pair<glm::vec3, glm::vec3> Bounds() const;

	// Built-in shapes, all centred on the origin with unit size.
	static std::shared_ptr<Mesh> MakeQuad(); // x-y plane, facing -z, uv and uv2 0..1
	static std::shared_ptr<Mesh> MakeCube(); // 24 vertices, per-face uv; uv2 laid out in a 3 × 2 atlas
	static std::shared_ptr<Mesh> MakeSphere(int segments = 24, int rings = 16);

private:
	DeviceIdentity<Mesh> identity;
};

} // namespace eng
