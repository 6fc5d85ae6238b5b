/*
 * Registers the camera, layout and UI widget types with TypeRegistry, and sets up ContentLibrary
 * so that font files are loaded through Font::Load.
 */
#include "engine/UITypes.h"

#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/ContentLibrary.h"
#include "engine/Font.h"
#include "engine/Graphic.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"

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
	// The library parameter is unnamed because Font::Load takes only the path, the file and the
	// context.
	ContentLibrary::RegisterLoader(Font::AssetKind,
		[](const std::string &path, const std::filesystem::path &file, ContentLibrary &,
			LoadContext &ctx) -> std::shared_ptr<Asset> { return Font::Load(path, file, ctx); });
	// All three suffixes map to the one asset kind whose loader is registered above.
	for(const char *suffix : {".ttf", ".otf", ".ttc"})
		ContentLibrary::RegisterSuffix(suffix, Font::AssetKind);
}

} // namespace eng
