// The picture-carrying base graphic and its assign-if-changed helper.
#include "guide/holemask/BaseImage.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Mesh.h"
#include "engine/render/Picture.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "guide/holemask/SetPropertyUtilityExt.h"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<eng::Picture> MakePicture(float width, float height, float pixelsPerUnit)
{
	auto texture = std::make_shared<eng::Texture>();
	// The texture is far larger than the picture rectangles used below, so a size taken from the
	// texture by mistake would not match.
	texture->width = 512;
	texture->height = 512;
	auto picture = std::make_shared<eng::Picture>();
	picture->texture = texture;
	picture->rect = {0.f, 0.f, width, height};
	picture->pixelsPerUnit = pixelsPerUnit;
	return picture;
}

// A value type with its own equality, to show SetClass asks the current value.
struct Named {
	std::string name;
	bool operator==(const Named &other) const { return name == other.name; }
};

TEST(SetPropertyUtilityExt, StoresOnlyARealChange)
{
	auto a = std::make_shared<Named>(Named{"a"});
	// A separate object with the same value as a: the pointers differ, but the values are equal.
	auto equalToA = std::make_shared<Named>(Named{"a"});
	auto b = std::make_shared<Named>(Named{"b"});
	// Covers both empty, from empty, to empty, the same object, an equal object and a different
	// one. Only a change of value counts as a change.
	struct Case {
		std::shared_ptr<Named> current, next;
		bool changed;
	} cases[] = {{nullptr, nullptr, false}, {nullptr, a, true}, {a, nullptr, true}, {a, a, false}, {a, equalToA, false},
		{a, b, true}};
	for(const Case &c : cases)
	{
		std::shared_ptr<Named> current = c.current;
		EXPECT_EQ(wl::SetPropertyUtilityExt::SetClass(current, c.next), c.changed);
		// This compares pointers. For the equal pair it shows that the old object was kept and not
		// swapped for its twin.
		EXPECT_EQ(current, c.changed ? c.next : c.current);
	}
	// Without an equality of their own, pictures compare by identity.
	auto p = std::make_shared<eng::Picture>();
	// Both pictures are default-built with the same content, yet they count as different because
	// they are two objects.
	auto q = std::make_shared<eng::Picture>();
	std::shared_ptr<eng::Picture> current = p;
	EXPECT_FALSE(wl::SetPropertyUtilityExt::SetClass(current, p));
	EXPECT_TRUE(wl::SetPropertyUtilityExt::SetClass(current, q));
	EXPECT_EQ(current, q);
}

struct ImageRig {
	eng::World world;
	eng::Canvas *canvas = nullptr;
	wl::BaseImage *image = nullptr;
	// Without a canvas the image has no parent at all, and canvas stays null.
	explicit ImageRig(bool withCanvas)
	{
		eng::SceneObject *parent = nullptr;
		if(withCanvas)
		{
			parent = &world.CreateObject("Canvas");
			canvas = parent->AddComponent<eng::Canvas>();
		}
		eng::SceneObject &o = world.CreateObject("Image", parent);
		// 40 x 20 is the size the mesh and touch tests rely on; around the centre it reaches 20
		// and 10 to each side.
		o.AddComponent<eng::RectTransform>()->sizeDelta = {40.f, 20.f};
		image = o.AddComponent<wl::BaseImage>();
	}
};

TEST(BaseImage, TheOverridePictureIsTheActiveOneAndGivesTheTexture)
{
	ImageRig rig(false);
	wl::BaseImage &image = *rig.image;
	EXPECT_EQ(image.overrideSprite(), nullptr);
	// With no picture there is still a texture to draw with, the shared white one.
	EXPECT_EQ(image.MainTexture(), eng::Texture::White());
	auto base = MakePicture(64, 32, 100);
	auto over = MakePicture(16, 8, 100);
	image.SetSprite(base);
	EXPECT_EQ(image.sprite(), base);
	// While no override is set, the base picture is also the active one.
	EXPECT_EQ(image.overrideSprite(), base);
	EXPECT_EQ(image.MainTexture(), base->texture);
	image.SetOverrideSprite(over);
	EXPECT_EQ(image.sprite(), base);
	EXPECT_EQ(image.overrideSprite(), over);
	EXPECT_EQ(image.MainTexture(), over->texture);
	// Clearing the override brings the base picture back, because setting the override never
	// replaced it.
	image.SetOverrideSprite(nullptr);
	EXPECT_EQ(image.overrideSprite(), base);
}

TEST(BaseImage, SettingADifferentPictureMarksTheGraphicDirty)
{
	ImageRig rig(false);
	wl::BaseImage &image = *rig.image;
	auto base = MakePicture(64, 32, 100);
	image.SetSprite(base);
	// Building the mesh clears the rebuild mark left by SetSprite. Without this call the check for
	// an unchanged picture below would fail.
	image.GetMesh();
	const uint64_t material = image.MaterialVersion();
	image.SetSprite(base);
	EXPECT_FALSE(image.NeedsRebuild()) << "the same picture again changes nothing";
	EXPECT_EQ(image.MaterialVersion(), material);
	image.SetOverrideSprite(MakePicture(8, 8, 100));
	EXPECT_TRUE(image.NeedsRebuild());
	EXPECT_GT(image.MaterialVersion(), material);
}

TEST(BaseImage, TheMeshIsThePlainRectangle)
{
	ImageRig rig(false);
	rig.image->SetSprite(MakePicture(64, 32, 100));
	const eng::Mesh &m = *rig.image->GetMesh();
	ASSERT_EQ(m.vertices.size(), 4u);
	// The corners come from the 40 x 20 rectangle, not from the 64 x 32 picture.
	EXPECT_EQ(m.vertices[0], glm::vec3(-20.f, -10.f, 0.f));
	EXPECT_EQ(m.vertices[2], glm::vec3(20.f, 10.f, 0.f));
	// The texture coordinates run over the full 0 to 1, although the picture covers only part of
	// its 512 x 512 texture.
	EXPECT_EQ(m.uv[0], glm::vec2(0.f, 0.f));
	EXPECT_EQ(m.uv[2], glm::vec2(1.f, 1.f));
	EXPECT_EQ(m.Triangles().size(), 6u);
}

TEST(BaseImage, PixelsPerUnitReadsThePictureAndTheCanvasNotTheOverride)
{
	ImageRig bare(false);
	// Without a picture and a canvas the ratio is 1. A picture of 200 then gives 2, so the
	// reference without a canvas is 100.
	EXPECT_FLOAT_EQ(bare.image->pixelsPerUnit(), 1.f);
	bare.image->SetSprite(MakePicture(64, 32, 200));
	EXPECT_FLOAT_EQ(bare.image->pixelsPerUnit(), 2.f);

	ImageRig onCanvas(true);
	onCanvas.canvas->referencePixelsPerUnit = 50.f;
	// No picture yet: 100 over the canvas's 50 gives 2.
	EXPECT_FLOAT_EQ(onCanvas.image->pixelsPerUnit(), 2.f);
	onCanvas.image->SetSprite(MakePicture(64, 32, 200));
	onCanvas.image->SetOverrideSprite(MakePicture(64, 32, 25));
	// 200 / 50 = 4 from the base picture. The override's 25 would have given 0.5.
	EXPECT_FLOAT_EQ(onCanvas.image->pixelsPerUnit(), 4.f);
}

TEST(BaseImage, LayoutSizesComeFromTheActivePicture)
{
	ImageRig rig(false);
	wl::BaseImage &image = *rig.image;
	EXPECT_EQ(image.preferredWidth(), 0.f);
	EXPECT_EQ(image.preferredHeight(), 0.f);
	image.SetSprite(MakePicture(64, 32, 200)); // 2 pixels a unit
	// The size is the picture's rectangle over the pixels per unit: 64 / 2 = 32, and 32 / 2 = 16
	// for the height.
	EXPECT_FLOAT_EQ(image.preferredWidth(), 32.f);
	EXPECT_FLOAT_EQ(image.preferredHeight(), 16.f);
	image.SetOverrideSprite(MakePicture(10, 30, 100)); // its own scale plays no part
	// Rectangle and scale come from different pictures: the override's width of 10 is divided by
	// the base picture's 2. With its own scale of 1 it would be 10.
	EXPECT_FLOAT_EQ(image.preferredWidth(), 5.f);
	EXPECT_FLOAT_EQ(image.preferredHeight(), 15.f);
	EXPECT_EQ(image.minWidth(), 0.f);
	EXPECT_EQ(image.minHeight(), 0.f);
	EXPECT_EQ(image.flexibleWidth(), -1.f);
	EXPECT_EQ(image.flexibleHeight(), -1.f);
	EXPECT_EQ(image.layoutPriority(), 0);
}

TEST(BaseImage, TheWholeRectangleCatchesTouches)
{
	ImageRig rig(false);
	EXPECT_TRUE(rig.image->IsRaycastLocationValid({0.f, 0.f}, nullptr));
	rig.image->SetSprite(MakePicture(64, 32, 100));
	// (19, 9) is just inside the corner at (20, 10), so having a picture does not shrink the area
	// that catches touches.
	EXPECT_TRUE(rig.image->IsRaycastLocationValid({19.f, 9.f}, nullptr));
}

} // namespace
