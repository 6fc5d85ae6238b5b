/*
 * Checks which graphic a screen point lands on and when a button turns a press and release into a
 * click. Raycast tests build panels on a canvas and query the UI system directly, comparing object
 * names from topmost down. Button tests queue pointer events and step the world, because a click
 * is produced while a frame runs. Listeners and the content target write to one shared journal, so
 * a test can check the order of calls as well as their number. The world owns the objects and
 * components; the fixtures hold plain pointers into it.
 */
#include "engine/ui/UISystem.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RaycastFilter.h"
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A plain quad graphic.
class Panel : public eng::Graphic {
	ENG_COMPONENT(Panel, eng::Graphic)
};
// Panel gives content nothing to set or call, so its description is empty; compare Counter, which
// has to register an operation.
void Panel::Describe(eng::TypeBuilder<Panel> &) {}
ENG_DEFINE_COMPONENT(Panel)

// A filter that answers as told and remembers what it was asked.
class Gate : public eng::Component, public eng::RaycastFilter {
	ENG_COMPONENT(Gate, eng::Component)
public:
	bool answer = true;
	bool fail = false;
	int asked = 0;
	glm::vec2 lastPoint{0.f};
	eng::Camera *lastCamera = nullptr;
	bool IsRaycastLocationValid(glm::vec2 screenPoint, eng::Camera *eventCamera) override
	{
		// The call is recorded before the possible throw, so asked, lastPoint and lastCamera are
		// up to date even when the filter fails.
		++asked;
		lastPoint = screenPoint;
		lastCamera = eventCamera;
		if(fail)
			throw eng::MissingReference("reference to a destroyed object");
		return answer;
	}
};
void Gate::Describe(eng::TypeBuilder<Gate> &) {}
ENG_DEFINE_COMPONENT(Gate)

// The target of content events.
class Counter : public eng::Component {
	ENG_COMPONENT(Counter, eng::Component)
public:
	int pokes = 0;
	// Not owned. When null, Poke still counts but leaves no trace in a journal.
	std::vector<std::string> *journal = nullptr;
	void Poke()
	{
		++pokes;
		if(journal)
			journal->push_back("content");
	}
};
void Counter::Describe(eng::TypeBuilder<Counter> &t)
{
	// Content events find the method by this string, so it must match the name put into
	// onClick.calls.
	t.Operation("Poke", &Counter::Poke);
}
ENG_DEFINE_COMPONENT(Counter)

class UITest : public ::testing::Test {
protected:
	// The canvas is left without a camera, which makes it an overlay: filters receive a null
	// camera, and panel sizes and offsets equal screen pixels.
	void SetUp() override
	{
		world.SetScreenSize({1080, 1920});
		canvasObject = &world.CreateObject("Canvas");
		canvas = canvasObject->AddComponent<eng::Canvas>();
	}
	// A panel of a size at an anchored position from the parent's centre.
	Panel &AddPanel(const std::string &name, eng::SceneObject *parent, glm::vec2 at, glm::vec2 size)
	{
		// A null parent means the fixture's canvas. Siblings created later lie on top, so the
		// order of AddPanel calls matters to the tests.
		eng::SceneObject &o = world.CreateObject(name, parent ? parent : canvasObject);
		auto *rect = o.AddComponent<eng::RectTransform>();
		rect->sizeDelta = size;
		rect->SetAnchoredPosition(at);
		return *o.AddComponent<Panel>();
	}
	// Raycasts without stepping the world, so changes made just before the call must already
	// count. The names keep the order of the hits, topmost first.
	std::vector<std::string> Names(glm::vec2 screen)
	{
		std::vector<std::string> names;
		for(const eng::UIEntry &hit : world.System<eng::UISystem>().RaycastAll(screen))
			names.push_back(hit.graphic->Object().Name());
		return names;
	}
	// Press and release fall in separate frames, so the pressed button has to be remembered from
	// one step to the next.
	void Tap(glm::vec2 down, glm::vec2 up)
	{
		world.GetInput().QueuePointerDown(down);
		world.Step(1 / 60.f);
		world.GetInput().QueuePointerUp(up);
		world.Step(1 / 60.f);
	}
	eng::World world;
	eng::SceneObject *canvasObject = nullptr;
	eng::Canvas *canvas = nullptr;
};

// Half of the 1080 x 1920 screen set in SetUp; the two must change together.
const glm::vec2 centre{540, 960};

TEST_F(UITest, HitsComeTopmostFirst)
{
	Panel &back = AddPanel("Back", nullptr, {0, 0}, {1080, 1920});
	AddPanel("Early", &back.Object(), {0, 0}, {200, 200});
	// Late spans -50 to 150 pixels in x from the screen centre, and its child, shifted back by 50,
	// spans -10 to 10. Both therefore cover the centre, but neither covers the point 80 pixels to
	// its left.
	Panel &late = AddPanel("Late", &back.Object(), {50, 0}, {200, 200});
	AddPanel("LateChild", &late.Object(), {-50, 0}, {20, 20}); // over the centre

	// Another canvas, created later but sorted below, and one sorted above.
	eng::SceneObject &belowRoot = world.CreateObject("BelowCanvas");
	belowRoot.AddComponent<eng::Canvas>()->sortingOrder = -1;
	AddPanel("Below", &belowRoot, {0, 0}, {400, 400});
	eng::SceneObject &aboveRoot = world.CreateObject("AboveCanvas");
	aboveRoot.AddComponent<eng::Canvas>()->sortingOrder = 5;
	AddPanel("Above", &aboveRoot, {0, 0}, {40, 40});

	// Sorting order decides between canvases (5, 0, -1), whatever their creation order. Within a
	// canvas a child comes before its parent and a later sibling before an earlier one.
	const std::vector<std::string> expected = {"Above", "LateChild", "Late", "Early", "Back", "Below"};
	EXPECT_EQ(Names(centre), expected);
	// At -80 Early (-100 to 100) and Below (-200 to 200) are still hit, while Above (-20 to 20) is
	// missed.
	EXPECT_EQ(Names(centre + glm::vec2(-80, 0)), (std::vector<std::string>{"Early", "Back", "Below"}));
	eng::UIEntry top;
	ASSERT_TRUE(world.System<eng::UISystem>().RaycastTop(centre, top));
	EXPECT_EQ(top.graphic->Object().Name(), "Above");
}

TEST_F(UITest, DrawListRunsBackToFront)
{
	// Created after the fixture's canvas but before its panels; its sorting order of 2 puts Popup
	// last in the list, thus in front.
	eng::SceneObject &topRoot = world.CreateObject("TopCanvas");
	topRoot.AddComponent<eng::Canvas>()->sortingOrder = 2;
	AddPanel("Popup", &topRoot, {0, 0}, {10, 10});
	Panel &back = AddPanel("Back", nullptr, {0, 0}, {10, 10});
	back.raycastTarget = false; // drawn all the same
	AddPanel("Front", &back.Object(), {500, 0}, {10, 10});
	AddPanel("Hidden", nullptr, {0, 0}, {10, 10}).Object().SetActive(false);

	std::vector<eng::UIEntry> list;
	world.System<eng::UISystem>().DrawList(list);
	std::vector<std::string> names;
	for(const eng::UIEntry &e : list)
		names.push_back(e.graphic->Object().Name());
	EXPECT_EQ(names, (std::vector<std::string>{"Back", "Front", "Popup"}));
	ASSERT_EQ(list.size(), 3u);
	EXPECT_EQ(list[0].canvas, canvas);
	EXPECT_EQ(list[2].sortingOrder, 2);
}

TEST_F(UITest, OnlyEnabledTouchTargetsOnActiveObjectsCount)
{
	Panel &off = AddPanel("NotATarget", nullptr, {0, 0}, {100, 100});
	off.raycastTarget = false;
	Panel &disabled = AddPanel("Disabled", nullptr, {0, 0}, {100, 100});
	disabled.SetEnabled(false);
	Panel &hidden = AddPanel("Hidden", nullptr, {0, 0}, {100, 100});
	hidden.Object().SetActive(false);
	Panel &parentHidden = AddPanel("HiddenParent", nullptr, {0, 0}, {10, 10});
	parentHidden.raycastTarget = false;
	// This panel is itself active and a raycast target; the inactive parent alone must rule it
	// out.
	AddPanel("UnderHiddenParent", &parentHidden.Object(), {0, 0}, {100, 100});
	parentHidden.Object().SetActive(false);
	AddPanel("Visible", nullptr, {0, 0}, {100, 100});

	EXPECT_EQ(Names(centre), std::vector<std::string>{"Visible"});
	canvas->SetEnabled(false);
	EXPECT_TRUE(Names(centre).empty()) << "a disabled canvas catches nothing";
}

TEST_F(UITest, AFilterVetoesTheHitOfItsGraphicAndOfEverythingBelowIt)
{
	Panel &overlay = AddPanel("Overlay", nullptr, {0, 0}, {1080, 1920});
	Panel &inner = AddPanel("Inner", &overlay.Object(), {0, 0}, {100, 100});
	// The gates sit on different levels: one beside the inner graphic, one on its parent. A hit on
	// Inner needs the consent of both, a hit on Overlay just that of the parent's gate.
	auto *ownGate = inner.Object().AddComponent<Gate>();
	auto *parentGate = overlay.Object().AddComponent<Gate>();

	EXPECT_EQ(Names(centre), (std::vector<std::string>{"Inner", "Overlay"}));
	EXPECT_EQ(ownGate->lastPoint, centre);
	EXPECT_EQ(parentGate->lastCamera, nullptr) << "an overlay canvas raycasts without a camera";

	ownGate->answer = false;
	EXPECT_EQ(Names(centre), std::vector<std::string>{"Overlay"});
	ownGate->answer = true;
	parentGate->answer = false;
	EXPECT_TRUE(Names(centre).empty()) << "the parent's filter decides for its children too";

	parentGate->SetEnabled(false);
	EXPECT_EQ(Names(centre), (std::vector<std::string>{"Inner", "Overlay"})) << "disabled filters are not asked";
}

TEST_F(UITest, FiltersAboveTheCanvasAreNotAsked)
{
	eng::SceneObject &holder = world.CreateObject("Holder");
	auto *outside = holder.AddComponent<Gate>();
	outside->answer = false;
	// The canvas now hangs below a refusing filter. The search upwards from a graphic includes the
	// canvas's own object and stops there, so the single raycast asks onCanvas once and outside
	// not at all.
	canvasObject->SetParent(&holder);
	auto *onCanvas = canvasObject->AddComponent<Gate>();
	AddPanel("Button", nullptr, {0, 0}, {100, 100});

	EXPECT_EQ(Names(centre), std::vector<std::string>{"Button"});
	EXPECT_EQ(outside->asked, 0);
	EXPECT_EQ(onCanvas->asked, 1);
}

TEST_F(UITest, AFilterThatFailsIsLoggedAndLetsTheTouchThrough)
{
	Panel &overlay = AddPanel("Overlay", nullptr, {0, 0}, {1080, 1920});
	// A filter that throws counts as a refusal: the graphic is dropped from the hits and the
	// exception ends up in the log instead of reaching the caller.
	overlay.Object().AddComponent<Gate>()->fail = true;
	eng::LogCapture log;
	EXPECT_TRUE(Names(centre).empty());
	EXPECT_TRUE(log.Contains("reference to a destroyed object"));
}

TEST_F(UITest, CameraCanvasesAreHitThroughTheirCamera)
{
	eng::SceneObject &view = world.CreateObject("UiCamera");
	view.SetPosition({0, 0, -10});
	auto *camera = view.AddComponent<eng::Camera>();
	camera->orthographic = true;
	camera->orthographicSize = 9.6f;
	canvas->camera = camera;
	// 540 + 270 = 810, and a width of 100 gives 760 to 860 in x, so the later query at 700 misses.
	Panel &panel = AddPanel("Panel", nullptr, {270, 0}, {100, 100}); // centred at pixel (810, 960)
	auto *gate = panel.Object().AddComponent<Gate>();
	world.Step(0.f);

	EXPECT_EQ(Names({810, 960}), std::vector<std::string>{"Panel"});
	EXPECT_EQ(gate->lastCamera, camera);
	EXPECT_TRUE(Names({700, 960}).empty());
}

TEST_F(UITest, AGraphicsOwnRaycastTestHasTheLastWord)
{
	// The override gets the point in screen pixels and can only narrow the rectangle. At 150
	// pixels Ring would accept, but the rectangle ends at 100, so there is no hit.
	class Ring : public Panel {
	public:
		bool Raycast(glm::vec2 screenPoint, eng::Camera *) override
		{
			return glm::distance(screenPoint, centre) > 20.f;
		}
	};
	eng::SceneObject &o = world.CreateObject("Ring", canvasObject);
	o.AddComponent<eng::RectTransform>()->sizeDelta = {200, 200};
	o.AddComponent(std::make_unique<Ring>());

	EXPECT_TRUE(Names(centre).empty()) << "the hole";
	EXPECT_EQ(Names(centre + glm::vec2(50, 0)), std::vector<std::string>{"Ring"});
	EXPECT_TRUE(Names(centre + glm::vec2(150, 0)).empty()) << "outside the rectangle";
}

TEST_F(UITest, PointerOverUIFollowsThePointer)
{
	EXPECT_FALSE(eng::UISystem::IsPointerOverUI(world));
	AddPanel("Button", nullptr, {0, 0}, {100, 100});
	world.GetInput().QueuePointerDown(centre);
	world.Step(1 / 60.f);
	EXPECT_TRUE(eng::UISystem::IsPointerOverUI(world));
	// The pointer moves while still held down; the answer follows its present position, not the
	// place of the press.
	world.GetInput().QueuePointerMove({100, 100});
	world.Step(1 / 60.f);
	EXPECT_FALSE(eng::UISystem::IsPointerOverUI(world));
}

// Uses a bare world rather than the fixture, whose SetUp would already add a canvas.
TEST(UISystem, AWorldWithoutUIIsNeverUnderThePointer)
{
	eng::World world;
	EXPECT_FALSE(eng::UISystem::IsPointerOverUI(world));
	EXPECT_EQ(world.FindSystem<eng::UISystem>(), nullptr) << "asking does not create the system";
}

class ButtonTest : public UITest {
protected:
	void SetUp() override
	{
		// Must come first: AddPanel needs the canvas that the base class creates.
		UITest::SetUp();
		Panel &face = AddPanel("StartButton", nullptr, {0, 0}, {200, 100});
		button = face.Object().AddComponent<eng::Button>();
		button->targetGraphic = &face;
		button->AddListener([this] { journal.push_back("code"); });
	}
	eng::Button *button = nullptr;
	std::vector<std::string> journal;
};

TEST_F(ButtonTest, PressAndReleaseOverTheButtonClickIt)
{
	struct Case {
		const char *name;
		glm::vec2 down, up;
		int clicks;
	};
	// The button covers 440 to 640 by 910 to 1010 pixels. An offset of (90, 40) stays within its
	// half size of (100, 50), while (100, 100) lies well outside.
	const Case cases[] = {
		{"press and release on it", centre, centre + glm::vec2(90, 40), 1},
		{"released elsewhere", centre, {100, 100}, 0},
		{"pressed elsewhere", {100, 100}, centre, 0},
	};
	for(const Case &c : cases)
	{
		journal.clear();
		Tap(c.down, c.up);
		EXPECT_EQ(static_cast<int>(journal.size()), c.clicks) << c.name;
	}
	// Down and up within one frame still clicks.
	journal.clear();
	world.GetInput().QueuePointerDown(centre);
	world.GetInput().QueuePointerUp(centre);
	world.Step(1 / 60.f);
	EXPECT_EQ(journal.size(), 1u);
}

TEST_F(ButtonTest, OnlyInteractableButtonsClick)
{
	button->interactable = false;
	Tap(centre, centre);
	EXPECT_TRUE(journal.empty());
	button->interactable = true;
	// Interactable is true again here, so the disabled component alone has to stop the click.
	button->SetEnabled(false);
	Tap(centre, centre);
	EXPECT_TRUE(journal.empty());
	button->SetEnabled(true);
	Tap(centre, centre);
	EXPECT_EQ(journal.size(), 1u);
}

TEST_F(ButtonTest, AGraphicAboveTheButtonTakesTheTouch)
{
	// The cover has no Button, yet as the later sibling it is the topmost hit, and the touch does
	// not fall through to the button beneath it.
	Panel &cover = AddPanel("GuideOverlay", nullptr, {0, 0}, {1080, 1920});
	Tap(centre, centre);
	EXPECT_TRUE(journal.empty());
	cover.Object().SetActive(false);
	Tap(centre, centre);
	EXPECT_EQ(journal.size(), 1u);
}

TEST_F(ButtonTest, AChildGraphicOfTheButtonClicksIt)
{
	// Label is the topmost hit and has no Button of its own, so the press must find the one on its
	// parent.
	AddPanel("Label", &button->Object(), {0, 0}, {50, 20});
	Tap(centre, centre);
	EXPECT_EQ(journal.size(), 1u);
}

TEST_F(ButtonTest, ContentEventRunsFirstAndSurvivesRemoveAllListeners)
{
	eng::SceneObject &target = world.CreateObject("GameManager");
	auto *counter = target.AddComponent<Counter>();
	counter->journal = &journal;
	button->onClick.calls.push_back({counter->Id(), "Poke", nullptr});

	Tap(centre, centre);
	EXPECT_EQ(journal, (std::vector<std::string>{"content", "code"}));

	journal.clear();
	// Removes the listeners added from code; the entry in onClick.calls stays, hence the second
	// poke.
	button->RemoveAllListeners();
	EXPECT_EQ(button->ListenerCount(), 0u);
	Tap(centre, centre);
	EXPECT_EQ(journal, std::vector<std::string>{"content"});
	EXPECT_EQ(counter->pokes, 2);
}

TEST_F(ButtonTest, AFailingListenerIsLoggedAndTheOthersStillRun)
{
	button->RemoveAllListeners();
	eng::Ref<eng::SceneObject> gone;
	// The reference is null, so using it fails inside the listener. Click must log that and go on
	// to the second one.
	button->AddListener([&] { gone->SetActive(false); });
	button->AddListener([&] { journal.push_back("second"); });
	eng::LogCapture log;
	button->Click();
	EXPECT_EQ(journal, std::vector<std::string>{"second"});
	EXPECT_TRUE(log.Contains("reference is null"));
}

TEST_F(ButtonTest, AListenerMayReplaceTheListenersWhileItRuns)
{
	button->RemoveAllListeners();
	// The replacement must not run in the click that adds it, or the journal would read once,
	// next, next. The lambda also uses its captures after removing itself, so Click has to keep a
	// running listener alive.
	button->AddListener([&] {
		journal.push_back("once");
		button->RemoveAllListeners();
		button->AddListener([&] { journal.push_back("next"); });
	});
	button->Click();
	button->Click();
	EXPECT_EQ(journal, (std::vector<std::string>{"once", "next"}));
}

TEST_F(ButtonTest, ADestroyedButtonDoesNotClickOnRelease)
{
	world.GetInput().QueuePointerDown(centre);
	world.Step(1 / 60.f);
	EXPECT_EQ(world.System<eng::UISystem>().PressedButton(), button);
	// Destroyed between press and release, when the UI system still remembers it as pressed; the
	// release must not reach it.
	world.Destroy(button->Object());
	world.GetInput().QueuePointerUp(centre);
	world.Step(1 / 60.f);
	EXPECT_TRUE(journal.empty());
}

} // namespace
