// MeshCollider: the triangles of a mesh (every sub-mesh) as a static
// surface, hit from either side. The collider keeps its own copy of the
// positions, triangles and both UV sets, built when the mesh is first used,
// when another mesh is set, when the mesh's version changes, and when
// SetMesh is called (SetMesh(nullptr) then SetMesh(mesh) after baking a new
// pose rebuilds from the mesh's current vertices). Ray hits report the
// triangle, its normal facing the ray, and both UV sets interpolated at the
// hit point (zero when the mesh lacks that set). Sphere sweeps and overlaps
// are answered exactly, triangle by triangle, among those Bullet's tree
// finds near the sphere's path.
//
// A mesh collider cannot be simulated as a free body: on an object with a
// non-kinematic Rigidbody it moves as if the body were kinematic (logged).
#pragma once

#include "engine/physics/Collider.h"
#include "engine/render/Mesh.h"

#include <memory>

namespace eng {

class MeshCollider : public Collider {
	ENG_COMPONENT(MeshCollider, Collider)
public:
	std::shared_ptr<Mesh> sharedMesh;

	MeshCollider();
	~MeshCollider() override;

	// Sets the mesh and asks for the shape to be rebuilt from its current data.
	void SetMesh(std::shared_ptr<Mesh> mesh);
	// Triangles in the built shape (0 until the first query or step after a change).
	size_t TriangleCount() const;
	bool OwnSphereOverlaps() const override { return true; }

protected:
	ShapeChange CheckShape(const glm::vec3 &scale) const override;
	void UpdateShape(const glm::vec3 &scale) override;
	bool RayTest(const Ray &ray, float maxDistance, const Placement &placement, RaycastHit &hit) const override;
	bool SphereSweep(const Ray &ray, float radius, float maxDistance, RaycastHit &hit) const override;
	bool SphereOverlap(const glm::vec3 &center, float radius, RaycastHit &hit) const override;
	bool Concave() const override { return true; }
	void DescribeSurface(RaycastHit &hit, int triangleIndex) const override;

private:
	struct Built;
	// Copies the mesh into a new shape; false (and no shape) when it has no usable triangles.
	bool Build(const glm::vec3 &scale);
	// The world position of a triangle corner (an index into the built triangle list).
	glm::vec3 WorldVertex(int corner, const Placement &placement) const;

	std::unique_ptr<Built> built;
	std::shared_ptr<Mesh> builtMesh;
	uint64_t builtVersion = 0;
	glm::vec3 builtScale{0.f};
	bool rebuildRequested = true;
};

} // namespace eng
