// CameraRegistry: the cameras of one world, in construction order.
//
// A camera enters the registry when it is created (its object first becomes
// active) and leaves it when it is destroyed; template cameras never enter.
// The main-camera lookup and render devices read it instead of scanning
// every object.
#pragma once

#include "engine/core/World.h"

#include <vector>

namespace eng {

class Camera;

class CameraRegistry : public WorldSystem {
public:
	explicit CameraRegistry(World &) {}

	// Adds a camera (once), keeping construction order.
	void Add(Camera &camera);
	void OnComponentDestroyed(Component &component) override;

	// Every registered camera in construction order, whatever its state.
	const std::vector<Camera *> &Cameras() const { return cameras; }
	// The first enabled camera with isMain on an active object, or null.
	Camera *Main() const;
	// The enabled cameras on active objects, by depth (ties keep construction order); reuses out's storage.
	void ActiveByDepth(std::vector<Camera *> &out) const;

private:
	std::vector<Camera *> cameras;
};

} // namespace eng
