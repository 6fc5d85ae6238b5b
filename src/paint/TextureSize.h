// TextureSize: the side of a target's square paint textures, in texels.
// PaintDebug: which paint texture a target shows as its main texture.
#pragma once

#include "engine/core/Reflection.h"

namespace wl {

enum class TextureSize {
	Texture32x32 = 32,
	Texture64x64 = 64,
	Texture128x128 = 128,
	Texture256x256 = 256,
	Texture512x512 = 512,
	Texture1024x1024 = 1024,
	Texture2048x2048 = 2048,
	Texture4096x4096 = 4096
};

enum class PaintDebug { none = 0, splatTex = 1, worldPosTex = 2 };

} // namespace wl

ENG_ENUM_NAMES(wl::TextureSize, {wl::TextureSize::Texture32x32, "Texture32x32"},
	{wl::TextureSize::Texture64x64, "Texture64x64"}, {wl::TextureSize::Texture128x128, "Texture128x128"},
	{wl::TextureSize::Texture256x256, "Texture256x256"}, {wl::TextureSize::Texture512x512, "Texture512x512"},
	{wl::TextureSize::Texture1024x1024, "Texture1024x1024"}, {wl::TextureSize::Texture2048x2048, "Texture2048x2048"},
	{wl::TextureSize::Texture4096x4096, "Texture4096x4096"})
ENG_ENUM_NAMES(wl::PaintDebug, {wl::PaintDebug::none, "none"}, {wl::PaintDebug::splatTex, "splatTex"},
	{wl::PaintDebug::worldPosTex, "worldPosTex"})
