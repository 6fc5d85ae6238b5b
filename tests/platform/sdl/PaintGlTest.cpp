// Splat painting drawn by the OpenGL device: the paint textures read back
// texel by texel. The targets are 2 × 2 unit quads facing -z whose second
// UV set spans the quad, so world x = -1 .. 1 is u = 0 .. 1; with 64 × 64
// paint textures one world unit is 32 texels.
#include "GlTestSupport.h"

#include "engine/content/RegisterRender.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "paint/PaintTarget.h"

namespace {

// Has to agree with the Texture64x64 that Target sets. TexelOf scales by it, and the first test
// asserts that the paint read back is this wide.
constexpr int Side = 64;

class PaintGlTest : public gltest::GlTest {
protected:
	// Builds a paintable quad with everything painting needs: a mesh, the paint material, a
	// collider and the target itself. The tests render once before they paint, so that the target
	// has started and set itself up by then. The reference returned belongs to the object in the
	// world.
	wl::PaintTarget &Target(const std::string &name, glm::vec3 position = glm::vec3(0.f))
	{
		eng::SceneObject &o = world->CreateObject(name);
		o.SetPosition(position);
		o.SetLocalScale(glm::vec3(2.f, 2.f, 1.f));
		auto mesh = eng::Mesh::MakeQuad();
		o.AddComponent<eng::MeshFilter>()->mesh = mesh;
		auto material = std::make_shared<eng::Material>();
		material->shader = eng::FindShader(*content, "Wishlink/PaintLit");
		// Four colours that cannot be confused. The properties count from 1 and the brush channels
		// from 0, so channel 2 is _SplatColor3, blue, which is what RayColor is expected to return
		// for it.
		material->SetColor("_SplatColor1", eng::Color(1, 0, 0));
		material->SetColor("_SplatColor2", eng::Color(0, 1, 0));
		material->SetColor("_SplatColor3", eng::Color(0, 0, 1));
		material->SetColor("_SplatColor4", eng::Color(1, 1, 0));
		o.AddComponent<eng::MeshRenderer>()->sharedMaterials = {material};
		// The collider gets the mesh that is drawn, so a ray meets the surface that carries the
		// paint.
		o.AddComponent<eng::MeshCollider>()->SetMesh(mesh);
		auto *t = o.AddComponent<wl::PaintTarget>();
		t->paintTextureSize = wl::TextureSize::Texture64x64;
		t->SetupOnStart = true;
		return *t;
	}

	// The scale is the side of the square in world units: 0.5 is 16 texels, 8 to each side of the
	// centre. Rotation is held at zero because a turned square would no longer cover the texels
	// near its corners that the tests read.
	static wl::Brush SquareBrush(int channel, float scale)
	{
		wl::Brush b; // no atlas: the white texture, a square splat
		b.splatChannel = channel;
		b.splatScale = scale;
		b.splatIndex = 0;
		b.splatRandomRotation = 0.f;
		return b;
	}

	// The target's current paint texture, read back.
	eng::Texture Paint(wl::PaintTarget &t)
	{
		// Looked up in the material on each call, because the texture bound there can be another
		// one after a frame. If the cast gives null, the check below fails without touching the
		// device and an empty texture is returned; the test goes on, since a function with a
		// result cannot use ASSERT.
		auto current =
			std::dynamic_pointer_cast<eng::RenderTexture>(t.paintRenderer->Materials()[0]->GetTexture("_SplatTex"));
		eng::Texture out;
		EXPECT_TRUE(current && device->ReadPixels(*current, 0, out));
		return out;
	}

	static glm::ivec2 TexelOf(glm::vec2 local) // local = world offset from the quad's centre
	{
		// Offset 0.5 gives 1.5 × 0.5 × 64 = texel 48, and -0.5 gives 16. The fraction is cut off,
		// so 0.8 gives 57. An offset of 1 would give 64, one past the last texel.
		return glm::ivec2((local + 1.f) * 0.5f * static_cast<float>(Side));
	}
};

// Checks all four channels, so paint left behind in another channel fails too. The tolerance of
// 0.01 is about two and a half steps of an 8-bit channel.
void ExpectTexel(const eng::Texture &paint, glm::ivec2 texel, glm::vec4 expected, const char *what)
{
	const glm::vec4 p = paint.GetPixel(texel.x, texel.y);
	for(int i = 0; i < 4; ++i)
		EXPECT_NEAR(p[i], expected[i], 0.01f) << what << " at texel (" << texel.x << ", " << texel.y << ")";
}

TEST_F(PaintGlTest, ASplatSetsItsChannelUnderItAndNothingFarAway)
{
	wl::PaintTarget &t = Target("Quad");
	Render();
	wl::Brush brush = SquareBrush(1, 0.5f); // half a unit square: ±8 texels
	// The normal points to -z, the way the quad faces. The splat is in the texture only after the
	// next Render.
	wl::PaintTarget::PaintObject(&t, glm::vec3(0.5f, 0.5f, 0.f), glm::vec3(0, 0, -1), brush);
	Render();
	const eng::Texture paint = Paint(t);
	ASSERT_EQ(paint.width, Side);
	// The centre is texel (48, 48) and the splat spans about 40 .. 56 on both axes. The probes at
	// 6 and 10 texels keep two texels away from the edge, so rounding there cannot decide the
	// result.
	const glm::ivec2 centre = TexelOf({0.5f, 0.5f});
	ExpectTexel(paint, centre, {0, 1, 0, 0}, "centre");
	ExpectTexel(paint, centre + glm::ivec2(6, -6), {0, 1, 0, 0}, "inside the corner");
	ExpectTexel(paint, centre + glm::ivec2(10, 0), {0, 0, 0, 0}, "right of it");
	ExpectTexel(paint, centre + glm::ivec2(0, -10), {0, 0, 0, 0}, "below it");
	ExpectTexel(paint, TexelOf({-0.5f, -0.5f}), {0, 0, 0, 0}, "the far corner");
	ExpectTexel(paint, TexelOf({-0.5f, 0.5f}), {0, 0, 0, 0}, "the other side");
}

TEST_F(PaintGlTest, TwelveSplatsInOneFrameCompositeTenThenTheLastTwo)
{
	wl::PaintTarget &t = Target("Quad");
	Render();
	// A side of 0.2 is 6.4 texels while the spots are 16 texels apart, so no splat reaches
	// another's centre.
	wl::Brush brush = SquareBrush(0, 0.2f);
	std::vector<glm::vec2> spots;
	for(int row = 0; row < 3; ++row)
		for(int column = 0; column < 4; ++column)
			spots.push_back({-0.75f + 0.5f * static_cast<float>(column), -0.5f + 0.5f * static_cast<float>(row)});
	for(const glm::vec2 &s : spots)
		wl::PaintTarget::PaintObject(&t, glm::vec3(s, 0.f), glm::vec3(0, 0, -1), brush);
	Render();
	eng::Texture paint = Paint(t);
	// The spots were queued row by row, so indices 10 and 11 are the last two of the top row, at x
	// = 0.25 and 0.75. They are still bare after the first frame.
	for(size_t i = 0; i < spots.size(); ++i)
		ExpectTexel(paint, TexelOf(spots[i]), i < 10 ? glm::vec4(1, 0, 0, 0) : glm::vec4(0.f), "after one frame");
	// Nothing new is painted before this frame: it has to take up the two splats left waiting and
	// keep the ten already there.
	Render();
	paint = Paint(t);
	for(const glm::vec2 &s : spots)
		ExpectTexel(paint, TexelOf(s), {1, 0, 0, 0}, "after two frames");
}

TEST_F(PaintGlTest, LaterSplatsCoverEarlierOnesAndChannelFourErases)
{
	wl::PaintTarget &t = Target("Quad");
	Render();
	// A side of 4 reaches 2 units each way from the centre, past the quad's edges at 1, so the
	// whole texture takes channel 3.
	wl::Brush big = SquareBrush(3, 4.f);
	wl::PaintTarget::PaintObject(&t, glm::vec3(0.f), glm::vec3(0, 0, -1), big);
	// Covers texels 16 .. 48. At the centre the channel 3 value must drop to 0, since a later
	// splat replaces what is under it instead of adding to it; texel 57 lies outside and keeps
	// channel 3.
	wl::Brush blue = SquareBrush(2, 1.f);
	wl::PaintTarget::PaintObject(&t, glm::vec3(0.f), glm::vec3(0, 0, -1), blue);
	Render();
	eng::Texture paint = Paint(t);
	ExpectTexel(paint, TexelOf({0.f, 0.f}), {0, 0, 1, 0}, "the later splat");
	ExpectTexel(paint, TexelOf({0.8f, 0.8f}), {0, 0, 0, 1}, "the earlier splat");
	// Channel 4 is one past the four that are stored, and clears them all. This eraser covers
	// about texels 24 .. 40, so the probe at 0.4, texel 44, still finds the blue splat.
	wl::Brush eraser = SquareBrush(4, 0.5f);
	wl::PaintTarget::PaintObject(&t, glm::vec3(0.f), glm::vec3(0, 0, -1), eraser);
	Render();
	paint = Paint(t);
	ExpectTexel(paint, TexelOf({0.f, 0.f}), {0, 0, 0, 0}, "erased");
	ExpectTexel(paint, TexelOf({0.4f, 0.f}), {0, 0, 1, 0}, "beside the eraser");
}

TEST_F(PaintGlTest, TheAtlasCellGivesTheSplatItsShape)
{
	// A 2 × 2 atlas whose only opaque cell is 3 (top right).
	auto atlas = std::make_shared<eng::Texture>(8, 8);
	// Cells are 4 × 4 texels, so 4 .. 7 on both axes is the second column of the second row. The
	// rest of the atlas stays clear.
	for(int y = 4; y < 8; ++y)
		for(int x = 4; x < 8; ++x)
			atlas->SetPixel(x, y, {1, 1, 1, 1});
	// Without blending between texels, the clear cells cannot bleed into the opaque one.
	atlas->filter = eng::TextureFilter::Nearest;
	wl::PaintTarget &t = Target("Quad");
	Render();
	wl::Brush brush = SquareBrush(0, 0.5f);
	brush.splatTexture = atlas;
	brush.splatsX = brush.splatsY = 2;
	brush.splatIndex = 0;
	wl::PaintTarget::PaintObject(&t, glm::vec3(-0.5f, 0.f, 0.f), glm::vec3(0, 0, -1), brush);
	// The same brush is changed while the first splat still waits for its frame; that splat is
	// expected to keep cell 0.
	brush.splatIndex = 3;
	wl::PaintTarget::PaintObject(&t, glm::vec3(0.5f, 0.f, 0.f), glm::vec3(0, 0, -1), brush);
	Render();
	const eng::Texture paint = Paint(t);
	ExpectTexel(paint, TexelOf({-0.5f, 0.f}), {0, 0, 0, 0}, "cell 0 (clear)");
	ExpectTexel(paint, TexelOf({0.5f, 0.f}), {1, 0, 0, 0}, "cell 3 (opaque)");
}

TEST_F(PaintGlTest, AMovedTargetIsPaintedWhereItIsNow)
{
	wl::PaintTarget &t = Target("Quad");
	Render();
	// Moved only after a first frame at the origin, so world positions recorded there are out of
	// date. With those, a splat at x = 3.5 would miss the quad altogether; at the new place it is
	// offset 0.5 from the centre, texel 48.
	t.Object().SetPosition(glm::vec3(3.f, 0.f, 0.f));
	Render();
	wl::Brush brush = SquareBrush(2, 0.5f);
	wl::PaintTarget::PaintObject(&t, glm::vec3(3.5f, 0.5f, 0.f), glm::vec3(0, 0, -1), brush);
	Render();
	const eng::Texture paint = Paint(t);
	ExpectTexel(paint, TexelOf({0.5f, 0.5f}), {0, 0, 1, 0}, "under the splat");
	ExpectTexel(paint, TexelOf({-0.5f, -0.5f}), {0, 0, 0, 0}, "far from it");
}

TEST_F(PaintGlTest, TallyCountsEachChannelsShareAndPicksReadTheChannelUnderTheRay)
{
	// The targets are six units apart, so the red splat on A, spanning x = -5 .. -1, cannot touch
	// B, which spans 2 .. 4.
	wl::PaintTarget &a = Target("A", glm::vec3(-3.f, 0.f, 0.f));
	wl::PaintTarget &b = Target("B", glm::vec3(3.f, 0.f, 0.f));
	Render();
	wl::Brush red = SquareBrush(0, 4.f);
	wl::Brush blue = SquareBrush(2, 1.f); // a quarter of B
	wl::PaintTarget::PaintObject(&a, glm::vec3(-3.f, 0.f, 0.f), glm::vec3(0, 0, -1), red);
	wl::PaintTarget::PaintObject(&b, glm::vec3(3.f, 0.f, 0.f), glm::vec3(0, 0, -1), red);
	wl::PaintTarget::PaintObject(&b, glm::vec3(3.f, 0.f, 0.f), glm::vec3(0, 0, -1), blue);
	Render();
	// A is all red and gives 16. B is three quarters red, 12, and one quarter blue, 4, because the
	// red under the blue no longer counts.
	wl::PaintTarget::TallyScore(*world);
	// Each target adds up to 16 (4 × 4 texels of its whole-texture average).
	EXPECT_NEAR(wl::PaintTarget::scores.x, 16.f + 12.f, 0.3f);
	EXPECT_NEAR(wl::PaintTarget::scores.y, 0.f, 0.05f);
	EXPECT_NEAR(wl::PaintTarget::scores.z, 4.f, 0.3f);
	EXPECT_NEAR(wl::PaintTarget::scores.w, 0.f, 0.05f);

	// Both rays start in front of the quads and run along +z. This one meets B 0.1 from its
	// centre, inside the blue square that reaches 0.5; the next meets it at 0.8, where only red
	// lies.
	const eng::Ray centre{glm::vec3(3.1f, 0.1f, -5.f), glm::vec3(0, 0, 1)};
	const eng::Ray edge{glm::vec3(3.8f, -0.8f, -5.f), glm::vec3(0, 0, 1)};
	EXPECT_EQ(wl::PaintTarget::RayChannel(*world, centre), 2);
	EXPECT_EQ(wl::PaintTarget::RayChannel(*world, edge), 0);
	EXPECT_EQ(wl::PaintTarget::RayColor(*world, centre), eng::Color(0, 0, 1));
	// Passes above and between the targets: -1 stands for a ray that hits none.
	EXPECT_EQ(wl::PaintTarget::RayChannel(*world, eng::Ray{glm::vec3(0.f, 5.f, -5.f), glm::vec3(0, 0, 1)}), -1);

	// A small splat between the points a plain 64-to-1 sample would read:
	// only averaging down the mip chain counts it (0.15² of the texture × 16).
	a.ClearPaint();
	b.ClearPaint();
	// A side of 0.3 on a quad 2 wide is 0.15 of the texture, so the score is 16 × 0.0225 = 0.36.
	// The tolerance of 0.12 is small enough that a score of 0 fails.
	wl::Brush dot = SquareBrush(1, 0.3f);
	wl::PaintTarget::PaintObject(&a, glm::vec3(-3.f, 0.f, 0.f), glm::vec3(0, 0, -1), dot);
	Render();
	wl::PaintTarget::TallyScore(*world);
	EXPECT_NEAR(wl::PaintTarget::scores.y, 16.f * 0.15f * 0.15f, 0.12f);

	a.ClearPaint();
	b.ClearPaint();
	// No frame is rendered after the clearing, so the tally has to see the cleared paint at once.
	wl::PaintTarget::TallyScore(*world);
	EXPECT_EQ(wl::PaintTarget::scores, glm::vec4(0.f));
	// This ray found channel 2 earlier. With the flag raised it must find the cleared paint
	// instead; -1 is then also the answer for a target that is hit but bare.
	b.bPickDirty = true;
	EXPECT_EQ(wl::PaintTarget::RayChannel(*world, centre), -1);
}

TEST_F(PaintGlTest, WorldPositionsGrowTwoTexelsPastTheUvIsland)
{
	wl::PaintTarget &t = Target("Island");
	// The quad's paint layout covers only the middle of the texture: texels 16 .. 47.
	auto mesh = std::make_shared<eng::Mesh>(*eng::Mesh::MakeQuad());
	// Changes a copy, so the mesh MakeQuad returned keeps its layout. UVs 0 .. 1 become 0.25 ..
	// 0.75, which times 64 is 16 .. 48 with the upper end left out.
	for(glm::vec2 &uv : mesh->uv2)
		uv = glm::vec2(0.25f) + uv * 0.5f;
	// Comes after the edit and before the first frame, so the positions are drawn with the new
	// layout.
	mesh->MarkChanged();
	t.Object().GetComponent<eng::MeshFilter>()->mesh = mesh;
	Render();
	// Float texels hold world coordinates without rounding them to 8 bits. The 1 × 1 size is only
	// a start, as the read-back gives the texture its real size. A w of 1 marks a texel that has a
	// position, 0 one that has none.
	eng::Texture positions(1, 1, eng::TextureFormat::RGBA32F);
	ASSERT_TRUE(device->ReadPixels(*t.worldPosTex, 0, positions));
	EXPECT_EQ(positions.GetPixel(32, 32).w, 1.f);
	EXPECT_EQ(positions.GetPixel(15, 32).w, 1.f) << "one texel out";
	EXPECT_EQ(positions.GetPixel(14, 32).w, 1.f) << "two texels out";
	EXPECT_EQ(positions.GetPixel(13, 32).w, 0.f) << "three texels out";
	// The island ends at texel 47, so 49 is two out on both axes at once: growth has to reach
	// diagonally as well. Texel 50 is three out and stays empty.
	EXPECT_EQ(positions.GetPixel(49, 49).w, 1.f) << "two out diagonally";
	EXPECT_EQ(positions.GetPixel(50, 32).w, 0.f);
	// A grown texel carries its neighbour's position, on the quad's edge.
	EXPECT_NEAR(positions.GetPixel(14, 32).x, positions.GetPixel(16, 32).x, 1e-5f);
}

TEST_F(PaintGlTest, TheLitPaintShaderShowsTheChannelColours)
{
	gltest::GlTest::OrthoCamera("Main", 1.5f).isMain = true;
	wl::PaintTarget &t = Target("Quad");
	Render();
	wl::Brush brush = SquareBrush(1, 0.8f);
	wl::PaintTarget::PaintObject(&t, glm::vec3(0.f), glm::vec3(0, 0, -1), brush);
	Render();
	Render(); // the frame draws with the paint of the frame before
	// The splat reaches 0.4 units from the middle. The second point is 55 pixels off on both axes,
	// beyond the splat and still on the quad.
	const gltest::Rgba painted = Pixel(100, 100), bare = Pixel(100 + 55, 100 + 55);
	// Lighting changes the brightness, so the channels are compared with each other and not with a
	// fixed colour.
	EXPECT_GT(painted.y, painted.x + 60) << "green paint in the middle";
	EXPECT_GT(painted.y, painted.z + 60);
	EXPECT_LT(std::abs(bare.x - bare.y), 30) << "the bare quad stays its own colour";
}

} // namespace
