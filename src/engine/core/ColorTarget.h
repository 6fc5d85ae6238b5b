// ColorTarget: what a colour curve of an animation clip drives. Renderers
// (their first material's "_Color") and UI graphics (their colour) implement it.
#pragma once

#include "engine/core/Reflection.h"

namespace eng {

class ColorTarget {
public:
	virtual ~ColorTarget() = default;
	virtual Color AnimatedColor() const = 0;
	virtual void SetAnimatedColor(const Color &color) = 0;
};

} // namespace eng
