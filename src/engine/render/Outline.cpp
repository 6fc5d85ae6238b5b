/*
 * Holds the outline's settings and a refresh flag: the setters raise the flag even when the value
 * stays the same, and Refresh lowers it and counts.
 */
#include "engine/render/Outline.h"

#include <algorithm>

namespace eng {

void Outline::Describe(TypeBuilder<Outline> &t)
{
	t.Field("mode", &Outline::mode);
	t.Field("outlineColor", &Outline::outlineColor);
	t.Field("outlineWidth", &Outline::outlineWidth);
	t.Operation("Refresh", &Outline::Refresh);
}
ENG_DEFINE_COMPONENT(Outline)

void Outline::SetMode(OutlineMode value)
{
	mode = value;
	needsRefresh = true;
}

void Outline::SetOutlineColor(const Color &value)
{
	outlineColor = value;
	needsRefresh = true;
}

void Outline::SetOutlineWidth(float value)
{
	// Negative widths are stored as 0: -3 becomes 0, while 2.5 stays 2.5.
	outlineWidth = std::max(value, 0.f);
	needsRefresh = true;
}

bool Outline::IsDrawn() const
{
	return mode == OutlineMode::OutlineAll && IsActiveAndEnabled();
}

void Outline::Refresh()
{
	needsRefresh = false;
	++refreshCount;
}

} // namespace eng
