/*
 * Gives GL tests a hidden window, a render device and a world to draw through it, plus helpers
 * that fill the world with cameras and sprites. SetUp builds the chain from window to world, and a
 * test then adds objects and calls Render, which leaves the screen in the shared pixel buffer.
 * Pixel reads single points of that buffer, while PixelsApart compares whole copies of it.
 */
#include "GlTestSupport.h"

#include "app/Registration.h"

#include <algorithm>
#include <cstdlib>

namespace gltest {

void RegisterTypes()
{
	RegisterAllTypes();
}

std::filesystem::path ContentFolder()
{
	if(const char *env = std::getenv("WL_CONTENT_DIR"); env && *env)
		return env;
	return std::filesystem::path(WL_SOURCE_DIR) / "content";
}

int PixelsApart(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b, int tolerance)
{
	// Sizes count bytes, four to a pixel, hence the division.
	if(a.size() != b.size())
		return static_cast<int>(std::max(a.size(), b.size()) / 4);
	int count = 0;
	for(size_t i = 0; i + 3 < a.size(); i += 4)
		for(size_t c = 0; c < 4; ++c)
			if(std::abs(static_cast<int>(a[i + c]) - static_cast<int>(b[i + c])) > tolerance)
			{
				++count;
				// A pixel counts once, however many of its channels differ.
				break;
			}
	return count;
}

bool Near(Rgba a, Rgba b, int tolerance)
{
	const glm::ivec4 d = glm::abs(a - b);
	return d.x <= tolerance && d.y <= tolerance && d.z <= tolerance && d.w <= tolerance;
}

GlTest::GlTest(glm::ivec2 size) : size(size) {}

// A video driver already set in the environment is kept, since setenv is told not to overwrite.
void GlTest::SetUp()
{
	RegisterTypes();
	// Drawing needs no display: the offscreen driver renders exactly as a window would.
	setenv("SDL_VIDEODRIVER", "offscreen", 0);
	sdl::WindowOptions options;
	options.size = size;
	options.vsync = false;
	options.hidden = true;
	window = std::make_unique<sdl::SdlWindow>(options);
	// A failure here returns with device and world still null; gtest then skips the test body but
	// still runs TearDown.
	ASSERT_TRUE(window->IsOpen()) << window->Error();
	device = std::make_unique<sdl::GlRenderDevice>(window->Dialect());
	content = std::make_unique<eng::ContentLibrary>(ContentFolder());
	world = std::make_unique<eng::World>();
	world->SetContent(content.get());
	world->SetRenderDevice(device.get());
	world->SetScreenSize(window->DrawableSize());
}

void GlTest::TearDown()
{
	// The world holds raw pointers to the device and content, so it goes first.
	world.reset();
	device.reset();
	window.reset();
}

void GlTest::Render()
{
	world->Step(1.f / 60.f);
	// Overwrites the previous frame, so a test comparing two frames must copy pixels in between.
	device->ReadScreen(pixels, readSize);
}

Rgba GlTest::Pixel(int x, int y) const
{
	// Before the first Render readSize is zero, so every position lands here.
	if(x < 0 || y < 0 || x >= readSize.x || y >= readSize.y)
		return Rgba(-1);
	const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(readSize.x) + static_cast<size_t>(x)) * 4;
	return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
}

glm::vec2 ToPixel(const eng::Camera &camera, const glm::vec3 &p)
{
	return glm::vec2(camera.WorldToScreenPoint(p));
}

eng::Camera &GlTest::OrthoCamera(const std::string &name, float halfHeight, float depth, eng::CameraClear clear,
	eng::Color background)
{
	eng::SceneObject &o = world->CreateObject(name);
	o.SetLocalPosition({0.f, 0.f, -10.f});
	auto *camera = o.AddComponent<eng::Camera>();
	camera->orthographic = true;
	camera->orthographicSize = halfHeight;
	camera->depth = depth;
	camera->clearMode = clear;
	camera->backgroundColor = background;
	return *camera;
}

std::shared_ptr<eng::Picture> GlTest::SolidPicture(int w, int h, eng::Color color, float pixelsPerUnit)
{
	auto texture = std::make_shared<eng::Texture>(w, h);
	texture->filter = eng::TextureFilter::Nearest;
	for(int y = 0; y < h; ++y)
		for(int x = 0; x < w; ++x)
			texture->SetPixel(x, y, color.Vec());
	auto picture = std::make_shared<eng::Picture>();
	picture->texture = texture;
	picture->rect = {0.f, 0.f, static_cast<float>(w), static_cast<float>(h)};
	// One texel at 0.5 texels per unit spans 2 units, the full height OrthoCamera sees by default.
	picture->pixelsPerUnit = pixelsPerUnit;
	return picture;
}

eng::SpriteRenderer &GlTest::Sprite(const std::string &name, std::shared_ptr<eng::Picture> picture, glm::vec3 position,
	eng::SceneObject *parent)
{
	eng::SceneObject &o = world->CreateObject(name, parent);
	o.SetLocalPosition(position);
	auto *sprite = o.AddComponent<eng::SpriteRenderer>();
	sprite->sprite = std::move(picture);
	return *sprite;
}

} // namespace gltest
