// Clip areas and sorting groups, drawn offscreen and read back. The screen is
// 200 × 200 pixels and the camera sees 2 × 2 units, so one unit is 100
// pixels and the world origin is pixel (100, 100). A "Board" object carries a
// clip area whose top edge is at y = 0.25 (pixel row 125); a red square of one
// unit under it sits at y = 0.3, so it reaches from row 80 to row 180.
#include "GlTestSupport.h"

#include "engine/particles/ParticleEmitter.h"
#include "engine/render/ClipArea.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Outline.h"
#include "engine/render/SortingGroup.h"

namespace {

using gltest::Near;
using gltest::Rgba;

const Rgba Black{0, 0, 0, 255};
const Rgba Red{255, 0, 0, 255};
const Rgba Blue{0, 0, 255, 255};

class GlClipTest : public gltest::GlTest {
protected:
	eng::SceneObject &Board(glm::vec4 rect = {-0.5f, -0.5f, 0.5f, 0.25f})
	{
		eng::SceneObject &board = world->CreateObject("Board");
		board.AddComponent<eng::ClipArea>()->rect = rect;
		return board;
	}
	eng::SceneObject &MeshQuad(const std::string &name, eng::Color color, glm::vec3 position, eng::SceneObject *parent,
		int queue)
	{
		eng::SceneObject &o = world->CreateObject(name, parent);
		o.SetLocalPosition(position);
		o.AddComponent<eng::MeshFilter>()->mesh = eng::Mesh::MakeQuad();
		auto material = std::make_shared<eng::Material>();
		material->SetColor("_Color", color);
		material->renderQueue = queue;
		o.AddComponent<eng::MeshRenderer>()->sharedMaterials = {material};
		return o;
	}
};

// What is drawn under the clip area: each kind of renderer the device cuts.
enum class Kind { Sprite, OpaqueMesh, TransparentMesh, Line, Particles };

struct ClipCase {
	const char *name;
	Kind kind;
};

void PrintTo(const ClipCase &c, std::ostream *os)
{
	*os << c.name;
}

class ClipKindTest : public GlClipTest, public ::testing::WithParamInterface<ClipCase> {
protected:
	// A red unit square (or what a line or particle makes of one) at y = 0.3 under the board.
	void Make(Kind kind, eng::SceneObject &board)
	{
		switch(kind)
		{
			case Kind::Sprite: Sprite("Tile", SolidPicture(1, 1, {1, 0, 0, 1}), {0, 0.3f, 0}, &board); return;
			case Kind::OpaqueMesh: MeshQuad("Tile", {1, 0, 0, 1}, {0, 0.3f, 0}, &board, 2000); return;
			case Kind::TransparentMesh: MeshQuad("Tile", {1, 0, 0, 1}, {0, 0.3f, 0}, &board, 3000); return;
			case Kind::Line:
			{
				auto *line = world->CreateObject("Tile", &board).AddComponent<eng::LineRenderer>();
				line->positions = {{0, -0.2f, 0}, {0, 0.8f, 0}};
				line->startWidth = line->endWidth = 1.f;
				line->startColor = line->endColor = {1, 0, 0, 1};
				return;
			}
			case Kind::Particles:
			{
				eng::SceneObject &o = world->CreateObject("Tile", &board);
				o.SetLocalPosition({0, 0.3f, 0});
				auto *emitter = o.AddComponent<eng::ParticleEmitter>();
				emitter->startSpeed = 0.f;
				emitter->startSize = 1.f;
				emitter->startColor = {1, 0, 0, 1};
				emitter->burstCount = 1;
				emitter->emissionRate = 0.f;
				emitter->startLifetime = 100.f;
				emitter->Stop();
				emitter->Play();
				return;
			}
		}
	}
};

TEST_P(ClipKindTest, WhatRisesAboveTheTopEdgeIsCut)
{
	OrthoCamera("Camera");
	eng::SceneObject &board = Board();
	Make(GetParam().kind, board);
	Render();
	EXPECT_PRED3(Near, Pixel(100, 110), Red, 0);   // inside the area
	EXPECT_PRED3(Near, Pixel(100, 123), Red, 0);   // just below its top edge
	EXPECT_PRED3(Near, Pixel(100, 127), Black, 0); // just above it
	EXPECT_PRED3(Near, Pixel(100, 160), Black, 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ClipKindTest,
	::testing::Values(ClipCase{"Sprite", Kind::Sprite}, ClipCase{"OpaqueMesh", Kind::OpaqueMesh},
		ClipCase{"TransparentMesh", Kind::TransparentMesh}, ClipCase{"Line", Kind::Line},
		ClipCase{"Particles", Kind::Particles}),
	[](const auto &info) { return std::string(info.param.name); });

TEST_F(GlClipTest, TheAreaMovesAndScalesWithItsObject)
{
	OrthoCamera("Camera");
	eng::SceneObject &board = Board();
	board.SetLocalPosition({0, -0.25f, 0});
	board.SetLocalScale({1.f, 2.f, 1.f}); // the top edge at -0.25 + 2 × 0.25 = 0.25 again, the bottom at -1.25
	Sprite("Tile", SolidPicture(1, 1, {1, 0, 0, 1}), {0, 0.2f, 0}, &board); // y from -0.85 to 1.15
	Render();
	EXPECT_PRED3(Near, Pixel(100, 123), Red, 0);
	EXPECT_PRED3(Near, Pixel(100, 127), Black, 0);
	EXPECT_PRED3(Near, Pixel(100, 20), Red, 0); // the area's bottom is off the screen

	board.SetLocalPosition({0, 0.25f, 0}); // now the top edge is at 0.75 (row 175)
	Render();
	EXPECT_PRED3(Near, Pixel(100, 172), Red, 0);
	EXPECT_PRED3(Near, Pixel(100, 178), Black, 0);
}

TEST_F(GlClipTest, WhatIsOutsideAnyAreaIsNotCut)
{
	OrthoCamera("Camera");
	eng::SceneObject &board = Board();
	Sprite("Tile", SolidPicture(1, 1, {1, 0, 0, 1}), {0, 0.3f, 0}, &board).sortingOrder = 0;
	// Drawn after the clipped tile (higher order): the cut must not stay on for it.
	Sprite("Free", SolidPicture(1, 1, {0, 0, 1, 1}), {0.6f, 0.3f, 0}).sortingOrder = 1;
	Render();
	EXPECT_PRED3(Near, Pixel(170, 160), Blue, 0);
	EXPECT_PRED3(Near, Pixel(60, 160), Black, 0);
}

TEST_F(GlClipTest, AnUnclippedGroupLeavesTheAreaAndAClippedOneStaysIn)
{
	OrthoCamera("Camera");
	eng::SceneObject &board = Board();
	eng::SceneObject &flying = world->CreateObject("Flying", &board);
	auto *group = flying.AddComponent<eng::SortingGroup>();
	Sprite("Tile", SolidPicture(1, 1, {1, 0, 0, 1}), {0, 0.3f, 0}, &flying);
	Render();
	EXPECT_PRED3(Near, Pixel(100, 160), Black, 0);
	group->clipped = false;
	Render();
	EXPECT_PRED3(Near, Pixel(100, 160), Red, 0);
	EXPECT_PRED3(Near, Pixel(100, 110), Red, 0);
}

TEST_F(GlClipTest, AnAreaWithNothingOnScreenDrawsNothing)
{
	OrthoCamera("Camera");
	eng::SceneObject &board = Board({-0.5f, 3.f, 0.5f, 4.f}); // above the screen
	Sprite("Tile", SolidPicture(1, 1, {1, 0, 0, 1}), {0, 0.3f, 0}, &board);
	Render();
	EXPECT_PRED3(Near, Pixel(100, 110), Black, 0);
	EXPECT_PRED3(Near, Pixel(100, 160), Black, 0);
}

TEST_F(GlClipTest, AnOutlineOfAClippedTileStillShows)
{
	// Outline masks use scissors of their own: a clip on the pass must not spoil them.
	OrthoCamera("Camera");
	eng::SceneObject &board = Board({-1.f, -1.f, 1.f, 1.f});
	eng::SceneObject &tile = world->CreateObject("Tile", &board);
	Sprite("Bg", SolidPicture(1, 1, {1, 1, 1, 1}), {0, 0, 0}, &tile);
	auto *outline = tile.AddComponent<eng::Outline>();
	outline->SetOutlineColor({1, 0, 1, 1});
	outline->SetOutlineWidth(8.f);
	Render();
	EXPECT_PRED3(Near, Pixel(153, 100), Rgba(255, 0, 255, 255), 40);
	EXPECT_PRED3(Near, Pixel(100, 100), Rgba(255, 255, 255, 255), 0);
}

// Sorting groups add their order to everything below them.
struct GroupCase {
	const char *name;
	int groupOrder;  // the group around the first (red) sprite
	int innerOrder;  // a nested group inside it
	int secondOrder; // the blue sprite, later in the hierarchy
	bool firstOnTop;
};

void PrintTo(const GroupCase &c, std::ostream *os)
{
	*os << c.name;
}

class GroupOrderTest : public GlClipTest, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(GroupOrderTest, AGroupsOrderLiftsWhatIsBelowIt)
{
	const GroupCase &c = GetParam();
	OrthoCamera("Camera");
	eng::SceneObject &outer = world->CreateObject("Outer");
	outer.AddComponent<eng::SortingGroup>()->sortingOrder = c.groupOrder;
	eng::SceneObject &inner = world->CreateObject("Inner", &outer);
	inner.AddComponent<eng::SortingGroup>()->sortingOrder = c.innerOrder;
	Sprite("First", SolidPicture(1, 1, {1, 0, 0, 1}), {0, 0, 0}, &inner);
	Sprite("Second", SolidPicture(1, 1, {0, 0, 1, 1}), {0.2f, 0, 0}).sortingOrder = c.secondOrder;
	Render();
	EXPECT_PRED3(Near, Pixel(100, 100), c.firstOnTop ? Red : Blue, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, GroupOrderTest,
	::testing::Values(GroupCase{"NoLiftLaterOnTop", 0, 0, 0, false}, GroupCase{"LiftedAbove", 1, 0, 0, true},
		GroupCase{"NestedGroupsAddUp", 1, 1, 1, true}, GroupCase{"NestedBelowStaysBelow", 1, -1, 1, false},
		GroupCase{"HigherOrderStillWins", 2, 0, 3, false}),
	[](const auto &info) { return std::string(info.param.name); });

} // namespace
