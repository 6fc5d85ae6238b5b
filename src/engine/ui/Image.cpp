/*
 * Draws a quad whose UVs come from the picture, and remembers the picture and UVs of the last
 * build so that a change in either triggers a new one.
 */
#include "engine/ui/Image.h"

#include "engine/render/Picture.h"

namespace eng {

void Image::Describe(TypeBuilder<Image> &t)
{
	t.Field("sprite", &Image::sprite);
}
ENG_DEFINE_COMPONENT(Image)

std::shared_ptr<Texture> Image::MainTexture() const
{
	return sprite && sprite->texture ? sprite->texture : Texture::White();
}

void Image::PopulateMesh(MeshBuilder &b)
{
	// These three values are what MeshInputsChanged compares; without recording them here the mesh
	// would be rebuilt on later calls too.
	builtSprite = sprite;
	builtWithSprite = sprite != nullptr;
	builtUV = SpriteUV();
	const eng::Rect r = LocalRect();
	const glm::vec4 uv = builtUV;
	b.AddQuad(
		{UIVertex{{r.x, r.y, 0.f}, color, {uv.x, uv.y}}, UIVertex{{r.x, r.y + r.height, 0.f}, color, {uv.x, uv.w}},
			UIVertex{{r.x + r.width, r.y + r.height, 0.f}, color, {uv.z, uv.w}},
			UIVertex{{r.x + r.width, r.y, 0.f}, color, {uv.z, uv.y}}});
}

bool Image::MeshInputsChanged() const
{
	// The flag tells "built without a picture" from "built with one since freed", as the weak
	// pointer locks to null in both cases.
	if((sprite != nullptr) != builtWithSprite || (sprite && builtSprite.lock() != sprite))
		return true;
	// Catches the same picture now giving another region.
	return SpriteUV() != builtUV;
}

glm::vec4 Image::SpriteUV() const
{
	return sprite ? sprite->OuterUV() : glm::vec4(0.f, 0.f, 1.f, 1.f);
}

} // namespace eng
