#include "engine/ui/Text.h"

#include "engine/render/Font.h"

namespace eng {

void Text::Describe(TypeBuilder<Text> &t)
{
	t.Field("text", &Text::text);
	t.Field("font", &Text::font);
	t.Field("fontSize", &Text::fontSize);
	t.Field("alignment", &Text::alignment);
	t.Field("lineSpacing", &Text::lineSpacing);
}
ENG_DEFINE_COMPONENT(Text)

void Text::PopulateMesh(MeshBuilder &)
{
	// Glyphs are the render backend's work; the builder stays empty.
}

} // namespace eng
