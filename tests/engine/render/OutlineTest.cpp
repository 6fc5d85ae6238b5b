/*
 * Checks when an outline asks to be refreshed, when it counts as drawn, and how its mode loads
 * from text. Setters raise a flag, Refresh lowers it and counts the call, and being drawn depends
 * on both the mode and the object's active state.
 */
#include "engine/render/Outline.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct ChangeCase {
	const char *name;
	std::function<void(eng::Outline &)> change;
};

class OutlineRefreshTest : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(OutlineRefreshTest, ChangeRaisesTheRefreshFlag)
{
	eng::World world;
	auto *outline = world.CreateObject("Tile").AddComponent<eng::Outline>();
	// The first Refresh clears whatever a new outline starts with, so the flag seen later can only
	// come from the change. It also counts, which is why the total below is 2.
	outline->Refresh();
	ASSERT_FALSE(outline->NeedsRefresh());
	GetParam().change(*outline);
	EXPECT_TRUE(outline->NeedsRefresh());
	outline->Refresh();
	EXPECT_FALSE(outline->NeedsRefresh());
	EXPECT_EQ(outline->RefreshCount(), 2u);
}

// The sameColour case fixes that a setter raises the flag even when the value stays equal.
INSTANTIATE_TEST_SUITE_P(Changes, OutlineRefreshTest,
	::testing::Values(ChangeCase{"colour", [](eng::Outline &o) { o.SetOutlineColor(eng::Color(1, 0, 0)); }},
		ChangeCase{"sameColour", [](eng::Outline &o) { o.SetOutlineColor(o.OutlineColor()); }},
		ChangeCase{"mode", [](eng::Outline &o) { o.SetMode(eng::OutlineMode::OutlineHidden); }},
		ChangeCase{"width", [](eng::Outline &o) { o.SetOutlineWidth(4); }}),
	[](const auto &info) { return std::string(info.param.name); });

TEST(OutlineTest, ColourIsKeptAndHiddenModeIsNotDrawn)
{
	eng::World world;
	auto *outline = world.CreateObject("Tile").AddComponent<eng::Outline>();
	const eng::Color kind(0.2f, 0.8f, 0.3f, 1.f);
	outline->SetOutlineColor(kind);
	EXPECT_EQ(outline->OutlineColor(), kind);
	EXPECT_TRUE(outline->IsDrawn());
	outline->SetMode(eng::OutlineMode::OutlineHidden);
	EXPECT_FALSE(outline->IsDrawn());
	// Hidden keeps the colour for when it is drawn again.
	EXPECT_EQ(outline->OutlineColor(), kind);
	// The mode is made visible again first, so that only the inactive object can explain the
	// result.
	outline->SetMode(eng::OutlineMode::OutlineAll);
	outline->Object().SetActive(false);
	EXPECT_FALSE(outline->IsDrawn());
}

TEST(OutlineTest, ModeLoadsByName)
{
	eng::ErrorCollector errors;
	eng::OutlineMode mode = eng::OutlineMode::OutlineAll;
	eng::FieldTraits<eng::OutlineMode>::Load(mode, "OutlineHidden", errors, "/mode");
	EXPECT_EQ(mode, eng::OutlineMode::OutlineHidden);
	// The short name is refused. The earlier load added no error, so exactly one is collected, and
	// it lists the accepted names.
	eng::FieldTraits<eng::OutlineMode>::Load(mode, "Hidden", errors, "/mode");
	ASSERT_EQ(errors.errors.size(), 1u);
	EXPECT_NE(errors.errors[0].find("OutlineAll|OutlineHidden"), std::string::npos);
}

} // namespace
