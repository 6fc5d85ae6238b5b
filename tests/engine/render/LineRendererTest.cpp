/*
 * Checks the data a line renderer keeps: its points, its colours and widths from start to end, and
 * the space its points are read in. The point count is set first and the points are then written
 * by index, because an index outside the count is logged and ignored. Nothing is drawn here; the
 * tests read the values back, and one of them does so from a clone.
 */
#include "engine/render/LineRenderer.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

namespace {

// The members initialise from top to bottom and depend on that order: the object needs the world
// and the line needs the object.
class LineRendererTest : public ::testing::Test {
protected:
	eng::World world;
	eng::SceneObject &object = world.CreateObject("Line");
	eng::LineRenderer &line = *object.AddComponent<eng::LineRenderer>();
};

TEST_F(LineRendererTest, PointsAndColoursOfASegment)
{
	const eng::Color chain(0.9f, 0.2f, 0.1f, 1.f);
	line.SetPositionCount(2);
	line.startColor = chain;
	line.endColor = chain;
	line.SetPosition(0, {1, 2, 3});
	line.SetPosition(1, {4, 5, 6});
	EXPECT_EQ(line.PositionCount(), 2);
	EXPECT_EQ(line.GetPosition(0), glm::vec3(1, 2, 3));
	EXPECT_EQ(line.GetPosition(1), glm::vec3(4, 5, 6));
	// The argument is a position along the line from 0 to 1, not a point index.
	EXPECT_EQ(line.ColorAt(0), chain);
	EXPECT_EQ(line.ColorAt(1), chain);
	EXPECT_TRUE(line.IsVisible());
	// Zero points hides the line and keeps its colours.
	line.SetPositionCount(0);
	EXPECT_FALSE(line.IsVisible());
	EXPECT_EQ(line.startColor, chain);
}

TEST_F(LineRendererTest, GrowingKeepsPointsAndNewOnesStartAtTheOrigin)
{
	line.SetPositionCount(1);
	line.SetPosition(0, {7, 7, 7});
	// Growing must keep point 0, and the points it adds read as zero until they are set.
	line.SetPositionCount(3);
	EXPECT_EQ(line.GetPosition(0), glm::vec3(7, 7, 7));
	EXPECT_EQ(line.GetPosition(2), glm::vec3(0.f));
}

TEST_F(LineRendererTest, IndexOutsideThePointsIsLoggedAndChangesNothing)
{
	eng::LogCapture log;
	line.SetPositionCount(2);
	// With two points the valid indices are 0 and 1, so 2 is the first one outside.
	line.SetPosition(2, {1, 1, 1});
	line.SetPosition(-1, {1, 1, 1});
	EXPECT_EQ(line.GetPosition(5), glm::vec3(0.f));
	// A negative count is logged and leaves the line with 0 points, not with the two it had.
	line.SetPositionCount(-4);
	EXPECT_EQ(log.Count("LineRenderer.SetPosition: index out of range"), 2);
	EXPECT_EQ(log.Count("LineRenderer.GetPosition: index out of range"), 1);
	EXPECT_EQ(log.Count("may not be negative"), 1);
	EXPECT_EQ(line.PositionCount(), 0);
}

TEST_F(LineRendererTest, ColourAndWidthRunFromStartToEnd)
{
	line.startColor = eng::Color(1, 0, 0, 1);
	line.endColor = eng::Color(0, 0, 1, 0);
	line.startWidth = 0.2f;
	line.endWidth = 0.f;
	EXPECT_EQ(line.ColorAt(0.5f), eng::Color(0.5f, 0, 0.5f, 0.5f));
	// A quarter of the way from 0.2 to 0 is 0.2 - 0.25 * 0.2 = 0.15. The colour blends the same
	// way, alpha included.
	EXPECT_FLOAT_EQ(line.WidthAt(0.25f), 0.15f);
	// Beyond the end the colour is held at the end colour instead of being extrapolated.
	EXPECT_EQ(line.ColorAt(2.f), line.endColor);
}

TEST_F(LineRendererTest, LocalPointsFollowTheObject)
{
	object.SetLocalPosition({10, 0, 0});
	line.SetPositionCount(2);
	line.SetPosition(1, {0, 1, 0});
	// World space is the default, so the object's offset of 10 is not applied until the flag is
	// cleared.
	EXPECT_EQ(line.WorldPosition(1), glm::vec3(0, 1, 0));
	line.useWorldSpace = false;
	EXPECT_EQ(line.WorldPosition(1), glm::vec3(10, 1, 0));
}

TEST_F(LineRendererTest, CloneCarriesPointsColoursAndWidths)
{
	line.SetPositionCount(2);
	line.SetPosition(1, {3, 0, 0});
	line.startColor = eng::Color(0, 1, 0);
	line.endWidth = 0.5f;
	eng::LineRenderer *clone = world.Instantiate(line);
	ASSERT_NE(clone, nullptr);
	EXPECT_EQ(clone->positions, line.positions);
	EXPECT_EQ(clone->startColor, line.startColor);
	EXPECT_EQ(clone->endWidth, 0.5f);
	// Writing to the clone shows that it owns its points and does not share them with the
	// original.
	clone->SetPosition(1, {9, 9, 9});
	EXPECT_EQ(line.GetPosition(1), glm::vec3(3, 0, 0));
}

} // namespace
