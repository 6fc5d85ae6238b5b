/*
 * Checks textures on the CPU side: reading and writing texels in byte and float formats, access
 * outside the edges, device ids and versions, and the UV rectangle of a picture. The id tells one
 * texture object from another, while the version grows when an existing one is assigned new
 * content.
 */
#include "engine/render/Texture.h"
#include "engine/render/Picture.h"

#include <gtest/gtest.h>

namespace {

TEST(TextureTest, PixelsRoundTripInBothFormats)
{
	eng::Texture bytes(4, 2);
	eng::Texture floats(4, 2, eng::TextureFormat::RGBA32F);
	ASSERT_EQ(bytes.pixels.size(), 4u * 2u * 4u);
	ASSERT_EQ(floats.floatPixels.size(), 4u * 2u * 4u);
	const glm::vec4 colour(0.2f, 0.4f, 0.6f, 1.f);
	// Green 0.4 is stored as byte 0.4 * 255 = 102. Texel (3, 1) has index 1 * 4 + 3 = 7, and with
	// four bytes per texel its green lies at 7 * 4 + 1 = 29.
	bytes.SetPixel(3, 1, colour);
	floats.SetPixel(3, 1, glm::vec4(2.5f, -1.f, 0.f, 1.f));
	const glm::vec4 read = bytes.GetPixel(3, 1);
	// Bytes hold steps of 1/255, so rounding is off by half a step at most.
	for(int c = 0; c < 4; ++c)
		EXPECT_NEAR(read[c], colour[c], 0.5f / 255.f);
	// Float textures keep values outside 0..1 (world positions).
	EXPECT_EQ(floats.GetPixel(3, 1), glm::vec4(2.5f, -1.f, 0.f, 1.f));
	EXPECT_EQ(bytes.GetPixel(0, 0), glm::vec4(0.f));
	// The texel sits at row-major index y * width + x.
	EXPECT_EQ(bytes.pixels[(1 * 4 + 3) * 4 + 1], 102);
}

TEST(TextureTest, OutsideTexelsReadZeroAndWriteNothing)
{
	eng::Texture t(2, 2);
	const uint64_t version = t.Version();
	// One point just beyond each of the four edges; width and height themselves are already
	// outside.
	for(auto [x, y] : {std::pair{-1, 0}, {0, -1}, {2, 0}, {0, 2}})
	{
		t.SetPixel(x, y, glm::vec4(1.f));
		EXPECT_EQ(t.GetPixel(x, y), glm::vec4(0.f));
	}
	EXPECT_EQ(t.Version(), version);
	EXPECT_EQ(t.pixels, std::vector<uint8_t>(16, 0));
	// A texture without a CPU copy answers zero as well.
	eng::RenderTexture rt(8, 8);
	EXPECT_TRUE(rt.pixels.empty());
	EXPECT_EQ(rt.GetPixel(1, 1), glm::vec4(0.f));
}

TEST(TextureTest, DeviceIdsAreUniqueAndCopiesGetTheirOwn)
{
	eng::Texture a(1, 1), b(1, 1);
	eng::RenderTexture rt(4, 4, eng::TextureFormat::RGBA32F, false, true);
	EXPECT_NE(a.DeviceId(), b.DeviceId());
	EXPECT_NE(rt.DeviceId(), a.DeviceId());
	EXPECT_TRUE(rt.IsRenderTexture());
	EXPECT_TRUE(rt.mipmaps);
	eng::Texture copy(a);
	EXPECT_NE(copy.DeviceId(), a.DeviceId());
	const uint64_t id = b.DeviceId(), version = b.Version();
	b = a;
	EXPECT_EQ(b.DeviceId(), id);
	EXPECT_GT(b.Version(), version);
}

TEST(TextureTest, WhiteIsOneOpaqueWhiteTexelShared)
{
	const auto &white = eng::Texture::White();
	EXPECT_EQ(white->width, 1);
	EXPECT_EQ(white->GetPixel(0, 0), glm::vec4(1.f));
	// Compares the pointers, not the texels: both calls must hand out the same object.
	EXPECT_EQ(white.get(), eng::Texture::White().get());
}

// The rect is x, y, width and height in texels; the expected value is the minimum corner followed
// by the maximum corner, in 0..1.
struct UVCase {
	glm::vec4 rect;
	bool withTexture;
	glm::vec4 expected;
};

class PictureUVTest : public ::testing::TestWithParam<UVCase> {};

TEST_P(PictureUVTest, OuterUVIsTheRectInTextureCoordinates)
{
	eng::Picture picture;
	if(GetParam().withTexture)
		picture.texture = std::make_shared<eng::Texture>(200, 100);
	picture.rect = GetParam().rect;
	const glm::vec4 uv = picture.OuterUV();
	for(int i = 0; i < 4; ++i)
		EXPECT_FLOAT_EQ(uv[i], GetParam().expected[i]);
}

// On the 200 by 100 texture, {50, 25, 100, 50} starts at 50/200 and 25/100 and ends at 150/200 and
// 75/100. An empty rect, or a picture without a texture to divide by, gives the full 0..1 range.
INSTANTIATE_TEST_SUITE_P(Rects, PictureUVTest,
	::testing::Values(UVCase{{0, 0, 200, 100}, true, {0, 0, 1, 1}},
		UVCase{{50, 25, 100, 50}, true, {0.25f, 0.25f, 0.75f, 0.75f}},
		UVCase{{100, 0, 100, 100}, true, {0.5f, 0, 1, 1}}, UVCase{{0, 0, 0, 0}, true, {0, 0, 1, 1}},
		UVCase{{10, 10, 20, 20}, false, {0, 0, 1, 1}}));

} // namespace

TEST(TextureTest, CopyHasItsOwnDeviceIdAndAssignmentKeepsTheIdAndBumpsTheVersion)
{
	eng::Texture original(2, 1, eng::TextureFormat::RGBA8, true);
	original.filter = eng::TextureFilter::Nearest;
	original.wrap = eng::TextureWrap::Repeat;
	original.linear = false;
	original.SetPixel(1, 0, {1, 0, 0, 1});

	const eng::Texture copy(original);
	EXPECT_NE(copy.DeviceId(), original.DeviceId());
	// A copy is a new texture to the device, so it begins its own count at 1.
	EXPECT_EQ(copy.Version(), 1u);
	EXPECT_EQ(copy.width, 2);
	EXPECT_TRUE(copy.mipmaps);
	EXPECT_EQ(copy.filter, eng::TextureFilter::Nearest);
	EXPECT_EQ(copy.wrap, eng::TextureWrap::Repeat);
	EXPECT_FALSE(copy.linear);
	EXPECT_EQ(copy.GetPixel(1, 0), glm::vec4(1, 0, 0, 1));

	eng::Texture target;
	const uint64_t id = target.DeviceId();
	const uint64_t version = target.Version();
	target = original;
	EXPECT_EQ(target.DeviceId(), id);
	EXPECT_GT(target.Version(), version);
	EXPECT_EQ(target.pixels, original.pixels);
}
