/*
 * Checks that an image maps its quad to the region of its picture, uses the white texture without
 * one, and rebuilds when the picture or its region changes.
 */
#include "engine/ui/Image.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Mesh.h"
#include "engine/render/Picture.h"
#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

namespace {

TEST(Image, QuadTakesThePicturesUVs)
{
	eng::World world;
	eng::SceneObject &o = world.CreateObject("Image");
	o.AddComponent<eng::RectTransform>()->sizeDelta = {64, 32};
	eng::Image &image = *o.AddComponent<eng::Image>();
	// Without a picture: UVs 0..1 and the white texture.
	EXPECT_EQ(image.GetMesh()->uv[2], glm::vec2(1, 1));
	EXPECT_EQ(image.MainTexture(), eng::Texture::White());

	auto texture = std::make_shared<eng::Texture>();
	texture->width = 256;
	texture->height = 128;
	auto picture = std::make_shared<eng::Picture>();
	picture->texture = texture;
	picture->rect = {64, 32, 128, 64};
	image.sprite = picture;
	EXPECT_TRUE(image.NeedsRebuild()) << "a new picture rebuilds the quad";
	// The expected UVs come from the picture itself: x and y are the low corner, z and w the high
	// one.
	const glm::vec4 uv = picture->OuterUV();
	const eng::Mesh &mesh = *image.GetMesh();
	EXPECT_EQ(mesh.uv[0], glm::vec2(uv.x, uv.y));
	EXPECT_EQ(mesh.uv[1], glm::vec2(uv.x, uv.w));
	EXPECT_EQ(mesh.uv[2], glm::vec2(uv.z, uv.w));
	EXPECT_EQ(mesh.uv[3], glm::vec2(uv.z, uv.y));
	// Guards the checks above: with a region covering the whole texture they would pass even if
	// the picture were ignored.
	EXPECT_NE(uv, glm::vec4(0, 0, 1, 1));
	EXPECT_EQ(image.MainTexture(), texture);

	// Changing the picture's region is seen too.
	picture->rect = {0, 0, 256, 128};
	// The image still holds the same picture pointer, so comparing pointers alone would miss this
	// change.
	EXPECT_TRUE(image.NeedsRebuild());
	EXPECT_EQ(image.GetMesh()->uv[2], glm::vec2(picture->OuterUV().z, picture->OuterUV().w));

	image.sprite = nullptr;
	EXPECT_TRUE(image.NeedsRebuild());
	// Back to the full 0..1 range that an image without a picture has.
	EXPECT_EQ(image.GetMesh()->uv[0], glm::vec2(0, 0));
}

} // namespace
