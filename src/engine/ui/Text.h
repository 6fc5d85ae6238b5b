// Text: a graphic that shows a string in a font. The engine keeps the text
// and its settings; render backends lay out and draw the glyphs, so the mesh
// a Text builds is empty (a headless run only stores the string).
#pragma once

#include "engine/render/Font.h"
#include "engine/ui/Graphic.h"

#include <memory>
#include <string>

namespace eng {

// Where the text sits in its rectangle.
enum class TextAnchor {
	UpperLeft,
	UpperCenter,
	UpperRight,
	MiddleLeft,
	MiddleCenter,
	MiddleRight,
	LowerLeft,
	LowerCenter,
	LowerRight
};

class Text : public Graphic {
	ENG_COMPONENT(Text, Graphic)
public:
	std::string text;
	std::shared_ptr<Font> font; // null: the backend's default font
	int fontSize = 14;          // in canvas units
	TextAnchor alignment = TextAnchor::UpperLeft;
	float lineSpacing = 1.f; // times the font's line height

protected:
	void PopulateMesh(MeshBuilder &builder) override;
};

} // namespace eng

ENG_ENUM_NAMES(eng::TextAnchor, {eng::TextAnchor::UpperLeft, "UpperLeft"},
	{eng::TextAnchor::UpperCenter, "UpperCenter"}, {eng::TextAnchor::UpperRight, "UpperRight"},
	{eng::TextAnchor::MiddleLeft, "MiddleLeft"}, {eng::TextAnchor::MiddleCenter, "MiddleCenter"},
	{eng::TextAnchor::MiddleRight, "MiddleRight"}, {eng::TextAnchor::LowerLeft, "LowerLeft"},
	{eng::TextAnchor::LowerCenter, "LowerCenter"}, {eng::TextAnchor::LowerRight, "LowerRight"})
