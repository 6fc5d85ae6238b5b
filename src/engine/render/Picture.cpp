#include "engine/render/Picture.h"

namespace eng {

glm::vec4 Picture::OuterUV() const
{
	// An unset rect (or no texture to measure it against) means the whole texture.
	if(!texture || texture->width <= 0 || texture->height <= 0 || rect.z <= 0.f || rect.w <= 0.f)
		return {0.f, 0.f, 1.f, 1.f};
	const float w = static_cast<float>(texture->width);
	const float h = static_cast<float>(texture->height);
	return {rect.x / w, rect.y / h, (rect.x + rect.z) / w, (rect.y + rect.w) / h};
}

} // namespace eng
