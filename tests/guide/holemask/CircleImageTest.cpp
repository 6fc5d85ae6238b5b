// The ring and disc meshes, their UVs and colours, the per-frame thickness
// clamp, and the touch test over the rims of the last build.
#include "guide/holemask/CircleImage.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Mesh.h"
#include "engine/render/Picture.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Builds ring and disc graphics in a bare world and checks the mesh, the rim lists and the touch
// test they yield. The path is the same in nearly every test: set the circle's fields, call
// GetMesh, then read the vertices and rims that build left behind or ask whether a point hits. The
// touch test depends on that build, so a hit is asked after GetMesh except where the empty state
// itself is checked. Fields set before the first build take effect without UpdateInfo; later
// changes need it, followed by another GetMesh. Most expected positions come from Polar, computed
// apart from the code under test.
constexpr float Frame = 1.f / 60.f;

// A picture whose region is the middle of a 256 x 128 texture: UVs 0.25..0.75 both ways.
std::shared_ptr<eng::Picture> MiddlePicture()
{
	auto texture = std::make_shared<eng::Texture>();
	texture->width = 256;
	texture->height = 128;
	auto picture = std::make_shared<eng::Picture>();
	picture->texture = texture;
	// Pixels divided by the texture size give the region: 64 / 256 = 0.25 to (64 + 128) / 256 =
	// 0.75 across, and 32 / 128 = 0.25 to 96 / 128 = 0.75 up.
	picture->rect = {64, 32, 128, 64};
	return picture;
}

// A circle graphic at the world origin with no canvas: screen points are local units.
struct CircleRig {
	eng::World world;
	eng::RectTransform *rect = nullptr;
	wl::CircleImage *circle = nullptr;
	// The default size is deliberately not square: the radius comes from the width, so the circle
	// of radius 100 reaches past the rectangle's top and bottom at 50 units from the centre.
	explicit CircleRig(bool fill, float fillPercent = 1.f, float thickness = 20.f, glm::vec2 size = {200.f, 100.f})
	{
		eng::SceneObject &o = world.CreateObject("Circle");
		rect = o.AddComponent<eng::RectTransform>();
		rect->sizeDelta = size;
		circle = o.AddComponent<wl::CircleImage>();
		circle->fill = fill;
		circle->fillPercent = fillPercent;
		circle->thickness = thickness;
		circle->SetSprite(MiddlePicture());
	}
	// GetMesh also refills the inner and outer rim lists, so tests call this even when they ignore
	// the returned mesh. The reference belongs to the circle and is of use only while the rig
	// lives.
	const eng::Mesh &Build() { return *circle->GetMesh(); }
	bool Hits(glm::vec2 local) { return circle->IsRaycastLocationValid(local, nullptr); }
};

// Angles run counter-clockwise from the positive x axis, the order in which the rim vertices are
// laid down: Polar(100, 90) is (0, 100).
glm::vec3 Polar(float radius, float degrees)
{
	const float a = degrees * std::numbers::pi_v<float> / 180.f;
	return {radius * std::cos(a), radius * std::sin(a), 0.f};
}

void ExpectNear(const glm::vec3 &actual, const glm::vec3 &expected)
{
	EXPECT_NEAR(actual.x, expected.x, 1e-3f);
	EXPECT_NEAR(actual.y, expected.y, 1e-3f);
	EXPECT_EQ(actual.z, 0.f);
}

// The index list is flat, three entries to a triangle, so triangle 8 occupies entries 24 to 26.
// The caller must pass an index below Triangles().size() / 3.
std::vector<uint32_t> Triangle(const eng::Mesh &m, size_t index)
{
	const std::vector<uint32_t> &t = m.Triangles();
	return {t[3 * index], t[3 * index + 1], t[3 * index + 2]};
}

// The name becomes the suffix of the generated test, so it must be unique in the list and hold
// only characters googletest accepts in test names.
struct CountCase {
	const char *name;
	bool fill;
	float fillPercent;
	int32_t segements;
	size_t vertices;
	size_t triangles;
};

class CircleImageCounts : public ::testing::TestWithParam<CountCase> {};

TEST_P(CircleImageCounts, VerticesAndTriangles)
{
	const CountCase c = GetParam();
	CircleRig rig(c.fill, c.fillPercent);
	rig.circle->segements = c.segements;
	const eng::Mesh &m = rig.Build();
	EXPECT_EQ(m.vertices.size(), c.vertices);
	EXPECT_EQ(m.Triangles().size() / 3, c.triangles);
	// A disc's centre vertex is in the mesh but not in the outer rim, hence one less; a ring's
	// vertices split evenly between the two rims. DiscEmpty therefore has one vertex and an empty
	// rim.
	EXPECT_EQ(rig.circle->OuterVertices().size(), c.fill ? c.vertices - 1 : c.vertices / 2);
	EXPECT_EQ(rig.circle->InnerVertices().size(), c.fill ? 0u : c.vertices / 2);
}

// Rim positions are segements x fillPercent, truncated, and n positions span n - 1 segments. Past
// full, 30 x 1.5 gives 45 positions: 90 ring vertices and 44 x 2 = 88 triangles, or 46 disc
// vertices and 44 triangles. At exactly 1 the closing triangles are added, two for a ring and one
// for a disc.
INSTANTIATE_TEST_SUITE_P(Fills, CircleImageCounts,
	::testing::Values(
		// a full ring: 2 x 30 vertices, 29 segments of two triangles plus the two closing ones
		CountCase{"RingFull", false, 1.f, 30, 60, 60},
		// half: 15 rim positions, 14 segments, no closing triangles
		CountCase{"RingHalf", false, 0.5f, 30, 30, 28},
		// just under 1 truncates to 29 positions and leaves the gap open
		CountCase{"RingAlmostFull", false, 0.999f, 30, 58, 56},
		// past the full circle: overlapping segments, still no closing triangles
		CountCase{"RingOverFull", false, 1.5f, 30, 90, 88}, CountCase{"DiscFull", true, 1.f, 30, 31, 30},
		CountCase{"DiscHalf", true, 0.5f, 30, 16, 14}, CountCase{"DiscOverFull", true, 1.5f, 30, 46, 44},
		CountCase{"RingEmpty", false, 0.f, 30, 0, 0}, CountCase{"DiscEmpty", true, 0.f, 30, 1, 0},
		CountCase{"RingSixFull", false, 1.f, 6, 12, 12}),
	[](const auto &info) { return std::string(info.param.name); });

TEST(CircleImage, RingVerticesAlternateInnerAndOuterFromAngleZero)
{
	CircleRig rig(false, 1.f, 30.f); // outer radius 200 x 0.5 = 100, inner 70
	rig.circle->segements = 6;
	const eng::Mesh &m = rig.Build();
	ASSERT_EQ(m.vertices.size(), 12u);
	for(int k = 0; k < 6; ++k)
	{
		ExpectNear(m.vertices[2 * k], Polar(70.f, 60.f * k));
		ExpectNear(m.vertices[2 * k + 1], Polar(100.f, 60.f * k));
		EXPECT_EQ(rig.circle->InnerVertices()[k], m.vertices[2 * k]);
		EXPECT_EQ(rig.circle->OuterVertices()[k], m.vertices[2 * k + 1]);
	}
	// Position k has its inner vertex at 2k and its outer one at 2k + 1. Segment k uses {2k + 1,
	// 2k, 2k + 3} and {2k, 2k + 2, 2k + 3}, so segment 4 starts at triangle 8 with {9, 8, 11}.
	EXPECT_EQ(Triangle(m, 0), (std::vector<uint32_t>{1, 0, 3}));
	EXPECT_EQ(Triangle(m, 1), (std::vector<uint32_t>{0, 2, 3}));
	EXPECT_EQ(Triangle(m, 8), (std::vector<uint32_t>{9, 8, 11}));
	// The closing pair joins position 5 back to position 0 by reusing vertices 0 and 1, so no
	// duplicate vertices are added at angle zero.
	EXPECT_EQ(Triangle(m, 10), (std::vector<uint32_t>{11, 10, 1}));
	EXPECT_EQ(Triangle(m, 11), (std::vector<uint32_t>{10, 0, 1}));
}

TEST(CircleImage, DiscFansFromTheCentreAndClosesOnlyWhenFull)
{
	CircleRig full(true, 1.f);
	full.circle->segements = 6;
	const eng::Mesh &m = full.Build();
	ASSERT_EQ(m.vertices.size(), 7u);
	ExpectNear(m.vertices[0], {0.f, 0.f, 0.f});
	for(int k = 0; k < 6; ++k)
		ExpectNear(m.vertices[k + 1], Polar(100.f, 60.f * k));
	EXPECT_EQ(Triangle(m, 0), (std::vector<uint32_t>{1, 0, 2}));
	EXPECT_EQ(Triangle(m, 4), (std::vector<uint32_t>{5, 0, 6}));
	// The last triangle wraps to rim vertex 1, not 0, because index 0 is the centre.
	EXPECT_EQ(Triangle(m, 5), (std::vector<uint32_t>{6, 0, 1}));
}

TEST(CircleImage, AHalfFillDrawsOneSegmentLessThanHalfTheCircle)
{
	CircleRig rig(false, 0.5f);
	const eng::Mesh &m = rig.Build();
	// 15 rim positions, the last at 14 x 12 = 168 degrees
	ASSERT_EQ(rig.circle->OuterVertices().size(), 15u);
	ExpectNear(rig.circle->OuterVertices().back(), Polar(100.f, 168.f));
	ExpectNear(m.vertices.back(), Polar(100.f, 168.f));
}

TEST(CircleImage, TheOuterRadiusIsTheWidthTimesThePivotsX)
{
	CircleRig rig(false, 1.f, 10.f);
	// 200 x 0.25 gives an outer radius of 50, and taking off the thickness of 10 leaves 40 for the
	// inner one.
	rig.rect->pivot = {0.25f, 0.5f};
	rig.Build();
	ExpectNear(rig.circle->OuterVertices()[0], {50.f, 0.f, 0.f});
	ExpectNear(rig.circle->InnerVertices()[0], {40.f, 0.f, 0.f});
}

TEST(CircleImage, UVsSpanThePicturesRegionCentredOnThePivot)
{
	CircleRig rig(true, 1.f); // 200 x 100; region 0.25..0.75 on both axes
	rig.circle->segements = 4;
	const eng::Mesh &m = rig.Build();
	ASSERT_EQ(m.uv.size(), 5u);
	auto near = [](glm::vec2 a, glm::vec2 b) { return glm::length(a - b) < 1e-5f; };
	EXPECT_TRUE(near(m.uv[0], {0.5f, 0.5f}));
	EXPECT_TRUE(near(m.uv[1], {0.75f, 0.5f})); // (100, 0): the right edge of the region
	// The v scale uses the height while the radius uses the width, so on this 200 x 100 rectangle
	// v runs beyond the region's top of 0.75, to 0.5 + 100 x 0.005 = 1.
	EXPECT_TRUE(near(m.uv[2], {0.5f, 1.f}));   // (0, 100): 0.5 / 100 per unit up
	EXPECT_TRUE(near(m.uv[3], {0.25f, 0.5f}));
}

TEST(CircleImage, WithoutAPictureEveryUVIsZero)
{
	CircleRig rig(false, 1.f);
	rig.circle->SetSprite(nullptr);
	const eng::Mesh &m = rig.Build();
	// Guards the loop below, which would pass on an empty list without checking a thing.
	ASSERT_FALSE(m.uv.empty());
	for(const glm::vec2 &uv : m.uv)
		EXPECT_EQ(uv, glm::vec2(0.f));
}

TEST(CircleImage, VerticesCarryTheColourAtEightBitsAChannel)
{
	CircleRig rig(true, 1.f);
	rig.circle->color = {0.5f, 1.f, 0.1f, 0.3f};
	const eng::Mesh &m = rig.Build();
	ASSERT_FALSE(m.colors.empty());
	// Channels are rounded to the nearest 255th, not truncated: 0.5 x 255 = 127.5 becomes 128,
	// 25.5 becomes 26 and 76.5 becomes 77.
	const eng::Color expected{128.f / 255.f, 1.f, 26.f / 255.f, 77.f / 255.f};
	for(const eng::Color &c : m.colors)
	{
		EXPECT_FLOAT_EQ(c.r, expected.r);
		EXPECT_FLOAT_EQ(c.g, expected.g);
		EXPECT_FLOAT_EQ(c.b, expected.b);
		EXPECT_FLOAT_EQ(c.a, expected.a);
	}
}

TEST(CircleImage, ThicknessAboveHalfTheWidthIsPulledBackOnTheNextFrameWithoutARebuild)
{
	CircleRig rig(false, 1.f, 150.f);
	rig.Build();
	ASSERT_FALSE(rig.circle->NeedsRebuild());
	// Building leaves the field as it was; the clamp to between 0 and half the width happens in
	// the world's step.
	EXPECT_EQ(rig.circle->thickness, 150.f);
	rig.world.Step(Frame);
	EXPECT_EQ(rig.circle->thickness, 100.f);
	EXPECT_FALSE(rig.circle->NeedsRebuild());
	rig.circle->thickness = -5.f;
	rig.world.Step(Frame);
	EXPECT_EQ(rig.circle->thickness, 0.f);
	rig.circle->thickness = 60.f;
	rig.world.Step(Frame);
	EXPECT_EQ(rig.circle->thickness, 60.f);
}

TEST(CircleImage, ChangingAFieldRebuildsOnlyAfterUpdateInfo)
{
	CircleRig rig(false, 1.f, 20.f);
	rig.Build();
	rig.circle->thickness = 50.f;
	EXPECT_FALSE(rig.circle->NeedsRebuild());
	// The rims still describe the last build, 100 - 20 = 80, so drawing and touches keep to the
	// old shape until UpdateInfo and a new build.
	EXPECT_NEAR(rig.circle->InnerVertices()[0].x, 80.f, 1e-4f);
	rig.circle->UpdateInfo();
	EXPECT_TRUE(rig.circle->NeedsRebuild());
	rig.Build();
	EXPECT_NEAR(rig.circle->InnerVertices()[0].x, 50.f, 1e-4f);
}

TEST(CircleImage, TheRimListsAreRefilledInTheirOwnStorage)
{
	CircleRig rig(false, 1.f);
	rig.Build();
	const glm::vec3 *inner = rig.circle->InnerVertices().data();
	const glm::vec3 *outer = rig.circle->OuterVertices().data();
	// The second build needs 15 positions where the first had 30, so the lists can shrink within
	// the capacity they already hold. A larger fill could force them to reallocate and move.
	rig.circle->fillPercent = 0.5f;
	rig.circle->UpdateInfo();
	rig.Build();
	EXPECT_EQ(rig.circle->OuterVertices().size(), 15u);
	EXPECT_EQ(rig.circle->InnerVertices().data(), inner);
	EXPECT_EQ(rig.circle->OuterVertices().data(), outer);
}

TEST(CircleImage, ARingCatchesTouchesOnItsBandAndLetsTheHolePass)
{
	CircleRig rig(false, 1.f, 20.f); // band from radius 80 to 100
	EXPECT_FALSE(rig.Hits({90.f, 0.f})) << "before the first build the rims are empty";
	rig.Build();
	EXPECT_TRUE(rig.Hits({90.f, 0.f}));
	EXPECT_TRUE(rig.Hits({-90.f, 1.f}));
	// This point is about 89 units up, above the rectangle's top at 50: the touch test goes by the
	// rims and not by the rectangle.
	EXPECT_TRUE(rig.Hits(glm::vec2(Polar(90.f, 100.f))));
	EXPECT_FALSE(rig.Hits({0.f, 0.f}));
	EXPECT_FALSE(rig.Hits({70.f, 0.f}));
	EXPECT_FALSE(rig.Hits({0.f, -40.f}));
	// The distance from the centre is about 108.7, past the radius of 100, though x and y are
	// within 100 and 50.
	EXPECT_FALSE(rig.Hits({99.f, 45.f})) << "inside the rectangle, outside the circle";
}

TEST(CircleImage, TheRimsAreSharpEdges)
{
	CircleRig rig(false, 1.f, 20.f); // band from radius 80 to 100
	// The rims are polygons whose chords sag inward: at radius 100 by about 0.55 mid-segment with
	// 30 segments, but by only 0.004 with 360, far less than the 0.4 tested on either side.
	rig.circle->segements = 360;     // close to a true circle at these points
	rig.Build();
	for(float degrees : {2.f, 45.5f, 178.f, 250.5f})
	{
		EXPECT_TRUE(rig.Hits(glm::vec2(Polar(99.6f, degrees)))) << degrees;
		EXPECT_FALSE(rig.Hits(glm::vec2(Polar(100.4f, degrees)))) << degrees;
		EXPECT_TRUE(rig.Hits(glm::vec2(Polar(80.4f, degrees)))) << degrees;
		EXPECT_FALSE(rig.Hits(glm::vec2(Polar(79.6f, degrees)))) << degrees;
	}
}

TEST(CircleImage, ADiscCatchesTouchesInsideItsRim)
{
	CircleRig rig(true, 1.f);
	rig.Build();
	EXPECT_TRUE(rig.Hits({0.f, 0.f}));
	EXPECT_TRUE(rig.Hits({-60.f, 30.f}));
	EXPECT_FALSE(rig.Hits({99.f, 45.f}));
}

TEST(CircleImage, APartialRingsTouchAreaClosesAlongTheChord)
{
	CircleRig rig(false, 0.5f, 20.f); // rims from 0 to 168 degrees, radii 80 and 100
	rig.Build();
	// The chords from the last rim vertex back to the first cross x = 0 at these heights.
	auto chordAtZero = [](float radius) {
		// The chord starts at (radius, 0) and rises evenly to the last vertex, so its height at x
		// = 0 is last.y times the share of the way covered. That gives about 8.4 for the inner rim
		// and 10.5 for the outer.
		const glm::vec3 last = Polar(radius, 168.f);
		return last.y * (radius / (radius - last.x));
	};
	const float inner = chordAtZero(80.f);
	const float outer = chordAtZero(100.f);
	ASSERT_LT(inner + 1.f, outer);
	// Between the two chords, in the middle of the hole, nothing is drawn but the touch is caught.
	EXPECT_TRUE(rig.Hits({0.f, (inner + outer) * 0.5f}));
	// Above both chords is the hole; below both is outside the shape.
	EXPECT_FALSE(rig.Hits({0.f, outer + 5.f}));
	EXPECT_FALSE(rig.Hits({0.f, inner - 5.f}));
	// The band of the drawn arc catches; the undrawn lower half of the band does not.
	EXPECT_TRUE(rig.Hits(glm::vec2(Polar(90.f, 90.f))));
	EXPECT_FALSE(rig.Hits(glm::vec2(Polar(90.f, 270.f))));
}

TEST(CircleImage, AnUntexturedRingDrawsAndCatchesTouchesOverItsWholeRectangle)
{
	eng::World world;
	world.SetScreenSize({1080, 1920});
	eng::SceneObject &canvasObject = world.CreateObject("Canvas");
	canvasObject.AddComponent<eng::Canvas>();
	eng::SceneObject &o = world.CreateObject("Ring", &canvasObject);
	// A square of side 200 holds the whole circle of radius 100, so only the corners lie outside
	// it: the offset (95, 95) is about 134 from the centre.
	o.AddComponent<eng::RectTransform>()->sizeDelta = {200.f, 200.f};
	auto *ring = o.AddComponent<wl::CircleImage>();
	ring->fill = false;
	ring->thickness = 20.f;
	world.Step(Frame);
	// Fills the rims first, so the hits below come from the absent picture and not from a ring
	// that was never built.
	ring->GetMesh();
	const glm::vec2 centre(540.f, 960.f);
	EXPECT_TRUE(ring->IsRaycastLocationValid(centre, nullptr));
	EXPECT_EQ(world.System<eng::UISystem>().RaycastAll(centre).size(), 1u) << "the hole catches";
	EXPECT_EQ(world.System<eng::UISystem>().RaycastAll(centre + glm::vec2(95.f, 95.f)).size(), 1u)
		<< "so do the rectangle's corners";

	// Only the picture changes from here on; the same centre and corner points that were caught
	// now pass, and the band still catches.
	ring->SetSprite(MiddlePicture());
	ring->GetMesh();
	EXPECT_TRUE(world.System<eng::UISystem>().RaycastAll(centre).empty()) << "with a picture the hole passes";
	EXPECT_EQ(world.System<eng::UISystem>().RaycastAll(centre + glm::vec2(90.f, 0.f)).size(), 1u);
	EXPECT_TRUE(world.System<eng::UISystem>().RaycastAll(centre + glm::vec2(95.f, 95.f)).empty());
}

} // namespace
