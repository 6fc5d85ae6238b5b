/*
 * Keeps a world's cameras sorted by construction serial; lookups walk this list and test the
 * active state at the time of the call.
 */
#include "engine/render/CameraRegistry.h"

#include "engine/render/Camera.h"

#include <algorithm>

namespace eng {

void CameraRegistry::Add(Camera &camera)
{
	if(std::find(cameras.begin(), cameras.end(), &camera) != cameras.end())
		return;
	// A camera that arrives late still gets its place by serial: 3 added to 2 and 5 lands between
	// them.
	auto at = std::upper_bound(cameras.begin(), cameras.end(), &camera,
		[](const Camera *a, const Camera *b) { return a->CreationSerial() < b->CreationSerial(); });
	cameras.insert(at, &camera);
}

void CameraRegistry::OnComponentDestroyed(Component &component)
{
	// Compares addresses only, so a component that is not in the list removes nothing.
	std::erase(cameras, &component);
}

Camera *CameraRegistry::Main() const
{
	for(Camera *c : cameras)
		if(c->isMain && c->IsActiveAndEnabled())
			return c;
	return nullptr;
}

void CameraRegistry::ActiveByDepth(std::vector<Camera *> &out) const
{
	out.clear();
	for(Camera *c : cameras)
		if(c->IsActiveAndEnabled())
			out.push_back(c);
	// Ties by construction serial: the order a stable sort keeps, without its temporary heap buffer.
	std::sort(out.begin(), out.end(), [](const Camera *a, const Camera *b) {
		return a->depth != b->depth ? a->depth < b->depth : a->CreationSerial() < b->CreationSerial();
	});
}

} // namespace eng
