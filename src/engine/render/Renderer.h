// Renderer: the base of components that draw a mesh with materials.
//
// Content gives a renderer its shared materials: assets shared by every
// renderer that names them. Materials() hands out the renderer's own
// instances instead, cloned from the shared ones on first access, so code
// that changes a colour through one renderer changes no other. Once a slot
// has an instance the device draws the instance; a slot whose shared
// material is replaced gets a fresh instance of the new one on the next
// access. A clone of a renderer starts without instances (they are not
// content) and makes its own.
//
// The animated colour of a renderer is instance 0's "_Color".
#pragma once

#include "engine/core/ColorTarget.h"
#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

#include <memory>
#include <vector>

namespace eng {

class Renderer : public Component, public ColorTarget {
	ENG_COMPONENT(Renderer, Component)
public:
	std::vector<std::shared_ptr<eng::Material>> sharedMaterials;

	// The renderer's own material instances, one per shared material (null
	// where the shared slot is null), made on first access.
	const std::vector<std::shared_ptr<eng::Material>> &Materials();
	// Instance 0, or null without shared materials.
	std::shared_ptr<eng::Material> Material();
	// Shared material 0, or null.
	std::shared_ptr<eng::Material> SharedMaterial() const;

	// What the device draws in slot i: the instance once there is one, else the shared material.
	size_t MaterialCount() const { return sharedMaterials.size(); }
	const eng::Material *DrawMaterial(size_t index) const;
	// Whether slot i has an instance of its current shared material.
	bool HasInstance(size_t index) const;

	// The mesh to draw (its pose at bind time for skinned renderers); null when there is none.
	virtual std::shared_ptr<Mesh> DrawMesh() const = 0;

	Color AnimatedColor() const override;
	void SetAnimatedColor(const Color &color) override;

private:
	std::vector<std::shared_ptr<eng::Material>> instances;
	// The shared material each instance was cloned from.
	std::vector<std::shared_ptr<eng::Material>> instanceSources;
};

} // namespace eng
