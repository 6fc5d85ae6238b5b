// ProceduralQuad: builds a unit quad ("New Quad") on its own object on the
// first frame, with a mesh filter and a mesh renderer drawing it in
// `material`. In the content tool an edit refits the quad so it shows the top
// `fillAmount` of its texture, hanging from its top edge; the game always
// draws the full square. The debug overlay marks its vertices with small red
// spheres once the quad exists.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/DebugShapes.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

#include <memory>

namespace wl {

class ProceduralQuad : public eng::Component, public eng::DebugShapes {
	ENG_COMPONENT(ProceduralQuad, eng::Component)
public:
	std::shared_ptr<eng::Material> material;
	float fillAmount = 1.f;

	// The quad once built (null before the first frame).
	const std::shared_ptr<eng::Mesh> &BuiltMesh() const { return _mesh; }

	void OnFirstFrame() override;
	// Content tool only: moves the bottom edge to 0.5 - fillAmount (when the quad exists).
	void OnEdit() override;
	// A red sphere of radius 0.05 on each vertex (debug overlay only).
	void DrawDebugShapes(eng::DebugDraw &draw) const override;

private:
	std::shared_ptr<eng::Mesh> _mesh;
};

} // namespace wl
