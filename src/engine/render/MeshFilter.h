// MeshFilter: names the mesh that a MeshRenderer on the same object draws
// (and that a mesh collider may take). The mesh is a shared asset.
#pragma once

#include "engine/core/Component.h"
#include "engine/render/Mesh.h"

#include <memory>

namespace eng {

class MeshFilter : public Component {
	ENG_COMPONENT(MeshFilter, Component)
public:
	std::shared_ptr<Mesh> mesh;
};

} // namespace eng
