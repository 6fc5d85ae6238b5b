// Outline: the outline effect drawn around the renderers of its object (a
// tile while it is in the chain). OutlineAll draws the outline around the
// whole object, also where something covers it; OutlineHidden draws
// nothing. Changing the mode, colour or width raises the refresh flag, which
// tells the device to rebuild the outline's drawing data; Refresh() marks
// that done (the device calls it after rebuilding, and code may call it to
// apply changes at once).
#pragma once

#include "engine/core/Component.h"

namespace eng {

enum class OutlineMode { OutlineAll, OutlineHidden };

class Outline : public Component {
	ENG_COMPONENT(Outline, Component)
public:
	OutlineMode Mode() const { return mode; }
	void SetMode(OutlineMode value);
	Color OutlineColor() const { return outlineColor; }
	void SetOutlineColor(const Color &value);
	float OutlineWidth() const { return outlineWidth; }
	void SetOutlineWidth(float value);

	// Whether the outline shows: enabled, on an active object, and not hidden.
	bool IsDrawn() const;

	bool NeedsRefresh() const { return needsRefresh; }
	// Clears the refresh flag and counts a rebuild.
	void Refresh();
	uint64_t RefreshCount() const { return refreshCount; }

	void OnLoaded() override { needsRefresh = true; }

private:
	OutlineMode mode = OutlineMode::OutlineAll;
	Color outlineColor{1, 1, 1, 1};
	float outlineWidth = 2.f; // screen pixels
	bool needsRefresh = true;
	uint64_t refreshCount = 0;
};

} // namespace eng

ENG_ENUM_NAMES(eng::OutlineMode, {eng::OutlineMode::OutlineAll, "OutlineAll"},
	{eng::OutlineMode::OutlineHidden, "OutlineHidden"})
