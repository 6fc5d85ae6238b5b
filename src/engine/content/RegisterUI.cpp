/*
 * Enters the camera and the UI components in the type registry and ties three font file suffixes
 * to one font loader.
 */
#include "engine/content/RegisterUI.h"

#include "engine/content/ContentLibrary.h"
#include "engine/render/Camera.h"
#include "engine/render/Font.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace eng {

void RegisterUITypes()
{
	TypeRegistry::Register(Camera::StaticTypeInfo());
	TypeRegistry::Register(RectTransform::StaticTypeInfo());
	TypeRegistry::Register(Canvas::StaticTypeInfo());
	TypeRegistry::Register(Graphic::StaticTypeInfo());
	TypeRegistry::Register(Image::StaticTypeInfo());
	TypeRegistry::Register(Text::StaticTypeInfo());
	TypeRegistry::Register(Button::StaticTypeInfo());
	// Font::Load is not given the library, so this wrapper drops that argument to fit the form
	// loaders are registered in.
	ContentLibrary::RegisterLoader(Font::AssetKind,
		[](const std::string &path, const std::filesystem::path &file, ContentLibrary &,
			LoadContext &ctx) -> std::shared_ptr<Asset> { return Font::Load(path, file, ctx); });
	for(const char *suffix : {".ttf", ".otf", ".ttc"})
		ContentLibrary::RegisterSuffix(suffix, Font::AssetKind);
}

} // namespace eng
