// How the end-of-stage screens read on a 16 : 9 and a 19.5 : 9 phone: the
// bursts of stars of the won stage and of the win menu stay on the screen and
// keep off every text and button for the whole burst, the menus' panels keep
// clear of the screen's sides, and the fail menu shows a sad face above its
// title, clear of the title and of its two buttons.
#include "app/Registration.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "level/GameSession.h"
#include "platform/headless/HeadlessRunner.h"
#include "shared/UiManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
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

// Every text that shows words and every button under `root`, outside `skip`.
std::vector<const eng::SceneObject *> TextsAndButtons(const eng::SceneObject &root, const eng::SceneObject &skip)
{
	std::vector<const eng::SceneObject *> found;
	if(&root == &skip || !root.ActiveInHierarchy())
		return found;
	const eng::Text *text = root.GetComponent<eng::Text>();
	if((text && !text->text.empty() && text->color.a > 0.f) || root.GetComponent<eng::Button>())
		found.push_back(&root);
	for(const eng::SceneObject *child : root.Children())
	{
		const std::vector<const eng::SceneObject *> more = TextsAndButtons(*child, skip);
		found.insert(found.end(), more.begin(), more.end());
	}
	return found;
}

class MenuLookTest : public ::testing::TestWithParam<glm::ivec2> {
protected:
	void SetUp() override
	{
		RegisterAllTypes();
		eng::HeadlessOptions options;
		options.content = ContentFolder();
		options.screen = GetParam();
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

	// Steps through a whole burst (1.1 s) from the frame its screen shows and
	// checks each frame that no spark leaves the screen or covers a text or a
	// button of `screen`.
	void ExpectBurstOnScreenAndClear(const eng::SceneObject &burst, const eng::SceneObject &screen)
	{
		std::vector<eng::SceneObject *> sparks;
		for(eng::SceneObject *ray : burst.Children())
			sparks.push_back(ray->Children().front());
		ASSERT_EQ(sparks.size(), 12u);
		const Box edges = BoxOf(Find("Canvas"));
		const std::vector<const eng::SceneObject *> others = TextsAndButtons(screen, burst);
		ASSERT_GE(others.size(), 2u);
		int seen = 0;
		for(int frame = 1; frame <= 66; ++frame)
		{
			for(eng::SceneObject *spark : sparks)
			{
				if(spark->GetComponent<eng::Image>()->color.a <= 0.f)
					continue;
				++seen;
				const Box b = BoxOf(*spark);
				ASSERT_TRUE(b.Inside(edges)) << spark->Parent()->Name() << " off the screen at frame " << frame << ": "
											 << testing::PrintToString(b);
				for(const eng::SceneObject *other : others)
					ASSERT_FALSE(b.Overlaps(BoxOf(*other)))
						<< spark->Parent()->Name() << " on " << other->Name() << " at frame " << frame << ": "
						<< testing::PrintToString(b) << " against " << testing::PrintToString(BoxOf(*other));
			}
			runner->Step();
		}
		EXPECT_GT(seen, 12 * 40) << "the sparks show for most of the burst";
	}

	std::unique_ptr<eng::HeadlessRunner> runner;
};

TEST_P(MenuLookTest, AWonStagesBurstStaysOnTheScreenClearOfItsTextsAndButtons)
{
	wl::UiManager &hud = *wl::UiManager::THIS(runner->GetWorld());
	eng::SceneObject &next = hud._nextButtion->Object();
	hud._gameStartButtons->Object().SetActive(false);
	next.SetActive(true);
	runner->Step();
	const std::vector<const eng::SceneObject *> others = TextsAndButtons(Find("Canvas"), Find("Canvas/Guide"));
	const auto has = [&](const char *name) {
		return std::any_of(others.begin(), others.end(), [&](const eng::SceneObject *o) { return o->Name() == name; });
	};
	ASSERT_TRUE(has("Done") && has("NextStageButton") && has("SoundToggle")) << "the screen's texts and buttons";
	eng::SceneObject &burst = *next.FindChild("Burst");
	ExpectBurstOnScreenAndClear(burst, Find("Canvas"));
	// Where the burst ends: a fan over "Stage complete!", no higher than two of its lines.
	const Box done = BoxOf(*next.FindChild("Done"));
	const float line = done.max.y - done.min.y;
	for(eng::SceneObject *ray : burst.Children())
	{
		const glm::vec3 at = ray->Children().front()->Position();
		EXPECT_GT(at.y, done.max.y) << ray->Name();
		EXPECT_LT(at.y, done.max.y + 2.f * line) << ray->Name();
		EXPECT_LT(std::abs(at.x - (done.min.x + done.max.x) / 2.f), (done.max.x - done.min.x) * 0.4f) << ray->Name();
	}
}

TEST_P(MenuLookTest, TheWinMenusBurstStaysOnTheScreenClearOfItsTextsAndButtons)
{
	wl::UiManager &hud = *wl::UiManager::THIS(runner->GetWorld());
	hud._winMenu->SetActive(true);
	runner->Step();
	ExpectBurstOnScreenAndClear(Find("Canvas/WinMenu/Panel/Burst"), Find("Canvas/WinMenu"));
}

TEST_P(MenuLookTest, TheWinMenusBurstRingsTheStarsAndNeverCrossesItsTexts)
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

TEST_P(MenuLookTest, TheFailMenuShowsASadFaceAboveItsTitleClearOfItsButtons)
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

// Each menu's panel leaves the dimmed game showing at both sides: a margin of
// at least 3 % of the screen's width.
TEST_P(MenuLookTest, EachMenusPanelKeepsAMarginFromTheScreensSides)
{
	wl::UiManager &hud = *wl::UiManager::THIS(runner->GetWorld());
	hud._winMenu->SetActive(true);
	hud._failMenu->SetActive(true);
	runner->Step();
	const Box screen = BoxOf(Find("Canvas"));
	const float margin = 0.03f * (screen.max.x - screen.min.x);
	for(const char *panel : {"Canvas/WinMenu/Panel", "Canvas/FailMenu/Panel"})
	{
		const Box b = BoxOf(Find(panel));
		EXPECT_GE(b.min.x, screen.min.x + margin) << panel;
		EXPECT_LE(b.max.x, screen.max.x - margin) << panel;
	}
}

INSTANTIATE_TEST_SUITE_P(Screens, MenuLookTest, ::testing::Values(glm::ivec2(1080, 1920), glm::ivec2(1080, 2340)),
	[](const ::testing::TestParamInfo<glm::ivec2> &info) {
		return std::to_string(info.param.x) + "x" + std::to_string(info.param.y);
	});

} // namespace
