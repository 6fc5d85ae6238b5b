// CameraFit: keeps an orthographic camera's view as wide as it was authored
// on screens taller than the reference resolution, with the view's top edge
// where it was, so a taller screen sees further down instead of losing the
// sides. On the reference aspect and on wider screens the camera keeps the
// size it was authored with (and its place).
//
// The authored size is taken on creation, and the fit is applied then and
// again whenever the camera's aspect changes (a window resize). Each fit
// keeps the current top edge: the camera moves along its own up axis by as
// much as its half height changes.
#pragma once

#include "engine/core/Component.h"

#include <glm/glm.hpp>

namespace eng {

class Camera;

class CameraFit : public Component {
	ENG_COMPONENT(CameraFit, Component)
public:
	glm::vec2 referenceResolution{1080.f, 1920.f}; // the screen the view was authored for

	// The orthographic half height that fits an aspect (width / height).
	float FittedSize(float aspect) const;
	// Fits the camera to its current aspect now.
	void Apply();

	void OnCreate() override;
	void OnFrame() override;
	// Reports a missing or perspective camera and a reference it cannot fit to.
	void CheckContent(ContentCheck &check) const override;

private:
	Camera *FindCamera() const;

	float authoredSize = 0;
	float fittedAspect = 0; // the aspect of the last fit; 0 before the first
	bool captured = false;
	bool reported = false;
};

} // namespace eng
