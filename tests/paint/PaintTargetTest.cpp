// Splat targets on the recording device: which objects can be painted, how
// splats are stamped, batched and ping-ponged, when the world positions are
// rendered, and how picks read the paint.
#include "PaintRig.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/render/Camera.h"
#include "paint/SplatAtlas.h"

#include <glm/gtc/matrix_transform.hpp>

#include <set>

namespace {

using painttest::Atlas;
using painttest::PaintRig;
using painttest::SteadyBrush;

// Follows a splat from PaintObject, which stamps it into a target's m_Splats queue, through the
// next frame's composite blit into one of two alternating paint textures, to the picks and the
// tally that read the paint back. A target becomes valid in its first frame, so most tests step
// one frame before they paint. They then judge the result by the queue, the blit material's values
// and the device's record of blits, command lists and reads.
class PaintTargetTest : public PaintRig {};

// --- validity -------------------------------------------------------------------------

struct ValidityCase {
	// Becomes part of the generated test's name, so it must be unique and made of letters and
	// digits.
	const char *name;
	std::vector<std::string> shaders;
	bool valid;
};

// PaintRig already derives from testing::Test, so the parameter comes through WithParamInterface;
// TestWithParam would bring in a second Test base.
class ValidityTest : public PaintRig, public ::testing::WithParamInterface<ValidityCase> {};

TEST_P(ValidityTest, EveryMaterialMustUseAPaintShader)
{
	wl::PaintTarget &t = Target("Quad", glm::vec3(0.f), GetParam().shaders);
	wl::Brush brush = SteadyBrush();
	Frames(1);
	EXPECT_EQ(t.validTarget, GetParam().valid);
	wl::PaintTarget::PaintObject(&t, glm::vec3(0.f), glm::vec3(0, 0, -1), brush);
	// An invalid target refuses the splat when it is offered, so nothing is left over for the next
	// frame to composite.
	EXPECT_EQ(t.m_Splats.size(), GetParam().valid ? 1u : 0u);
	Frames(1);
	EXPECT_EQ(CompositeBlits().size(), GetParam().valid ? 1u : 0u);
}

// One material without "Paint" in its shader's name spoils the target wherever it stands in the
// list, and the match is case-sensitive. An empty list passes, since no material in it fails.
INSTANTIATE_TEST_SUITE_P(Materials, ValidityTest,
	::testing::Values(ValidityCase{"OnePaintShader", {"Wishlink/PaintLit"}, true},
		ValidityCase{"TwoPaintShaders", {"Wishlink/PaintLit", "Other/PaintFlat"}, true},
		ValidityCase{"SecondLacksPaint", {"Wishlink/PaintLit", "Wishlink/Lit"}, false},
		ValidityCase{"FirstLacksPaint", {"Wishlink/Lit", "Wishlink/PaintLit"}, false},
		ValidityCase{"LowerCasePaint", {"Wishlink/paintLit"}, false}, ValidityCase{"NoMaterial", {}, true}),
	[](const auto &info) { return std::string(info.param.name); });

TEST_F(PaintTargetTest, AnObjectWithoutARendererStaysInvalid)
{
	eng::SceneObject &o = world.CreateObject("Bare");
	auto *t = o.AddComponent<wl::PaintTarget>();
	Frames(1);
	EXPECT_FALSE(t->validTarget);
}

TEST_F(PaintTargetTest, MeshColliderIsNotedOnlyWhenPresent)
{
	wl::PaintTarget &with = Target("With", glm::vec3(0.f), {"Wishlink/PaintLit"}, true);
	wl::PaintTarget &without = Target("Without", glm::vec3(5, 0, 0), {"Wishlink/PaintLit"}, false);
	Frames(1);
	EXPECT_TRUE(with.bHasMeshCollider);
	EXPECT_FALSE(without.bHasMeshCollider);
	// Painting works without the mesh collider; picking is what needs it.
	EXPECT_TRUE(without.validTarget);
}

// --- brushes --------------------------------------------------------------------------

TEST_F(PaintTargetTest, MaskHasOneComponentPerChannelAndNoneOtherwise)
{
	// Channel 4, the demo's eraser, and -1, a pick's answer for no paint, both give the empty
	// mask.
	const std::pair<int, glm::vec4> cases[] = {{0, {1, 0, 0, 0}}, {1, {0, 1, 0, 0}}, {2, {0, 0, 1, 0}},
		{3, {0, 0, 0, 1}}, {4, {0, 0, 0, 0}}, {-1, {0, 0, 0, 0}}};
	for(const auto &[channel, mask] : cases)
	{
		wl::Brush b;
		b.splatChannel = channel;
		EXPECT_EQ(b.getMask(), mask) << "channel " << channel;
	}
}

TEST_F(PaintTargetTest, TileIsTheCellsScaleAndOffsetAndAnIndexPastTheEndResets)
{
	struct Case {
		int x, y, index;
		glm::vec4 tile;
		// getTile writes a reset index back into the brush, so the call changes the brush as well
		// as returning a tile.
		int indexAfter;
	};
	// With 4 x 2 cells, index 6 is column 6 % 4 = 2 and row 6 / 4 = 1: scale (1/4, 1/2), offset
	// (2/4, 1/2). In a 2 x 2 atlas index 5 goes back to cell 0 and does not wrap to 5 % 4 = 1.
	const Case cases[] = {{2, 2, 0, {0.5f, 0.5f, 0.f, 0.f}, 0}, {2, 2, 1, {0.5f, 0.5f, 0.5f, 0.f}, 1},
		{2, 2, 3, {0.5f, 0.5f, 0.5f, 0.5f}, 3}, {2, 2, 5, {0.5f, 0.5f, 0.f, 0.f}, 0},
		{2, 2, 4, {0.5f, 0.5f, 0.f, 0.f}, 0}, {4, 2, 6, {0.25f, 0.5f, 0.5f, 0.5f}, 6},
		{1, 1, 0, {1.f, 1.f, 0.f, 0.f}, 0}};
	for(const Case &c : cases)
	{
		wl::Brush b;
		b.splatsX = c.x;
		b.splatsY = c.y;
		b.splatIndex = c.index;
		EXPECT_EQ(b.getTile(world.GetRandom()), c.tile) << c.x << "x" << c.y << " index " << c.index;
		EXPECT_EQ(b.splatIndex, c.indexAfter);
	}
}

TEST_F(PaintTargetTest, IndexMinusOneDrawsACellForEverySplatAndKeepsMinusOne)
{
	wl::Brush b;
	b.splatsX = 2;
	b.splatsY = 2;
	b.splatIndex = -1;
	std::set<std::pair<float, float>> seen;
	for(int i = 0; i < 64; ++i)
	{
		const glm::vec4 tile = b.getTile(world.GetRandom());
		EXPECT_EQ(glm::vec2(tile.x, tile.y), glm::vec2(0.5f));
		EXPECT_TRUE((tile.z == 0.f || tile.z == 0.5f) && (tile.w == 0.f || tile.w == 0.5f));
		seen.insert({tile.z, tile.w});
	}
	EXPECT_EQ(seen.size(), 4u);
	// Storing the drawn cell in the brush would pin it to that cell for the splats that follow.
	EXPECT_EQ(b.splatIndex, -1);
}

TEST_F(PaintTargetTest, CopyBrushCopiesEveryField)
{
	// Values of the same type all differ, so two fields swapped in the copy would show as well as
	// one left out.
	wl::Brush a;
	a.splatTexture = Atlas("atlas:a");
	a.splatsX = 3;
	a.splatsY = 5;
	a.splatIndex = 7;
	a.splatScale = 2.5f;
	a.splatRandomScaleMin = 0.5f;
	a.splatRandomScaleMax = 1.5f;
	a.splatRotation = 30.f;
	a.splatRandomRotation = 12.f;
	a.splatChannel = 2;
	wl::Brush b;
	b.CopyBrush(a);
	EXPECT_EQ(b.splatTexture, a.splatTexture);
	EXPECT_EQ(std::tie(b.splatsX, b.splatsY, b.splatIndex, b.splatChannel),
		std::tie(a.splatsX, a.splatsY, a.splatIndex, a.splatChannel));
	EXPECT_EQ(std::tie(b.splatScale, b.splatRandomScaleMin, b.splatRandomScaleMax, b.splatRotation,
				  b.splatRandomRotation),
		std::tie(a.splatScale, a.splatRandomScaleMin, a.splatRandomScaleMax, a.splatRotation, a.splatRandomRotation));
}

// --- stamping -------------------------------------------------------------------------

glm::vec3 Apply(const glm::mat4 &m, const glm::vec3 &p)
{
	// w = 1 makes the matrix's translation count: p is a point, not a direction.
	return glm::vec3(m * glm::vec4(p, 1.f));
}

void ExpectNear(const glm::vec3 &a, const glm::vec3 &b)
{
	EXPECT_NEAR(a.x, b.x, 1e-4f);
	EXPECT_NEAR(a.y, b.y, 1e-4f);
	EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST_F(PaintTargetTest, SplatFrameSitsAtThePointWithItsYAlongTheNormalAndItsScale)
{
	wl::PaintTarget &t = Target("Quad");
	Frames(1);
	wl::Brush brush = SteadyBrush(1);
	brush.splatScale = 0.5f;
	const glm::vec3 point(0.3f, -0.2f, 0.f), normal(0, 0, -1);
	wl::PaintTarget::PaintObject(&t, point, normal, brush);
	ASSERT_EQ(t.m_Splats.size(), 1u);
	const wl::Paint &p = t.m_Splats[0];
	// paintMatrix takes world space into the splat's frame, so the painted point lands on the
	// origin. Lengths are divided by the scale: 0.1 along the normal becomes 0.1 / 0.5 = 0.2 on
	// the frame's y.
	ExpectNear(Apply(p.paintMatrix, point), glm::vec3(0.f));
	ExpectNear(Apply(p.paintMatrix, point + normal * 0.1f), glm::vec3(0, 0.2f, 0));
	// Looking along normal × up = (1, 0, 0).
	ExpectNear(Apply(p.paintMatrix, point + glm::vec3(0.1f, 0, 0)), glm::vec3(0, 0, 0.2f));
	EXPECT_EQ(p.channelMask, glm::vec4(0, 1, 0, 0));
	EXPECT_EQ(p.scaleBias, glm::vec4(1, 1, 0, 0));
	// The splat points at the caller's brush and does not hold a copy, so a brush must outlive its
	// queued splats.
	EXPECT_EQ(p.brush, &brush);
	// The first accepted splat makes this helper object in the world.
	ASSERT_NE(wl::PaintTarget::splatObject(world).Get(), nullptr);
	EXPECT_EQ(wl::PaintTarget::splatObject(world)->Name(), "splatObject");
}

TEST_F(PaintTargetTest, ANormalAlongUpGivesNoTurnBeforeTheTurnsAboutTheNormal)
{
	wl::PaintTarget &t = Target("Quad");
	Frames(1);
	wl::Brush brush = SteadyBrush();
	brush.splatScale = 1.f;
	// normal x up is zero here, which leaves no direction to look along, so the frame has to fall
	// back on the world's axes.
	const glm::vec3 point(1, 2, 3), up(0, 1, 0);
	wl::PaintTarget::PaintObject(&t, point, up, brush);
	brush.splatRotation = 90.f;
	// The matrix is worked out when the splat is queued: changing the brush in between turns this
	// splat and leaves the first as it was.
	wl::PaintTarget::PaintObject(&t, point, up, brush);
	ASSERT_EQ(t.m_Splats.size(), 2u);
	// Unturned: world axes are the frame's axes.
	ExpectNear(Apply(t.m_Splats[0].paintMatrix, point + glm::vec3(0.25f, 0.1f, -0.3f)), glm::vec3(0.25f, 0.1f, -0.3f));
	// A quarter turn about up takes world +x to the frame's +z (left-handed turns).
	const glm::vec3 turned = Apply(t.m_Splats[1].paintMatrix, point + glm::vec3(0.25f, 0, 0));
	EXPECT_NEAR(glm::length(turned), 0.25f, 1e-4f);
	EXPECT_NEAR(std::abs(turned.z), 0.25f, 1e-4f);
	EXPECT_NEAR(turned.y, 0.f, 1e-4f);
}

TEST_F(PaintTargetTest, RandomScaleAndTurnStayInsideTheirRanges)
{
	wl::PaintTarget &t = Target("Quad");
	Frames(1);
	wl::Brush brush = SteadyBrush();
	brush.splatScale = 2.f;
	brush.splatRandomScaleMin = 0.5f;
	brush.splatRandomScaleMax = 1.f;
	brush.splatRandomRotation = 20.f;
	const glm::vec3 up(0, 1, 0);
	float smallest = 10.f, largest = 0.f, widest = 0.f;
	for(int i = 0; i < 200; ++i)
	{
		wl::PaintTarget::PaintObject(&t, glm::vec3(0.f), up, brush);
		// With the normal along up the frame turns about y alone. World +x then comes out with
		// length 1 / scale, and its angle in the x-z plane is the random turn.
		const glm::vec3 local = Apply(t.m_Splats.back().paintMatrix, glm::vec3(1, 0, 0));
		const float size = 1.f / glm::length(local); // the frame's scale
		smallest = std::min(smallest, size);
		largest = std::max(largest, size);
		widest = std::max(widest, std::abs(glm::degrees(std::atan2(local.z, local.x))));
	}
	// The scale runs from 2 x 0.5 = 1 to 2 x 1 = 2. The looser bounds after it check that 200
	// draws come near both ends, which a constant scale would not.
	EXPECT_GE(smallest, 1.f - 1e-4f);
	EXPECT_LE(largest, 2.f + 1e-4f);
	EXPECT_LT(smallest, 1.2f);
	EXPECT_GT(largest, 1.8f);
	EXPECT_LE(widest, 20.f + 1e-3f);
	EXPECT_GT(widest, 15.f);
}

TEST_F(PaintTargetTest, AMissingOrInvalidTargetTakesNoSplat)
{
	wl::Brush brush = SteadyBrush();
	wl::PaintTarget::PaintObject(nullptr, glm::vec3(0.f), glm::vec3(0, 1, 0), brush);
	// A null target returns before the helper object is made.
	EXPECT_EQ(wl::PaintTarget::splatObject(world).Get(), nullptr);
}

// --- set-up ---------------------------------------------------------------------------

TEST_F(PaintTargetTest, SetupOnStartBuildsCameraTexturesAndWorldPositionsBeforeTheFirstSplat)
{
	// Gives the name "Nothing" to layer 29 and another name to 31, the layer the camera draws in a
	// world left as it is. A mask of 1 << 29 then shows that the layer is found by its name.
	world.DefineLayer(31, "Spare");
	world.DefineLayer(29, "Nothing");
	// Two materials on the quad give two draws in the command list below, with submesh 0 and 1.
	wl::PaintTarget &t = Target("Quad", glm::vec3(0.f), {"Wishlink/PaintLit", "Wishlink/PaintLit"}, true, 64);
	t.SetupOnStart = true;
	Frames(1);
	ASSERT_TRUE(t.setupComplete);
	eng::SceneObject *camObject = world.Find("PaintCamera");
	ASSERT_NE(camObject, nullptr);
	eng::Camera *cam = camObject->GetComponent<eng::Camera>();
	ASSERT_NE(cam, nullptr);
	EXPECT_EQ(t.renderCamera.Get(), cam);
	// Disabled, so it does not render with the frame; the target runs it when it has commands to
	// carry out.
	EXPECT_FALSE(cam->Enabled());
	EXPECT_TRUE(cam->orthographic);
	EXPECT_EQ(cam->orthographicSize, 1.f);
	EXPECT_EQ(cam->aspect, 1.f);
	EXPECT_EQ(cam->nearClip, 0.f);
	EXPECT_EQ(cam->farClip, 1.f);
	EXPECT_EQ(cam->clearMode, eng::CameraClear::SolidColor);
	EXPECT_EQ(cam->backgroundColor, eng::Color(0, 0, 0, 0));
	EXPECT_EQ(cam->cullingMask, 1 << 29);
	// The list is taken off again after its run, or the next render of this shared camera would
	// repeat it.
	EXPECT_TRUE(cam->CommandLists().empty());

	for(const auto &rt : {t.splatTex, t.splatTexAlt})
	{
		ASSERT_TRUE(rt);
		EXPECT_EQ(std::tie(rt->width, rt->height, rt->format, rt->depth),
			std::make_tuple(64, 64, eng::TextureFormat::RGBA8, false));
	}
	// World positions can be negative or above 1, which an 8-bit texture would clamp, hence the
	// float format.
	for(const auto &rt : {t.worldPosTex, t.worldPosTexTemp})
	{
		ASSERT_TRUE(rt);
		EXPECT_EQ(std::tie(rt->width, rt->height, rt->format, rt->depth),
			std::make_tuple(64, 64, eng::TextureFormat::RGBA32F, false));
	}
	EXPECT_EQ(t.paintBlitMaterial->ShaderName(), "Hidden/PaintBlit");
	EXPECT_EQ(t.worldPosMaterial->ShaderName(), "Hidden/PaintPos");
	// Each material gets the same textures, so the paint shows in whichever of them draws the
	// surface.
	for(const auto &m : t.paintRenderer->Materials())
	{
		EXPECT_EQ(m->GetTexture("_SplatTex"), t.splatTex);
		EXPECT_EQ(m->GetTexture("_WorldPosTex"), t.worldPosTex);
		EXPECT_EQ(m->GetVector("_SplatTexSize"), glm::vec4(64, 64, 0, 0));
	}

	// The world positions: one command list with a draw per sub-mesh, run by the paint camera.
	ASSERT_EQ(device.CommandLists().size(), 1u);
	const auto &list = device.CommandLists()[0];
	ASSERT_EQ(list.size(), 4u);
	EXPECT_EQ(list[0].kind, eng::RenderCommand::Kind::SetTarget);
	EXPECT_EQ(list[0].target, t.worldPosTex->Path());
	EXPECT_EQ(list[1].kind, eng::RenderCommand::Kind::Clear);
	EXPECT_EQ(list[1].clearColor, eng::Color(0, 0, 0, 0));
	for(int i = 0; i < 2; ++i)
	{
		EXPECT_EQ(list[2 + i].kind, eng::RenderCommand::Kind::DrawRenderer);
		EXPECT_EQ(list[2 + i].shader, "Hidden/PaintPos");
		EXPECT_EQ(list[2 + i].submesh, i);
	}
	EXPECT_EQ(device.CameraRenders(), 1u);
	// Then grown twice, there and back.
	ASSERT_EQ(device.Blits().size(), 2u);
	// A blit cannot read the texture it writes, so each growing step needs the spare one. Two
	// steps bring the result back into worldPosTex, which the materials already hold.
	EXPECT_EQ(device.Blits()[0].source, t.worldPosTex->Path());
	EXPECT_EQ(device.Blits()[0].destination, t.worldPosTexTemp->Path());
	EXPECT_EQ(device.Blits()[1].source, t.worldPosTexTemp->Path());
	EXPECT_EQ(device.Blits()[1].destination, t.worldPosTex->Path());
	for(const auto &b : device.Blits())
		EXPECT_EQ(std::tie(b.shader, b.pass), std::make_tuple(std::string("Hidden/PaintBlit"), 2));
	EXPECT_EQ(t.paintBlitMaterial->GetVector("_SplatTexSize"), glm::vec4(64, 64, 0, 0));
}

TEST_F(PaintTargetTest, WithoutSetupOnStartTheFirstBatchSetsUpAndTargetsShareOneCamera)
{
	wl::PaintTarget &a = Target("A");
	wl::PaintTarget &b = Target("B", glm::vec3(5, 0, 0));
	Frames(1);
	EXPECT_FALSE(a.setupComplete);
	EXPECT_EQ(world.Find("PaintCamera"), nullptr);
	wl::Brush brush = SteadyBrush();
	wl::PaintTarget::PaintObject(&a, glm::vec3(0.f), glm::vec3(0, 0, -1), brush);
	wl::PaintTarget::PaintObject(&b, glm::vec3(5, 0, 0), glm::vec3(0, 0, -1), brush);
	Frames(1);
	EXPECT_TRUE(a.setupComplete && b.setupComplete);
	// The first target to set up makes the camera and the other one takes it over.
	EXPECT_EQ(a.renderCamera.Get(), b.renderCamera.Get());
	EXPECT_EQ(world.FindComponents<eng::Camera>(true).size(), 1u);
	// It draws only the layer "Nothing".
	EXPECT_EQ(a.renderCamera->cullingMask, static_cast<int>(1u << 31));
}

TEST_F(PaintTargetTest, DebugTextureShowsThePaintOrTheWorldPositions)
{
	wl::PaintTarget &a = Target("A");
	a.debugTexture = wl::PaintDebug::splatTex;
	a.SetupOnStart = true;
	wl::PaintTarget &b = Target("B", glm::vec3(5, 0, 0));
	b.debugTexture = wl::PaintDebug::worldPosTex;
	b.SetupOnStart = true;
	wl::PaintTarget &c = Target("C", glm::vec3(10, 0, 0));
	c.SetupOnStart = true;
	Frames(1);
	EXPECT_EQ(a.paintRenderer->Material()->GetTexture("_MainTex"), a.splatTex);
	EXPECT_EQ(b.paintRenderer->Material()->GetTexture("_MainTex"), b.worldPosTex);
	// Without a debug choice the material's main texture is left alone.
	EXPECT_EQ(c.paintRenderer->Material()->GetTexture("_MainTex"), nullptr);
}

TEST_F(PaintTargetTest, ADeviceWithoutFloatTargetsLeavesTheTargetInvalidWithOneLogLine)
{
	device.floatRenderTargets = false;
	eng::LogCapture log;
	wl::PaintTarget &t = Target("Quad");
	Frames(1);
	wl::Brush brush = SteadyBrush();
	// The lack shows up at the first batch, which makes the target invalid. The later splats are
	// refused, so set-up is not tried again and the log stays at one line.
	for(int frame = 0; frame < 3; ++frame)
	{
		wl::PaintTarget::PaintObject(&t, glm::vec3(0.f), glm::vec3(0, 0, -1), brush);
		Frames(1);
	}
	EXPECT_FALSE(t.validTarget);
	EXPECT_FALSE(t.setupComplete);
	EXPECT_EQ(log.Count("cannot render into float textures"), 1);
	EXPECT_EQ(device.BlitCount(), 0u);
	// The splat that set off the failed set-up is dropped too, and does not wait in the queue for
	// ever.
	EXPECT_TRUE(t.m_Splats.empty());
}

TEST_F(PaintTargetTest, ContentWithoutTheHiddenShadersLeavesTheTargetInvalidWithOneLogLine)
{
	eng::ContentLibrary empty(std::filesystem::temp_directory_path() / "wl-no-such-content");
	// Replaces the rig's content before the target's first frame, so that its set-up looks for the
	// shaders in a library without them.
	world.SetContent(&empty);
	eng::LogCapture log;
	wl::PaintTarget &t = Target("Quad");
	t.SetupOnStart = true;
	Frames(2);
	EXPECT_FALSE(t.validTarget);
	EXPECT_EQ(log.Count("\"Hidden/PaintBlit\""), 1);
	EXPECT_EQ(device.BlitCount(), 0u);
}

// --- batches --------------------------------------------------------------------------

TEST_F(PaintTargetTest, TwelveSplatsOfOneBrushCompositeTenThenTwo)
{
	wl::PaintTarget &t = Target("Quad");
	Frames(1);
	wl::Brush brush = SteadyBrush(0, Atlas("atlas:a"));
	for(int i = 0; i < 12; ++i)
		wl::PaintTarget::PaintObject(&t, glm::vec3(0.f), glm::vec3(0, 0, -1), brush);
	Frames(1);
	ASSERT_EQ(CompositeBlits().size(), 1u);
	// A batch holds at most ten splats, so twelve leave two for the next frame.
	EXPECT_EQ(t.paintBlitMaterial->GetFloat("_TotalSplats"), 10.f);
	EXPECT_EQ(t.m_Splats.size(), 2u);
	Frames(1);
	ASSERT_EQ(CompositeBlits().size(), 2u);
	EXPECT_EQ(t.paintBlitMaterial->GetFloat("_TotalSplats"), 2.f);
	EXPECT_TRUE(t.m_Splats.empty());
	// Unfilled slots are zero.
	const auto *masks = std::get_if<std::vector<glm::vec4>>(t.paintBlitMaterial->Find("_SplatChannelMask"));
	ASSERT_NE(masks, nullptr);
	ASSERT_EQ(masks->size(), 10u);
	EXPECT_EQ((*masks)[1], glm::vec4(1, 0, 0, 0));
	// Slot 2 held a mask in the batch of ten before. The arrays keep their ten entries, so the
	// unused ones have to be overwritten with zeros.
	EXPECT_EQ((*masks)[2], glm::vec4(0.f));
	Frames(1);
	EXPECT_EQ(CompositeBlits().size(), 2u); // nothing queued, nothing drawn
}

TEST_F(PaintTargetTest, PaintAllSplatsDrainsTheQueueInOneFrame)
{
	wl::PaintTarget &t = Target("Quad");
	t.PaintAllSplats = true;
	Frames(1);
	wl::Brush brush = SteadyBrush(0, Atlas("atlas:a"));
	for(int i = 0; i < 25; ++i)
		wl::PaintTarget::PaintObject(&t, glm::vec3(0.f), glm::vec3(0, 0, -1), brush);
	Frames(1);
	// 25 splats make batches of 10, 10 and 5. The material keeps the values of the last one, hence
	// the 5 below.
	EXPECT_EQ(CompositeBlits().size(), 3u);
	EXPECT_EQ(t.paintBlitMaterial->GetFloat("_TotalSplats"), 5.f);
	EXPECT_TRUE(t.m_Splats.empty());
}

TEST_F(PaintTargetTest, SplatsOfTwoAtlasesAlternatingBatchSeparately)
{
	wl::PaintTarget &t = Target("Quad");
	Frames(1);
	wl::Brush a = SteadyBrush(0, Atlas("atlas:a"));
	wl::Brush b = SteadyBrush(1, Atlas("atlas:b"));
	for(int i = 0; i < 4; ++i)
	{
		wl::PaintTarget::PaintObject(&t, glm::vec3(0.f), glm::vec3(0, 0, -1), a);
		wl::PaintTarget::PaintObject(&t, glm::vec3(0.f), glm::vec3(0, 0, -1), b);
	}
	Frames(1);
	ASSERT_EQ(CompositeBlits().size(), 1u);
	EXPECT_EQ(CompositeBlits()[0].source, "atlas:a");
	// The batch takes the first splat's atlas and gathers its matches from the whole queue,
	// passing over the others. Stopping at the first splat of another atlas would have given a
	// batch of one.
	EXPECT_EQ(t.paintBlitMaterial->GetFloat("_TotalSplats"), 4.f);
	ASSERT_EQ(t.m_Splats.size(), 4u);
	for(const wl::Paint &p : t.m_Splats)
		EXPECT_EQ(p.brush, &b);
	Frames(1);
	ASSERT_EQ(CompositeBlits().size(), 2u);
	EXPECT_EQ(CompositeBlits()[1].source, "atlas:b");
	const auto *masks = std::get_if<std::vector<glm::vec4>>(t.paintBlitMaterial->Find("_SplatChannelMask"));
	ASSERT_NE(masks, nullptr);
	// Slot 3 is the last of the four splats of b, in channel 1; slot 4 is unused.
	EXPECT_EQ((*masks)[3], glm::vec4(0, 1, 0, 0));
	EXPECT_EQ((*masks)[4], glm::vec4(0.f));
}

TEST_F(PaintTargetTest, BatchesPingPongBetweenTheTwoPaintTextures)
{
	wl::PaintTarget &t = Target("Quad");
	Frames(1);
	wl::Brush brush = SteadyBrush(0, Atlas("atlas:a"));
	for(int frame = 0; frame < 3; ++frame)
	{
		wl::PaintTarget::PaintObject(&t, glm::vec3(0.f), glm::vec3(0, 0, -1), brush);
		Frames(1);
		// Frame 0 reads splatTex and writes splatTexAlt, frame 1 goes the other way, and so on.
		// Each batch builds on the last result, which it cannot sample while writing to it.
		// evenFrame is true while splatTexAlt holds the newest paint.
		const auto &into = frame % 2 == 0 ? t.splatTexAlt : t.splatTex;
		const auto &from = frame % 2 == 0 ? t.splatTex : t.splatTexAlt;
		ASSERT_EQ(CompositeBlits().size(), static_cast<size_t>(frame + 1));
		EXPECT_EQ(CompositeBlits().back().destination, into->Path()) << "frame " << frame;
		EXPECT_EQ(t.paintBlitMaterial->GetTexture("_LastSplatTex"), from);
		EXPECT_EQ(t.paintBlitMaterial->GetTexture("_WorldPosTex"), t.worldPosTex);
		// The surface has to be pointed at the texture just written, or it would show the paint of
		// one batch ago.
		EXPECT_EQ(t.paintRenderer->Materials()[0]->GetTexture("_SplatTex"), into);
		EXPECT_EQ(t.evenFrame, frame % 2 == 0);
	}
}

TEST_F(PaintTargetTest, AMovedTargetRendersItsWorldPositionsAgainBeforeTheNextBatch)
{
	wl::PaintTarget &t = Target("Quad");
	Frames(1);
	wl::Brush brush = SteadyBrush(0, Atlas("atlas:a"));
	wl::PaintTarget::PaintObject(&t, glm::vec3(0.f), glm::vec3(0, 0, -1), brush);
	Frames(1);
	EXPECT_EQ(device.CommandListCount(), 1u);
	wl::PaintTarget::PaintObject(&t, glm::vec3(0.f), glm::vec3(0, 0, -1), brush);
	Frames(1);
	EXPECT_EQ(device.CommandListCount(), 1u); // still: nothing moved
	// Splat matrices work in world space, so the stored positions go stale when the target moves.
	// They are rendered again when a batch needs them, not at the move, which saves the work for a
	// target that nobody paints.
	t.Object().SetPosition(glm::vec3(0, 3, 0));
	Frames(1);
	EXPECT_EQ(device.CommandListCount(), 1u); // moved, but nothing to paint yet
	wl::PaintTarget::PaintObject(&t, glm::vec3(0, 3, 0), glm::vec3(0, 0, -1), brush);
	device.ResetRecords();
	Frames(1);
	ASSERT_EQ(device.CommandListCount(), 1u);
	ASSERT_EQ(device.Blits().size(), 3u);
	EXPECT_EQ(device.Blits()[0].pass, 2); // the world positions grow first...
	EXPECT_EQ(device.Blits()[1].pass, 2);
	EXPECT_EQ(device.Blits()[2].pass, 0); // ...then the batch
}

TEST_F(PaintTargetTest, ClearPaintClearsBothTexturesAndKeepsTheQueue)
{
	wl::PaintTarget &t = Target("Quad");
	t.ClearPaint(); // not set up: nothing
	EXPECT_EQ(device.CommandListCount(), 0u);
	t.SetupOnStart = true;
	Frames(1);
	device.ResetRecords();
	wl::Brush brush = SteadyBrush();
	wl::PaintTarget::PaintObject(&t, glm::vec3(0.f), glm::vec3(0, 0, -1), brush);
	t.ClearPaint();
	// Clearing touches the textures alone, so a splat queued before it still lands on the emptied
	// surface in the next frame.
	EXPECT_EQ(t.m_Splats.size(), 1u);
	ASSERT_EQ(device.CommandLists().size(), 1u);
	const auto &list = device.CommandLists()[0];
	ASSERT_EQ(list.size(), 4u);
	EXPECT_EQ(list[0].target, t.splatTex->Path());
	EXPECT_EQ(list[1].kind, eng::RenderCommand::Kind::Clear);
	EXPECT_EQ(list[2].target, t.splatTexAlt->Path());
	EXPECT_EQ(list[3].kind, eng::RenderCommand::Kind::Clear);
	EXPECT_EQ(list[3].clearColor, eng::Color(0, 0, 0, 0));
	EXPECT_EQ(device.CameraRenders(), 1u);
	// A clearing list left on the camera, which other targets share, would wipe this paint again
	// at its next render.
	EXPECT_TRUE(t.renderCamera->CommandLists().empty());
}

// --- picking --------------------------------------------------------------------------

struct PickCase {
	// What the paint texture holds at the picked spot: one component for each channel.
	eng::Color paint;
	int channel;
	// The material's colour for the winning channel, or black where none wins, with alpha 1 in
	// either case.
	eng::Color color;
};

class PickTest : public PaintRig, public ::testing::WithParamInterface<PickCase> {};

TEST_P(PickTest, TheLastChannelAboveOneHalfWins)
{
	wl::PaintTarget &t = Target("Quad");
	t.SetupOnStart = true;
	Frames(1);
	device.Clear(*t.splatTex, GetParam().paint);
	const eng::Ray ray{glm::vec3(0.2f, 0.3f, -5.f), glm::vec3(0, 0, 1)};
	EXPECT_EQ(wl::PaintTarget::RayChannel(world, ray), GetParam().channel);
	// The first pick left a copy of the paint behind. Marking it stale makes RayColor read for
	// itself, so both forms are tested from the texture.
	t.bPickDirty = true;
	EXPECT_EQ(wl::PaintTarget::RayColor(world, ray), GetParam().color);
}

// In (1, 0, 1, 0) channels 0 and 2 are both above one half and the later one wins, giving 2 and
// the third colour. At 0.45 throughout no channel passes, so the pick gives -1 and black.
INSTANTIATE_TEST_SUITE_P(Paints, PickTest,
	::testing::Values(PickCase{{0, 0, 0, 0}, -1, {0, 0, 0, 1}}, PickCase{{1, 0, 0, 0}, 0, {1, 0, 0, 1}},
		PickCase{{0, 0.6f, 0, 0}, 1, {0, 1, 0, 1}}, PickCase{{1, 0, 1, 0}, 2, {0, 0, 1, 1}},
		PickCase{{0, 0, 0, 1}, 3, {1, 1, 0, 1}}, PickCase{{1, 1, 1, 1}, 3, {1, 1, 0, 1}},
		PickCase{{0.45f, 0.45f, 0.45f, 0.45f}, -1, {0, 0, 0, 1}}));

TEST_F(PaintTargetTest, APickReadsThePaintBackOnlyAfterNewPaint)
{
	wl::PaintTarget &t = Target("Quad");
	Frames(1);
	const eng::Ray ray{glm::vec3(0.f, 0.f, -5.f), glm::vec3(0, 0, 1)};
	EXPECT_EQ(wl::PaintTarget::RayChannel(world, ray), -1); // not set up: no paint texture yet
	wl::Brush brush = SteadyBrush();
	wl::PaintTarget::PaintObject(&t, glm::vec3(0.f), glm::vec3(0, 0, -1), brush);
	Frames(1);
	wl::PaintTarget::RayChannel(world, ray);
	EXPECT_EQ(device.ReadCount(), 1u);
	ASSERT_FALSE(device.Reads().empty());
	EXPECT_EQ(device.Reads().back().texture, t.splatTexAlt->Path()); // the current texture
	wl::PaintTarget::RayChannel(world, ray);
	wl::PaintTarget::RayColor(world, ray);
	// Channel and colour picks share the one copy read back, so three picks cost a single read.
	EXPECT_EQ(device.ReadCount(), 1u);
	wl::PaintTarget::PaintObject(&t, glm::vec3(0.f), glm::vec3(0, 0, -1), brush);
	Frames(1);
	wl::PaintTarget::RayColor(world, ray);
	EXPECT_EQ(device.ReadCount(), 2u);
	// The second batch wrote splatTex, so the pick must have followed the swap.
	EXPECT_EQ(device.Reads().back().texture, t.splatTex->Path());
}

TEST_F(PaintTargetTest, ATargetWithoutAMeshColliderIsNeverPicked)
{
	wl::PaintTarget &t = Target("Quad", glm::vec3(0.f), {"Wishlink/PaintLit"}, false);
	t.SetupOnStart = true;
	// Gives the ray something to hit, so that the -1 comes from the missing mesh collider and not
	// from a miss.
	t.Object().AddComponent<eng::BoxCollider>()->size = glm::vec3(1, 1, 0.1f);
	Frames(1);
	device.Clear(*t.splatTex, eng::Color(1, 0, 0, 0));
	EXPECT_EQ(wl::PaintTarget::RayChannel(world, eng::Ray{glm::vec3(0, 0, -5), glm::vec3(0, 0, 1)}), -1);
	EXPECT_EQ(device.ReadCount(), 0u);
}

TEST_F(PaintTargetTest, CursorFormsWithoutAMainCameraWarnAndDoNothing)
{
	wl::PaintTarget &t = Target("Quad");
	t.SetupOnStart = true;
	Frames(1);
	eng::LogCapture log;
	wl::Brush brush = SteadyBrush();
	EXPECT_EQ(wl::PaintTarget::CursorChannel(world), -1);
	EXPECT_EQ(wl::PaintTarget::CursorColor(world), eng::Color(0, 0, 0, 1));
	wl::PaintTarget::PaintCursor(world, brush);
	// One warning for each of the three calls; the answers are those for a spot without paint.
	EXPECT_EQ(log.Count("Warning: No Main Camera tagged"), 3);
	EXPECT_TRUE(t.m_Splats.empty());
}

TEST_F(PaintTargetTest, CursorPaintsWhereTheMainCameraLooksThroughThePointer)
{
	world.SetScreenSize({200, 200});
	wl::PaintTarget &t = Target("Quad", glm::vec3(0, 0, 0));
	eng::SceneObject &camObject = world.CreateObject("Main");
	camObject.SetPosition(glm::vec3(0, 0, -10));
	auto *cam = camObject.AddComponent<eng::Camera>();
	cam->isMain = true;
	cam->orthographic = true;
	// Half the height of the view: 200 pixels span 4 units, 50 pixels to the unit, so the
	// pointer's 25 pixels make 0.5.
	cam->orthographicSize = 2.f;
	Frames(1);
	world.GetInput().QueuePointerMove(glm::vec2(125, 100)); // half a unit right of the centre
	// Queued input arrives with a step, so the pointer is not at its new place before this frame.
	Frames(1);
	wl::Brush brush = SteadyBrush();
	wl::PaintTarget::PaintCursor(world, brush);
	ASSERT_EQ(t.m_Splats.size(), 1u);
	ExpectNear(Apply(t.m_Splats[0].paintMatrix, glm::vec3(0.5f, 0, 0)), glm::vec3(0.f));
}

// --- casting --------------------------------------------------------------------------

TEST_F(PaintTargetTest, ARaycastPaintsTheFirstHitAndMultiAlsoPaintsWhatTheSphereSweeps)
{
	wl::PaintTarget &front = Target("Front", glm::vec3(0, 0, 0));
	wl::PaintTarget &back = Target("Back", glm::vec3(0, 0, 0.3f));
	wl::PaintTarget &far = Target("Far", glm::vec3(0, 0, 30.f));
	Frames(1);
	wl::Brush brush = SteadyBrush();
	brush.splatScale = 0.5f;
	const eng::Ray ray{glm::vec3(0.1f, 0.1f, -5.f), glm::vec3(0, 0, 1)};
	// The last argument turns the sweep off: the first target hit takes the splat, and Back, 0.3
	// behind it, gets none.
	wl::PaintTarget::PaintRaycast(world, ray, brush, false);
	EXPECT_EQ(std::make_tuple(front.m_Splats.size(), back.m_Splats.size(), far.m_Splats.size()),
		std::make_tuple(1u, 0u, 0u));
	front.m_Splats.clear();
	wl::PaintTarget::PaintRay(world, ray, brush);
	// Front is met by both the ray and the sweep, yet takes one splat. Far shows that the sweep
	// carries on well past the first hit.
	EXPECT_EQ(std::make_tuple(front.m_Splats.size(), back.m_Splats.size(), far.m_Splats.size()),
		std::make_tuple(1u, 1u, 1u));
	// Every splat sits at the first hit.
	for(wl::PaintTarget *t : {&front, &back, &far})
		ExpectNear(Apply(t->m_Splats[0].paintMatrix, glm::vec3(0.1f, 0.1f, 0.f)), glm::vec3(0.f));
	// A ray that meets nothing paints nothing.
	wl::PaintTarget::PaintLine(world, glm::vec3(10, 10, -5), glm::vec3(10, 10, 5), brush);
	EXPECT_EQ(front.m_Splats.size(), 1u);
	wl::PaintTarget::PaintLine(world, glm::vec3(0, 0, -5), glm::vec3(0, 0, 5), brush);
	// One more on Front: the line's first hit, added to the splat left from PaintRay.
	EXPECT_EQ(front.m_Splats.size(), 2u);
}

} // namespace

namespace {

TEST_F(PaintTargetTest, TheTallyReadsEachTargetsCurrentPaintThroughPassThreeAndTheMipChain)
{
	wl::PaintTarget &t = Target("Quad");
	wl::PaintTarget &idle = Target("Idle", glm::vec3(5, 0, 0)); // never set up: left out
	Frames(1);
	wl::Brush brush = SteadyBrush(0, Atlas("atlas:a"));
	for(int batch = 0; batch < 2; ++batch)
	{
		wl::PaintTarget::PaintObject(&t, glm::vec3(0.f), glm::vec3(0, 0, -1), brush);
		Frames(1);
		// Drops the records of painting and set-up, so that what follows is the tally's work
		// alone.
		device.ResetRecords();
		wl::PaintTarget::TallyScore(world);
		const auto &current = batch == 0 ? t.splatTexAlt : t.splatTex;
		// Two blits for the one painted target; Idle would have added its own. The current paint
		// goes through pass 3 into RT256, its mip chain is built to average it down, and a copy
		// into RT4 leaves a small texture to read back.
		ASSERT_EQ(device.Blits().size(), 2u);
		EXPECT_EQ(device.Blits()[0].source, current->Path()) << "batch " << batch;
		EXPECT_EQ(device.Blits()[0].destination, wl::PaintTarget::RT256->Path());
		EXPECT_EQ(std::tie(device.Blits()[0].shader, device.Blits()[0].pass),
			std::make_tuple(std::string("Hidden/PaintBlit"), 3));
		EXPECT_EQ(device.Blits()[1].destination, wl::PaintTarget::RT4->Path());
		EXPECT_EQ(device.Blits()[1].shader, "");
		EXPECT_EQ(device.MipBuilds(), 1u);
		ASSERT_EQ(device.Reads().size(), 1u);
		EXPECT_EQ(device.Reads()[0].texture, wl::PaintTarget::RT4->Path());
	}
	EXPECT_FALSE(idle.setupComplete);
	EXPECT_TRUE(wl::PaintTarget::RT256->mipmaps);
	EXPECT_EQ(wl::PaintTarget::RT256->width, 256);
	EXPECT_EQ(wl::PaintTarget::RT4->width, 4);
}

} // namespace

namespace {

TEST(SplatAtlasTest, SixteenShapesEachInsideItsCellWithAClearMargin)
{
	// Cells of 32 pixels in a 4 x 4 grid make the atlas 128 wide. The second argument is the seed:
	// 5 gives the same pixels again and 6 gives others.
	const auto atlas = wl::MakeSplatAtlas(32, 5);
	ASSERT_EQ(atlas->width, 128);
	for(int cell = 0; cell < 16; ++cell)
	{
		// Cell 6 is column 6 % 4 = 2, row 6 / 4 = 1, so its corner is at (64, 32).
		const int cx = (cell % 4) * 32, cy = (cell / 4) * 32;
		float covered = 0.f, rim = 0.f;
		for(int y = 0; y < 32; ++y)
			for(int x = 0; x < 32; ++x)
			{
				const float a = atlas->GetPixel(cx + x, cy + y).w;
				covered += a;
				// The outermost ring of a cell must be fully transparent, so that filtering at its
				// edge does not pick up the neighbouring shape.
				if(x == 0 || y == 0 || x == 31 || y == 31)
					rim += a;
			}
		EXPECT_EQ(rim, 0.f) << "cell " << cell;
		// 1024 is 32 x 32, so this is the share of the cell covered: neither almost empty nor a
		// filled square.
		EXPECT_GT(covered / 1024.f, 0.15f) << "cell " << cell;
		EXPECT_LT(covered / 1024.f, 0.5f) << "cell " << cell;
	}
	EXPECT_NE(atlas->pixels, wl::MakeSplatAtlas(32, 6)->pixels);
	EXPECT_EQ(atlas->pixels, wl::MakeSplatAtlas(32, 5)->pixels);
}

} // namespace
