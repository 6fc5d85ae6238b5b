// MeshRenderer: draws the mesh of the MeshFilter on its object, one
// material per sub-mesh (extra materials draw the last sub-mesh again).
#pragma once

#include "engine/render/Renderer.h"

namespace eng {

class MeshRenderer : public Renderer {
	ENG_COMPONENT(MeshRenderer, Renderer)
public:
	// The mesh of the object's MeshFilter, or null without one.
	std::shared_ptr<Mesh> DrawMesh() const override;
};

} // namespace eng
