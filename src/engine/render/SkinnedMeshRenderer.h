// SkinnedMeshRenderer: draws a mesh deformed by a skeleton of bone objects.
//
// Vertex i follows up to four bones (the mesh's weights); bone b moves the
// vertex by its current world transform relative to its bind pose (the
// mesh's bindPoses[b] maps mesh space to bone space at bind time). BakeMesh
// does that linear-blend skinning on the CPU and gives the current pose as a
// plain mesh in this object's local space, for colliders or a snapshot.
#pragma once

#include "engine/render/Renderer.h"

#include <vector>

namespace eng {

class SkinnedMeshRenderer : public Renderer {
	ENG_COMPONENT(SkinnedMeshRenderer, Renderer)
public:
	std::shared_ptr<Mesh> sharedMesh;
	std::vector<Ref<SceneObject>> bones; // indexed like the mesh's bindPoses and weights
	Ref<SceneObject> rootBone;

	std::shared_ptr<Mesh> DrawMesh() const override { return sharedMesh; }

	// Writes the current pose of sharedMesh into out: positions and normals in
	// this object's local space, uv, uv2, colours and sub-meshes copied, no
	// bone weights. Without bones the mesh is copied as it is. Out keeps its
	// own device id and bumps its version; it does not follow later poses.
	// A weight on a missing bone (destroyed, or beyond the bones or bind
	// poses) counts as that bone resting in its bind pose; this is logged
	// once per renderer. Without a mesh, out is emptied and an error logged.
	void BakeMesh(Mesh &out);

private:
	std::vector<glm::mat4> skin; // per bone: mesh space to this object's space, reused between bakes
	// Per bone, for the vertices that follow it alone: the matrix the blend makes of skin, and its normals' matrix.
	std::vector<glm::mat4> alone;
	std::vector<glm::mat3> aloneNormal;
	bool reportedMissingBone = false;
};

} // namespace eng
