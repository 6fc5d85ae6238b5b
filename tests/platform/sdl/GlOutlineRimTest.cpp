// The outline rim's band: solid in the outline's colour close to the
// silhouette, along an edge and round a corner, fading at its width.
#include "GlTestSupport.h"

#include "engine/render/Outline.h"

#include <tuple>

namespace {

using gltest::Near;
using gltest::Rgba;

const Rgba Black{0, 0, 0, 255};
const Rgba Magenta{255, 0, 255, 255};

struct RimProbe {
	const char *name;
	glm::ivec2 offset; // from the silhouette's top right corner pixel (149, 149)
	Rgba expected;
	int tolerance;
};

struct RimRun {
	bool warmUp; // the device draws its warm-up first, as the window does after loading a scene
};

class OutlineRimTest : public gltest::GlTest, public ::testing::WithParamInterface<std::tuple<RimRun, RimProbe>> {
protected:
	const RimProbe &Probe() const { return std::get<1>(GetParam()); }
};

TEST_P(OutlineRimTest, BandIsSolidWithinItsWidthAndEmptyBeyond)
{
	if(std::get<0>(GetParam()).warmUp)
	{
		device->WarmUp(size);
		device->ReadScreen(pixels, readSize);
		// What it drew is gone: the corner it drew in and the middle are black.
		EXPECT_PRED3(Near, Pixel(0, 0), Black, 0);
		EXPECT_PRED3(Near, Pixel(1, 1), Black, 0);
		EXPECT_PRED3(Near, Pixel(100, 100), Black, 0);
	}
	OrthoCamera("Camera");
	eng::SceneObject &tile = world->CreateObject("Tile");
	Sprite("Bg", SolidPicture(1, 1, {1, 1, 1, 1}), {0, 0, 0}, &tile); // pixels 50 .. 149 both ways
	auto *outline = tile.AddComponent<eng::Outline>();
	outline->SetMode(eng::OutlineMode::OutlineAll);
	outline->SetOutlineColor({1, 0, 1, 1});
	outline->SetOutlineWidth(8.f);
	Render();
	const glm::ivec2 at = glm::ivec2(149) + Probe().offset;
	EXPECT_PRED3(Near, Pixel(at.x, at.y), Probe().expected, Probe().tolerance);
}

INSTANTIATE_TEST_SUITE_P(Probes, OutlineRimTest,
	::testing::Combine(::testing::Values(RimRun{false}, RimRun{true}),
		::testing::Values(RimProbe{"EdgeOne", {1, -50}, Magenta, 2}, RimProbe{"EdgeThree", {3, -50}, Magenta, 2},
			RimProbe{"EdgeFive", {5, -50}, Magenta, 2}, RimProbe{"EdgeSix", {6, -50}, Magenta, 2},
			RimProbe{"TopThree", {-50, 3}, Magenta, 2}, RimProbe{"TopSix", {-50, 6}, Magenta, 2},
			RimProbe{"CornerTwo", {2, 2}, Magenta, 2}, RimProbe{"CornerFour", {4, 4}, Magenta, 2},
			RimProbe{"EdgeBeyond", {11, -50}, Black, 0}, RimProbe{"CornerBeyond", {8, 8}, Black, 0})),
	[](const auto &info) {
		return std::string(std::get<0>(info.param).warmUp ? "AfterWarmUp" : "Cold") + std::get<1>(info.param).name;
	});

} // namespace
