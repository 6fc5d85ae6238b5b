/*
 * Turns the current picture into a four-vertex quad, built on demand in DrawMesh and kept until
 * sprite points to another picture. Colour and sorting order stay out of the mesh, so changing
 * them needs no rebuild.
 */
#include "engine/render/SpriteRenderer.h"

namespace eng {

void SpriteRenderer::Describe(TypeBuilder<SpriteRenderer> &t)
{
	t.Field("sprite", &SpriteRenderer::sprite);
	t.Field("color", &SpriteRenderer::color);
	t.Field("sortingOrder", &SpriteRenderer::sortingOrder);
}
ENG_DEFINE_COMPONENT(SpriteRenderer)

glm::vec2 SpriteRenderer::Size() const
{
	if(!sprite || sprite->pixelsPerUnit <= 0.f)
		return glm::vec2(0.f);
	return glm::vec2(sprite->rect.z, sprite->rect.w) / sprite->pixelsPerUnit;
}

std::shared_ptr<Mesh> SpriteRenderer::DrawMesh() const
{
	if(!sprite)
		return nullptr;
	if(quad && quadPicture == sprite.get())
		return quad;
	const glm::vec2 size = Size();
	// Places the pivot at the object's origin: 200 × 100 texels at 100 per unit give size (2, 1),
	// and a pivot of (0.5, 0.5) gives corners (-1, -0.5) and (1, 0.5).
	const glm::vec2 lo = -sprite->pivot * size;
	const glm::vec2 hi = lo + size;
	const glm::vec4 uv = sprite->OuterUV(); // left, bottom, right, top
	if(!quad)
		quad = std::make_shared<Mesh>();
	quad->name = "sprite quad";
	quad->vertices = {{lo.x, lo.y, 0.f}, {hi.x, lo.y, 0.f}, {hi.x, hi.y, 0.f}, {lo.x, hi.y, 0.f}};
	quad->normals.assign(4, glm::vec3(0.f, 0.f, -1.f));
	quad->uv = {{uv.x, uv.y}, {uv.z, uv.y}, {uv.z, uv.w}, {uv.x, uv.w}};
	quad->uv2 = quad->uv;
	quad->colors.clear();
	// Facing -z, towards a camera that looks along +z.
	quad->submeshes = {{0, 2, 1, 0, 3, 2}};
	// The same Mesh object is refilled, so only the new version tells the device to upload it
	// again.
	quad->MarkChanged();
	quadPicture = sprite.get();
	return quad;
}

} // namespace eng
