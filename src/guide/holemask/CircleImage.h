// CircleImage: a disc or a ring drawn from the active picture, centred on the
// rectangle's pivot with the outer radius width x pivot.x. `segements`
// segments make the full circle; a fill below 1 draws cur - 1 of them
// (cur = fillPercent x segements, truncated) and only a fill of exactly 1
// closes the shape. The picture spans the rectangle centred on the pivot.
//
// Its touch test matches the shape: a touch hits when a ray from it crosses
// the rims of the last build an odd number of times (so a ring's hole lets
// touches through); without a picture the whole rectangle catches touches.
// Changing the public fields does not rebuild the mesh: UpdateInfo does.
#pragma once

#include "guide/holemask/BaseImage.h"

#include <glm/glm.hpp>

#include <vector>

namespace wl {

class CircleImage : public BaseImage {
	ENG_COMPONENT(CircleImage, BaseImage)
public:
	float fillPercent = 1.f;
	bool fill = true; // disc when true, ring when false
	float thickness = 5.f;
	int32_t segements = 30;

	// Forces a full rebuild: the enable step runs again and the mesh is rebuilt before the next draw.
	void UpdateInfo();

	// The rims of the last mesh build (inner: ring mode only), in local units relative to the pivot.
	const std::vector<glm::vec3> &InnerVertices() const { return innerVertices; }
	const std::vector<glm::vec3> &OuterVertices() const { return outterVertices; }

	void OnCreate() override;
	// Clamps thickness to [0, half the rectangle's width]; requests no rebuild.
	void OnFrame() override;
	bool IsRaycastLocationValid(glm::vec2 screenPoint, eng::Camera *eventCamera) override;
	// Reports a segment count below 1.
	void CheckContent(eng::ContentCheck &check) const override;

protected:
	void PopulateMesh(eng::MeshBuilder &builder) override;

private:
	// Whether a local point lies inside the rims (odd crossing count).
	bool Contains(glm::vec2 p) const;
	// Adds the crossings of a ray from p towards +x over the closed polygon.
	static void RayCrossing(glm::vec2 p, const std::vector<glm::vec3> &vertices, int &crossings);

	std::vector<glm::vec3> innerVertices;
	std::vector<glm::vec3> outterVertices;
};

} // namespace wl
