// How the end-of-level menus read: the win menu's burst of stars keeps off
// its title and message for the whole burst, and the fail menu shows a sad
// face above its title, clear of the title and of its two buttons.
#include "app/Registration.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "level/GameSession.h"
#include "platform/headless/HeadlessRunner.h"
#include "shared/UiManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using wltest::ContentFolder;

// An object's rectangle on the canvas, as the bounds of its four world corners.
struct Box {
	glm::vec2 min, max;
	bool Overlaps(const Box &o) const
	{
		return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y;
	}
	bool Inside(const Box &o) const
	{
		return min.x >= o.min.x && min.y >= o.min.y && max.x <= o.max.x && max.y <= o.max.y;
	}
};

Box BoxOf(const eng::SceneObject &object)
{
	std::array<glm::vec3, 4> c;
	object.GetComponent<eng::RectTransform>()->GetWorldCorners(c);
	Box b{glm::vec2(c[0]), glm::vec2(c[0])};
	for(const glm::vec3 &p : c)
	{
		b.min = glm::min(b.min, glm::vec2(p));
		b.max = glm::max(b.max, glm::vec2(p));
	}
	return b;
}

void PrintTo(const Box &b, std::ostream *os)
{
	*os << "(" << b.min.x << ", " << b.min.y << ")-(" << b.max.x << ", " << b.max.y << ")";
}

class MenuLookTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		RegisterAllTypes();
		eng::HeadlessOptions options;
		options.content = ContentFolder();
		options.screen = {1080, 1920};
		options.seed = 11;
		runner = std::make_unique<eng::HeadlessRunner>(options);
		runner->GetSettings().SetInt("FirstPlay", 1); // no tutorial
		ASSERT_TRUE(runner->LoadScene("scenes/game.json"));
		runner->Step();
	}

	eng::SceneObject &Find(const std::string &path)
	{
		eng::SceneObject *o = runner->GetWorld().Find(path);
		if(!o)
			throw std::runtime_error("no " + path);
		return *o;
	}

	std::unique_ptr<eng::HeadlessRunner> runner;
};

TEST_F(MenuLookTest, TheWinMenusBurstRingsTheStarsAndNeverCrossesItsTexts)
{
	wl::UiManager &hud = *wl::UiManager::THIS(runner->GetWorld());
	eng::SceneObject &burst = Find("Canvas/WinMenu/Panel/Burst");
	const std::vector<eng::SceneObject *> texts = {&Find("Canvas/WinMenu/Panel/Title"),
		&Find("Canvas/WinMenu/Panel/Message")};
	const std::vector<eng::SceneObject *> stars = {&Find("Canvas/WinMenu/Panel/Star0"),
		&Find("Canvas/WinMenu/Panel/Star1"), &Find("Canvas/WinMenu/Panel/Star2")};
	std::vector<eng::SceneObject *> sparks;
	for(eng::SceneObject *ray : burst.Children())
		sparks.push_back(ray->Children().front());
	ASSERT_EQ(sparks.size(), 12u);

	hud._winMenu->SetActive(true);
	runner->Step();
	const Box panel = BoxOf(Find("Canvas/WinMenu/Panel"));
	// Frame by frame through the whole burst (1.1 s): no spark crosses a text.
	for(int frame = 1; frame <= 66; ++frame)
	{
		for(eng::SceneObject *spark : sparks)
			for(eng::SceneObject *text : texts)
				ASSERT_FALSE(BoxOf(*spark).Overlaps(BoxOf(*text)))
					<< spark->Parent()->Name() << " on " << text->Name() << " at frame " << frame << ": "
					<< testing::PrintToString(BoxOf(*spark)) << " against " << testing::PrintToString(BoxOf(*text));
		if(frame == 60) // near its end, the ring stands out round the stars and within the panel
			for(eng::SceneObject *spark : sparks)
			{
				EXPECT_NEAR(spark->Parent()->LocalScale().x, 1.12f, 0.03f) << spark->Parent()->Name();
				EXPECT_GT(spark->GetComponent<eng::Image>()->color.a, 0.f) << spark->Parent()->Name();
				EXPECT_TRUE(BoxOf(*spark).Inside(panel)) << spark->Parent()->Name();
				for(eng::SceneObject *star : stars)
					EXPECT_FALSE(BoxOf(*spark).Overlaps(BoxOf(*star)))
						<< spark->Parent()->Name() << " hides behind " << star->Name();
			}
		runner->Step();
	}
}

TEST_F(MenuLookTest, TheFailMenuShowsASadFaceAboveItsTitleClearOfItsButtons)
{
	wl::UiManager &hud = *wl::UiManager::THIS(runner->GetWorld());
	hud._failMenu->SetActive(true);
	runner->Step();
	eng::SceneObject &face = Find("Canvas/FailMenu/Panel/Face");
	ASSERT_TRUE(face.ActiveInHierarchy());
	const eng::Image &picture = *face.GetComponent<eng::Image>();
	ASSERT_NE(picture.sprite, nullptr);
	EXPECT_EQ(picture.sprite->Path(), "pictures/sad_face.png");
	EXPECT_GT(picture.color.a, 0.99f);

	const Box panel = BoxOf(Find("Canvas/FailMenu/Panel"));
	const Box title = BoxOf(Find("Canvas/FailMenu/Panel/Title"));
	const Box message = BoxOf(Find("Canvas/FailMenu/Panel/Message"));
	// Over a few seconds of its sway the face stays in the panel, above the title.
	for(int frame = 0; frame < 240; frame += 20)
	{
		const Box f = BoxOf(face);
		EXPECT_TRUE(f.Inside(panel)) << "frame " << frame;
		EXPECT_GE(f.min.y, title.max.y) << "frame " << frame;
		EXPECT_GT(f.max.x - f.min.x, (panel.max.x - panel.min.x) * 0.1f) << "big enough to read";
		runner->Step(20);
	}
	EXPECT_FALSE(title.Overlaps(message));
	for(const char *button : {"RetryButton", "BackButton"})
		EXPECT_FALSE(message.Overlaps(BoxOf(Find(std::string("Canvas/FailMenu/Panel/") + button)))) << button;
}

} // namespace
