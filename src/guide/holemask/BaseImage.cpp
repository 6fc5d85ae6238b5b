/*
 * Resolves one active picture in overrideSprite and uses it for the texture, the preferred size
 * and change detection alike. The setters dirty the graphic at once through SetClass, while a
 * direct write to the public fields is noticed only when MeshInputsChanged compares the active
 * picture with the one noted by RememberBuiltPicture.
 */
#include "guide/holemask/BaseImage.h"

#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "guide/holemask/SetPropertyUtilityExt.h"

namespace wl {

void BaseImage::Describe(eng::TypeBuilder<BaseImage> &t)
{
	t.Field("m_Sprite", &BaseImage::m_Sprite);
	t.Field("m_OverrideSprite", &BaseImage::m_OverrideSprite);
}
ENG_DEFINE_COMPONENT(BaseImage)

void BaseImage::SetSprite(const std::shared_ptr<eng::Picture> &value)
{
	if(SetPropertyUtilityExt::SetClass(m_Sprite, value))
		SetAllDirty();
}

const std::shared_ptr<eng::Picture> &BaseImage::overrideSprite() const
{
	return m_OverrideSprite ? m_OverrideSprite : m_Sprite;
}

void BaseImage::SetOverrideSprite(const std::shared_ptr<eng::Picture> &value)
{
	if(SetPropertyUtilityExt::SetClass(m_OverrideSprite, value))
		SetAllDirty();
}

float BaseImage::pixelsPerUnit() const
{
	const float spritePixelsPerUnit = m_Sprite ? m_Sprite->pixelsPerUnit : 100.f;
	const eng::Canvas *canvas = GetCanvas();
	const float referencePixelsPerUnit = canvas ? canvas->referencePixelsPerUnit : 100.f;
	// A picture of 200 pixels per unit on a canvas of 100 gives 2, so 300 pixels of width become a
	// preferred width of 150.
	return spritePixelsPerUnit / referencePixelsPerUnit;
}

std::shared_ptr<eng::Texture> BaseImage::MainTexture() const
{
	const std::shared_ptr<eng::Picture> &active = overrideSprite();
	return active && active->texture ? active->texture : eng::Texture::White();
}

float BaseImage::preferredWidth() const
{
	const std::shared_ptr<eng::Picture> &active = overrideSprite();
	return active ? active->rect.z / pixelsPerUnit() : 0.f;
}

float BaseImage::preferredHeight() const
{
	const std::shared_ptr<eng::Picture> &active = overrideSprite();
	return active ? active->rect.w / pixelsPerUnit() : 0.f;
}

bool BaseImage::IsRaycastLocationValid(glm::vec2, eng::Camera *)
{
	return true;
}

void BaseImage::PopulateMesh(eng::MeshBuilder &builder)
{
	RememberBuiltPicture();
	Graphic::PopulateMesh(builder);
}

void BaseImage::RememberBuiltPicture()
{
	builtPicture = overrideSprite();
	builtWithPicture = overrideSprite() != nullptr;
}

bool BaseImage::MeshInputsChanged() const
{
	const std::shared_ptr<eng::Picture> &active = overrideSprite();
	// The flag is needed because an expired weak pointer also locks to null: alone, it could not
	// tell "built without a picture" from "built with one since freed".
	return (active != nullptr) != builtWithPicture || (active && builtPicture.lock() != active);
}

} // namespace wl
