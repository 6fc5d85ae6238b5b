/*
 * Checks that the headless render device records what it is asked to do and tracks render texture
 * contents as a colour. The fixture gives a device to a world. Tests then either call the device
 * directly or let world.Step render a frame, and read the records afterwards. Records name
 * textures, shaders and renderers by text, so most checks compare strings. Clears and plain copies
 * change the tracked contents, and ReadPixels hands them back.
 */
#include "platform/headless/HeadlessRenderDevice.h"
#include "engine/core/World.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/render/CommandList.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Outline.h"

#include <gtest/gtest.h>

namespace {

// Makes a new shader each time. Only its name matters here, because that is what the records keep.
std::shared_ptr<eng::Material> MakeMaterial(const std::string &shaderName)
{
	auto m = std::make_shared<eng::Material>();
	m->shader = std::make_shared<eng::Shader>();
	m->shader->name = shaderName;
	return m;
}

class HeadlessRenderDeviceTest : public ::testing::Test {
protected:
	void SetUp() override { world.SetRenderDevice(&device); }
	eng::MeshRenderer &AddRenderer(const std::string &name, eng::SceneObject *parent = nullptr)
	{
		eng::SceneObject &o = world.CreateObject(name, parent);
		o.AddComponent<eng::MeshFilter>()->mesh = eng::Mesh::MakeQuad();
		auto *r = o.AddComponent<eng::MeshRenderer>();
		// All renderers of a test share this one material, so a change made through one renderer
		// would show up in the others if it weren't kept apart.
		r->sharedMaterials = {tileMaterial};
		return *r;
	}
	eng::World world;
	eng::HeadlessRenderDevice device;
	std::shared_ptr<eng::Material> tileMaterial = MakeMaterial("Wishlink/Tile");
};

TEST_F(HeadlessRenderDeviceTest, RecordsABlitWithItsShaderAndPass)
{
	auto paint = std::make_shared<eng::RenderTexture>(64, 64);
	paint->SetPath("runtime:splatTex");
	auto atlas = std::make_shared<eng::Texture>(8, 8);
	atlas->SetPath("textures/splats.png");
	auto blit = MakeMaterial("Hidden/PaintBlit");
	device.Blit(atlas.get(), *paint, blit.get(), 2);
	device.Blit(nullptr, *paint); // no source, plain copy
	ASSERT_EQ(device.Blits().size(), 2u);
	// A texture is recorded by its path, which is why both textures are given one above.
	EXPECT_EQ(device.Blits()[0].source, "textures/splats.png");
	EXPECT_EQ(device.Blits()[0].destination, "runtime:splatTex");
	EXPECT_EQ(device.Blits()[0].shader, "Hidden/PaintBlit");
	EXPECT_EQ(device.Blits()[0].pass, 2);
	// A missing source or material is recorded as an empty text, so a plain copy can be told from
	// a shaded blit.
	EXPECT_EQ(device.Blits()[1].source, "");
	EXPECT_EQ(device.Blits()[1].shader, "");
	world.Step(0.1f);
	// Blits made between steps count towards the next frame: 2 here, then 0 after a step without
	// any. The total further down stays at 2.
	EXPECT_EQ(device.LastFrame().blits, 2);
	world.Step(0.1f);
	EXPECT_EQ(device.LastFrame().blits, 0);
	EXPECT_EQ(device.BlitCount(), 2u);
}

TEST_F(HeadlessRenderDeviceTest, RecordsACommandListAndAppliesItsClears)
{
	eng::MeshRenderer &r = AddRenderer("Wall");
	auto worldPos = std::make_shared<eng::RenderTexture>(32, 32, eng::TextureFormat::RGBA32F);
	auto positions = MakeMaterial("Hidden/PaintPos");
	eng::CommandList list;
	list.SetRenderTarget(worldPos);
	list.ClearRenderTarget(true, true, eng::Color(0.25f, 0.5f, 0.75f, 1.f));
	// A given material replaces the renderer's own for this draw, and null keeps the renderer's
	// own. The last two arguments are submesh and pass.
	list.DrawRenderer(r, positions, 0, 0);
	list.DrawRenderer(r, nullptr, 0, 1);
	device.Execute(list);

	ASSERT_EQ(device.CommandLists().size(), 1u);
	const auto &cmds = device.CommandLists()[0];
	ASSERT_EQ(cmds.size(), 4u);
	EXPECT_EQ(cmds[0].kind, eng::RenderCommand::Kind::SetTarget);
	// This texture was given no path, so the expected name comes from the same function that the
	// device uses.
	EXPECT_EQ(cmds[0].target, eng::HeadlessRenderDevice::TextureName(worldPos.get()));
	EXPECT_EQ(cmds[1].kind, eng::RenderCommand::Kind::Clear);
	EXPECT_EQ(cmds[2].renderer, "/Wall");
	EXPECT_EQ(cmds[2].shader, "Hidden/PaintPos");
	EXPECT_EQ(cmds[3].shader, "Wishlink/Tile"); // the renderer's own material
	EXPECT_EQ(cmds[3].pass, 1);
	// The clear inside the list changed the contents, and the draws after it left them alone,
	// since nothing is rasterised.
	EXPECT_EQ(device.ContentsOf(*worldPos), eng::Color(0.25f, 0.5f, 0.75f, 1.f));

	// A renderer destroyed after recording is skipped by name, not followed.
	world.Destroy(r.Object());
	device.Execute(list);
	// The second execution, third command. The list still holds the draw, but its renderer is gone
	// and the name is empty.
	EXPECT_EQ(device.CommandLists()[1][2].renderer, "");
}

TEST_F(HeadlessRenderDeviceTest, ReadPixelsReturnsWhatClearWrote)
{
	eng::RenderTexture rt(4, 4);
	eng::Texture cpu(4, 4);
	ASSERT_TRUE(device.ReadPixels(rt, 0, cpu));
	EXPECT_EQ(cpu.GetPixel(2, 2), glm::vec4(0.f)); // never cleared: transparent black
	device.Clear(rt, eng::Color(1, 0, 0, 1));
	ASSERT_TRUE(device.ReadPixels(rt, 0, cpu));
	for(int y = 0; y < 4; ++y)
		for(int x = 0; x < 4; ++x)
			EXPECT_EQ(cpu.GetPixel(x, y), glm::vec4(1, 0, 0, 1));
	// One clear and two successful reads so far. The refused read comes after this count.
	EXPECT_EQ(device.Clears().size(), 1u);
	EXPECT_EQ(device.Reads().size(), 2u);
	// A render texture cannot be read into.
	eng::RenderTexture other(4, 4);
	EXPECT_FALSE(device.ReadPixels(rt, 0, other));
}

TEST_F(HeadlessRenderDeviceTest, ReadingAMipLevelGivesItsSizeAndMissingLevelsFail)
{
	// The last argument asks for a mip chain. A side of 256 halves down to 1 in eight steps, so
	// the valid levels are 0 to 8.
	eng::RenderTexture rt(256, 256, eng::TextureFormat::RGBA8, false, true);
	device.Clear(rt, eng::Color(0, 0, 1, 1));
	device.GenerateMips(rt);
	// Starts as 1 × 1 to show that a read resizes its destination: level 6 is 256 / 64 = 4 pixels
	// wide. The destination keeps its own format, although the source is RGBA8.
	eng::Texture cpu(1, 1, eng::TextureFormat::RGBA32F);
	ASSERT_TRUE(device.ReadPixels(rt, 6, cpu));
	EXPECT_EQ(cpu.width, 4);
	EXPECT_EQ(cpu.height, 4);
	EXPECT_EQ(cpu.format, eng::TextureFormat::RGBA32F);
	EXPECT_EQ(cpu.GetPixel(3, 3), glm::vec4(0, 0, 1, 1));
	EXPECT_TRUE(device.ReadPixels(rt, 8, cpu)); // 1 × 1, the last level
	EXPECT_FALSE(device.ReadPixels(rt, 9, cpu));
	EXPECT_FALSE(device.ReadPixels(rt, -1, cpu));
	eng::RenderTexture flat(16, 16);
	// Without a mip chain only level 0 exists, so level 1 fails even though the texture is large
	// enough to have one.
	EXPECT_FALSE(device.ReadPixels(flat, 1, cpu));
	EXPECT_EQ(device.MipBuilds(), 1u);
}

TEST_F(HeadlessRenderDeviceTest, PlainCopyCarriesContentsAndShadedBlitLeavesThem)
{
	eng::RenderTexture a(8, 8), b(8, 8), c(8, 8);
	device.Clear(a, eng::Color(0.5f, 0, 0, 1));
	device.Clear(c, eng::Color(0, 1, 0, 1));
	device.Blit(&a, b);
	EXPECT_EQ(device.ContentsOf(b), eng::Color(0.5f, 0, 0, 1));
	auto shaded = MakeMaterial("Hidden/PaintBlit");
	// The device runs no shaders and can't know the outcome, so the destination keeps the green of
	// its clear instead of taking the source's colour.
	device.Blit(&a, c, shaded.get(), 0);
	EXPECT_EQ(device.ContentsOf(c), eng::Color(0, 1, 0, 1));
}

TEST_F(HeadlessRenderDeviceTest, FrameListsEnabledRenderersOnActiveObjects)
{
	auto texture = std::make_shared<eng::Texture>(2, 2);
	texture->SetPath("pictures/apple.png");
	eng::MeshRenderer &shown = AddRenderer("Shown");
	// Material() gives this renderer a copy of its own, so the colour and texture set here don't
	// reach the shared material. The last check of the test relies on this.
	shown.Material()->SetMainColor(eng::Color(0, 1, 0));
	shown.Material()->SetTexture("_MainTex", texture);
	AddRenderer("Disabled").SetEnabled(false);
	eng::SceneObject &hiddenParent = world.CreateObject("Hidden");
	AddRenderer("Child", &hiddenParent);
	// Only the parent is switched off. The child must vanish from the frame with it, although its
	// own renderer is enabled.
	hiddenParent.SetActive(false);
	auto *line = world.CreateObject("Line").AddComponent<eng::LineRenderer>();
	line->startColor = eng::Color(1, 1, 0);
	// Gets no positions, so there is nothing to draw and it must not be listed. The other line
	// gets two points, enough for one segment.
	auto *emptyLine = world.CreateObject("EmptyLine").AddComponent<eng::LineRenderer>();
	(void)emptyLine;
	line->SetPositionCount(2);
	eng::SceneObject &effectObject = world.CreateObject("Effect");
	// Kept inactive while it is set up, because activation starts the burst and must find the
	// count and colour already in place.
	effectObject.SetActive(false);
	auto *effect = effectObject.AddComponent<eng::ParticleEmitter>();
	effect->burstCount = 3;
	effect->startColor = eng::Color(1, 0, 1);
	effectObject.SetActive(true); // plays on awake
	world.CreateObject("NoParticles").AddComponent<eng::ParticleEmitter>()->burstCount = 0;

	world.Step(0.016f);
	EXPECT_EQ(device.FramesRendered(), 1u);
	const auto &visible = device.LastFrame().visible;
	// The disabled renderer, the child of the hidden parent, the line without points and the
	// emitter without particles are all left out.
	ASSERT_EQ(visible.size(), 3u);
	EXPECT_EQ(visible[0].path, "/Shown");
	EXPECT_EQ(visible[0].type, "MeshRenderer");
	EXPECT_EQ(visible[0].shader, "Wishlink/Tile");
	EXPECT_EQ(visible[0].color, eng::Color(0, 1, 0));
	EXPECT_EQ(visible[0].texture, "pictures/apple.png");
	EXPECT_EQ(visible[1].path, "/Line");
	EXPECT_EQ(visible[1].color, eng::Color(1, 1, 0));
	EXPECT_EQ(visible[2].type, "ParticleEmitter");
	EXPECT_EQ(visible[2].color, eng::Color(1, 0, 1));
	// The shared material was never touched.
	EXPECT_EQ(tileMaterial->MainColor(), eng::Color());
}

TEST_F(HeadlessRenderDeviceTest, AFrameDrawsOutlinesAndRefreshesThem)
{
	auto *outline = world.CreateObject("Tile").AddComponent<eng::Outline>();
	outline->SetOutlineColor(eng::Color(1, 0, 0));
	auto *hidden = world.CreateObject("Other").AddComponent<eng::Outline>();
	// An outline in this mode isn't listed as visible. It serves as the counterpart to the drawn
	// one in the refresh checks.
	hidden->SetMode(eng::OutlineMode::OutlineHidden);
	world.Step(0.016f);
	ASSERT_EQ(device.LastFrame().visible.size(), 1u);
	EXPECT_EQ(device.LastFrame().visible[0].type, "Outline");
	EXPECT_EQ(device.LastFrame().visible[0].color, eng::Color(1, 0, 0));
	// Drawing is what rebuilds an outline, so the flag must be clear after one visible frame.
	EXPECT_FALSE(outline->NeedsRefresh());
	EXPECT_TRUE(hidden->NeedsRefresh()); // not drawn, so not rebuilt
}

TEST_F(HeadlessRenderDeviceTest, ResetForgetsRecordsButNotContents)
{
	eng::RenderTexture rt(2, 2);
	device.Clear(rt, eng::Color(0, 0, 0, 1));
	world.Step(0.016f);
	device.ResetRecords();
	EXPECT_EQ(device.FramesRendered(), 0u);
	EXPECT_TRUE(device.Clears().empty());
	// With no frame left on record, the last frame reads as an empty one numbered 0.
	EXPECT_EQ(device.LastFrame().frame, 0u);
	// Contents are state of the textures and not a record, so they outlive the reset.
	EXPECT_EQ(device.ContentsOf(rt), eng::Color(0, 0, 0, 1));
}

} // namespace
