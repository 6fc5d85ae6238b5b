// Registration of the camera and UI module: the Camera, RectTransform,
// Canvas, Image, Text and Button component types (and the abstract Graphic),
// and the loader of the "font" asset kind (files ending in .ttf, .otf, .ttc).
#pragma once

namespace eng {

void RegisterUITypes();

} // namespace eng
