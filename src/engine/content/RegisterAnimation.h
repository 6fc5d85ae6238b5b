// Registration of the animation module: its component types (ClipPlayer,
// Animator) and the content loaders of kinds "clip" and "animator". Kept
// apart from the system, so that code using players and animators does not
// pull the content library in.
#pragma once

namespace eng {

void RegisterAnimationTypes();

} // namespace eng
