// Support for the window backend's tests: an offscreen GL window (SDL's
// offscreen driver, no display needed) with a render device and a world
// drawn through it, helpers that build small scenes in code, and pixel reads.
#pragma once

#include "engine/content/ContentLibrary.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Picture.h"
#include "engine/render/SpriteRenderer.h"
#include "platform/sdl/GlRenderDevice.h"
#include "platform/sdl/SdlWindow.h"

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace gltest {

using Rgba = glm::ivec4;

// Registers every component type and asset loader of the engine and the game (once).
void RegisterTypes();
// The repository's content folder (WL_CONTENT_DIR, else the source tree's).
std::filesystem::path ContentFolder();

class GlTest : public ::testing::Test {
protected:
	// A 200 × 200 drawable unless a test asks for another size before SetUp.
	explicit GlTest(glm::ivec2 size = {200, 200});
	void SetUp() override;
	void TearDown() override;

	// Steps the world once (layout, then the render device draws) and reads the screen back.
	void Render();
	// The pixel at (x, y) of the last Render, origin bottom left.
	Rgba Pixel(int x, int y) const;
	Rgba PixelAt(glm::vec2 p) const { return Pixel(static_cast<int>(p.x), static_cast<int>(p.y)); }

	// An orthographic camera at z = -10 looking along +z, seeing 2 × halfHeight units of height.
	eng::Camera &OrthoCamera(const std::string &name, float halfHeight = 1.f, float depth = 0.f,
		eng::CameraClear clear = eng::CameraClear::SolidColor, eng::Color background = {0, 0, 0, 1});
	// A picture of a w × h texture filled with one colour (nearest filtering), one unit per `pixelsPerUnit` texels.
	std::shared_ptr<eng::Picture> SolidPicture(int w, int h, eng::Color color, float pixelsPerUnit = 1.f);
	// A sprite of that picture on a new object.
	eng::SpriteRenderer &Sprite(const std::string &name, std::shared_ptr<eng::Picture> picture,
		glm::vec3 position = glm::vec3(0.f), eng::SceneObject *parent = nullptr);

	glm::ivec2 size;
	std::unique_ptr<sdl::SdlWindow> window;
	std::unique_ptr<sdl::GlRenderDevice> device;
	std::unique_ptr<eng::ContentLibrary> content;
	std::unique_ptr<eng::World> world;
	std::vector<uint8_t> pixels;
	glm::ivec2 readSize{0, 0};
};

// Where a world point lands on the screen through a camera.
glm::vec2 ToPixel(const eng::Camera &camera, const glm::vec3 &world);

// Whether two colours differ by at most `tolerance` in every channel (0..255).
bool Near(Rgba a, Rgba b, int tolerance = 6);

// How many pixels differ by more than `tolerance` in a channel between two screens of one size (all of the larger
// when their sizes differ).
int PixelsApart(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b, int tolerance);

} // namespace gltest

// Prints colours readably in assertion messages.
namespace glm {
inline void PrintTo(const ivec4 &c, std::ostream *os)
{
	*os << "rgba(" << c.x << ", " << c.y << ", " << c.z << ", " << c.w << ")";
}
} // namespace glm
