// The paint demo scene and its demonstration components, on the recording device.
#include "PaintRig.h"

#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/ui/ImmediateGui.h"
#include "engine/ui/Text.h"
#include "paint/PaintExample.h"
#include "paint/RandomRotate.h"
#include "paint/RandomVertColors.h"
#include "platform/headless/RecordingGui.h"

#include <cmath>
#include <set>

#include <glm/gtx/quaternion.hpp>

namespace {

using painttest::PaintRig;

// The composite blits into one target's paint textures so far.
size_t BatchesInto(const eng::HeadlessRenderDevice &device, const std::string &object)
{
	size_t n = 0;
	// Pass 0 alone is the composite: the same shader also grows the world positions in another
	// pass. The slash after the name keeps "Ball" from matching the textures of "Ball4".
	for(const eng::BlitRecord &b : device.Blits())
		if(b.pass == 0 && b.shader == "Hidden/PaintBlit" && b.destination.rfind("paint:/" + object + "/", 0) == 0)
			++n;
	return n;
}

class PaintDemoTest : public PaintRig {};

TEST_F(PaintDemoTest, ABallDroppedOnTheGlobePaintsItWhenItLands)
{
	ASSERT_TRUE(content.LoadScene(world, "scenes/paint-demo.json"));
	eng::SceneObject *ball = world.Find("Ball4");
	eng::SceneObject *globe = world.Find("Globe");
	ASSERT_TRUE(ball && globe);
	// Free fall from the ball's lowest point to the top of the globe, both radii from the scene.
	const float drop = (ball->Position().y - 0.3f) - (globe->Position().y + 1.f);
	// A fall from rest over d takes sqrt(2d / g) seconds, at 60 steps a second, rounded up: a drop
	// of 2 units gives 0.639 s, 38.3 steps, so frame 39.
	const int landing = static_cast<int>(std::ceil(std::sqrt(2.f * drop / 9.81f) * 60.f));
	ASSERT_GT(landing, 30);
	Frames(landing - 3);
	EXPECT_EQ(BatchesInto(device, "Globe"), 0u) << "frame " << world.FrameCount() << ": still falling";
	// Three frames before the estimate plus five is two past it, which leaves room for the stepped
	// fall to differ a little from the formula.
	Frames(5);
	EXPECT_GE(BatchesInto(device, "Globe"), 1u) << "frame " << world.FrameCount() << ": landed";
	auto *target = globe->GetComponent<wl::PaintTarget>();
	ASSERT_NE(target, nullptr);
	EXPECT_TRUE(target->validTarget);
	// The scores tally once a second of real time: at frame 1 and at frame 61.
	Frames(60);
	auto *first = world.Find("Canvas/Player1")->GetComponent<eng::Text>();
	int shown = 0;
	for(const char *name : {"Canvas/Player1", "Canvas/Player2", "Canvas/Player3", "Canvas/Player4"})
		shown += world.Find(name)->GetComponent<eng::Text>()->text.back() == '%';
	EXPECT_EQ(shown, 4);
	EXPECT_FALSE(first->text.empty());
}

// --- the demonstration camera -------------------------------------------------------------

class PaintExampleTest : public PaintRig {
protected:
	// The pointer sits at the centre of a 200 x 200 screen, so the camera at z = -10 looks through
	// it straight at the quad at the origin. The frame in between lets the target become valid and
	// the example complete its brush before a test presses the button.
	void SetUp() override
	{
		world.SetScreenSize({200, 200});
		target = &Target("Quad");
		eng::SceneObject &o = world.CreateObject("Camera");
		o.SetPosition(glm::vec3(0, 0, -10));
		camera = o.AddComponent<eng::Camera>();
		camera->isMain = true;
		example = o.AddComponent<wl::PaintExample>();
		example->brush = painttest::SteadyBrush();
		Frames(1);
		world.GetInput().QueuePointerMove({100, 100});
	}
	void Press() { world.GetInput().QueuePointerDown({100, 100}); }
	void Release() { world.GetInput().QueuePointerUp({100, 100}); }
	// Splats queued and composited on the quad so far.
	size_t Painted() const { return target->m_Splats.size() + CompositeBlits().size(); }

	wl::PaintTarget *target = nullptr;
	eng::Camera *camera = nullptr;
	wl::PaintExample *example = nullptr;
};

TEST_F(PaintExampleTest, HoldingTheButtonPaintsEveryFrameAndSingleShotOncePerPress)
{
	Press();
	Frames(3);
	// The target composites before the example paints, so after three frames two splats are
	// blitted and one is queued. The sum in Painted counts splats correctly as long as each batch
	// holds one.
	EXPECT_EQ(Painted(), 3u);
	Release();
	Frames(2);
	EXPECT_EQ(Painted(), 3u);
	example->SingleShotClick = true;
	Press();
	Frames(4);
	EXPECT_EQ(Painted(), 4u);
	Release();
	Frames(1);
	Press();
	Frames(1);
	EXPECT_EQ(Painted(), 5u);
}

TEST_F(PaintExampleTest, IndexBrushStepsThroughTheCellsAndWrapsToTheFirst)
{
	// Set after the first frame, which gives a brush without an atlas 4 x 4 cells and would
	// overwrite these counts.
	example->brush.splatsX = 2;
	example->brush.splatsY = 2;
	example->brush.splatIndex = 0;
	example->IndexBrush = true;
	Press();
	std::vector<glm::vec4> tiles;
	for(int frame = 0; frame < 6; ++frame)
	{
		Frames(1);
		// An empty queue yields -1 in each component, which matches no expected tile, instead of
		// reading a missing splat.
		tiles.push_back(target->m_Splats.empty() ? glm::vec4(-1.f) : target->m_Splats.back().scaleBias);
		target->m_Splats.clear();
	}
	// Cells run along x first, then y. The fifth frame's index 4 is past the last cell and starts
	// over at 0.
	const std::vector<glm::vec4> expected = {{0.5f, 0.5f, 0.f, 0.f}, {0.5f, 0.5f, 0.5f, 0.f}, {0.5f, 0.5f, 0.f, 0.5f},
		{0.5f, 0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.f, 0.f}, {0.5f, 0.5f, 0.5f, 0.f}};
	EXPECT_EQ(tiles, expected);
}

TEST_F(PaintExampleTest, NumberKeysPickTheChannelAndFiveErases)
{
	// Keys 1 to 4 map to channels 0 to 3; 5 gives channel 4, whose mask is empty. The keys are out
	// of order so that a channel merely counting up would fail.
	const std::pair<const char *, int> keys[] = {{"2", 1}, {"4", 3}, {"1", 0}, {"5", 4}, {"3", 2}};
	for(const auto &[key, channel] : keys)
	{
		world.GetInput().QueueKey(key);
		Frames(1);
		EXPECT_EQ(example->brush.splatChannel, channel) << "key " << key;
	}
	example->RandomChannel = true;
	std::set<int> seen;
	for(int i = 0; i < 40; ++i)
	{
		Frames(1);
		seen.insert(example->brush.splatChannel);
	}
	EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3}));
}

TEST_F(PaintExampleTest, ClearOnClickClearsEveryTargetBeforePainting)
{
	target->SetupOnStart = true; // (already validated; set up at its first batch)
	Press();
	Frames(1);
	Release();
	Frames(1);
	// Forgets the set-up's command list and the first composite, so the counts below belong to the
	// second press.
	device.ResetRecords();
	example->ClearOnClick = true;
	Press();
	Frames(1);
	ASSERT_EQ(device.CommandLists().size(), 1u);
	EXPECT_EQ(device.CommandLists()[0].size(), 4u); // both paint textures cleared
	EXPECT_EQ(target->m_Splats.size(), 1u);         // then the new splat queued (the target composited before it)
	Release();
	Frames(1);
	EXPECT_EQ(CompositeBlits().size(), 1u);
	// Still the one clearing list: the target has not moved, so its world positions are not
	// rendered again, and releasing the button clears nothing.
	EXPECT_EQ(device.CommandLists().size(), 1u);
}

TEST_F(PaintExampleTest, TheWheelMovesAlongForwardAndTheRightButtonTurnsAndFlies)
{
	world.GetInput().QueueWheel(2.f);
	Frames(1);
	EXPECT_NEAR(example->Object().Position().z, -10.f + 10.f, 1e-4f);
	// Turn: 50 pixels right is 5 axis units, × 360 °/s × 1/60 s = 30 degrees of yaw.
	world.GetInput().QueueButton(1, true);
	// The button goes down a frame before the pointer moves, so the whole move counts as turning.
	Frames(1);
	world.GetInput().QueuePointerMove({150, 100});
	Frames(1);
	EXPECT_NEAR(example->rotationX, 30.f, 1e-3f);
	EXPECT_NEAR(example->rotationY, 0.f, 1e-3f);
	const glm::vec3 forward = example->Object().Forward();
	EXPECT_NEAR(std::abs(forward.x), 0.5f, 1e-3f);
	// Fly: W for 6 frames at 10 units/s, Shift ×3, Ctrl wins over Shift.
	const struct {
		std::vector<const char *> keys;
		// 10 units/s for 6/60 s is 1 unit. Ctrl quarters it to 0.25, where Shift and Ctrl
		// multiplied together would give 0.75.
		float distance;
	} flights[] = {{{"W"}, 1.f}, {{"W", "Left Shift"}, 3.f}, {{"W", "Left Shift", "Left Ctrl"}, 0.25f}};
	for(const auto &f : flights)
	{
		for(const char *k : f.keys)
			world.GetInput().QueueKeyDown(k);
		const glm::vec3 before = example->Object().Position();
		Frames(6);
		EXPECT_NEAR(glm::length(example->Object().Position() - before), f.distance, 1e-3f);
		for(const char *k : f.keys)
			world.GetInput().QueueKeyUp(k);
		Frames(1);
	}
	// Q climbs along up at 4 units/s.
	world.GetInput().QueueKeyDown("Q");
	const glm::vec3 before = example->Object().Position();
	Frames(15);
	// 4 units/s for 15/60 s is 1 unit. The camera has yawed but not pitched, so its up is still
	// the world's y.
	EXPECT_NEAR(example->Object().Position().y - before.y, 1.f, 1e-3f);
	// Without the right button nothing flies.
	world.GetInput().QueueButton(1, false);
	Frames(1);
	// Q is still down here, so standing still is due to the right button alone.
	const glm::vec3 held = example->Object().Position();
	Frames(5);
	EXPECT_EQ(example->Object().Position(), held);
}

TEST_F(PaintExampleTest, ABrushWithoutAnAtlasTakesTheSplatsOfFourByFour)
{
	eng::SceneObject &o = world.CreateObject("Second");
	auto *second = o.AddComponent<wl::PaintExample>();
	Frames(1);
	ASSERT_TRUE(second->brush.splatTexture);
	EXPECT_EQ(second->brush.splatTexture->Path(), "textures/splats.png");
	EXPECT_EQ(std::tie(second->brush.splatsX, second->brush.splatsY), std::make_tuple(4, 4));
	ASSERT_TRUE(second->colorTex);
	EXPECT_EQ(second->colorTex->width, 1);
}

// --- jitter and colours ------------------------------------------------------------------

TEST_F(PaintDemoTest, RandomVertColorsGivesEachVertexItsOwnOpaqueColourOnACopy)
{
	eng::SceneObject &a = world.CreateObject("A");
	auto shared = eng::Mesh::MakeCube();
	a.AddComponent<eng::MeshFilter>()->mesh = shared;
	a.AddComponent<wl::RandomVertColors>();
	Frames(1);
	const auto &mesh = a.GetComponent<eng::MeshFilter>()->mesh;
	// The filter must hold another mesh by now: colours written into the shared one would show on
	// any other object drawing it.
	ASSERT_NE(mesh, shared);
	EXPECT_TRUE(shared->colors.empty());
	ASSERT_EQ(mesh->colors.size(), mesh->vertices.size());
	std::set<float> reds;
	for(const eng::Color &c : mesh->colors)
	{
		EXPECT_EQ(c.a, 1.f);
		EXPECT_TRUE(c.r >= 0.f && c.r <= 1.f && c.g >= 0.f && c.g <= 1.f && c.b >= 0.f && c.b <= 1.f);
		reds.insert(c.r);
	}
	// One colour for the whole mesh would leave a single red in the set.
	EXPECT_GT(reds.size(), mesh->colors.size() / 2);
}

TEST_F(PaintDemoTest, RandomRotateTurnsByAtMostItsRangeAboutUpThenRight)
{
	eng::SceneObject &o = world.CreateObject("Jitter");
	auto *r = o.AddComponent<wl::RandomRotate>();
	r->range = 3.f;
	float largest = 0.f;
	for(int i = 0; i < 100; ++i)
	{
		const glm::quat before = o.Rotation();
		Frames(1);
		const float turned = glm::degrees(glm::angle(glm::inverse(before) * o.Rotation()));
		largest = std::max(largest, turned);
		// Two turns of up to 3 degrees about perpendicular axes combine to at most about 3 x
		// sqrt(2) = 4.24 degrees.
		EXPECT_LE(turned, 3.f * std::sqrt(2.f) + 1e-3f);
	}
	EXPECT_GT(largest, 2.f);
	r->range = 0.f;
	const glm::quat still = o.Rotation();
	Frames(3);
	EXPECT_NEAR(glm::angle(glm::inverse(still) * o.Rotation()), 0.f, 1e-5f);
}

} // namespace

namespace {

// Adds a recorded GUI to the example's scene. Clicks and drags are queued on gui first and take
// effect in the next Pass, so a test acts, runs Pass and then reads the items or the brush.
class PaintPanelTest : public PaintExampleTest {
protected:
	// One GUI pass after a frame, as a backend runs it.
	void Pass()
	{
		gui.BeginPass();
		world.System<eng::GuiSystem>().Run(gui);
	}
	std::vector<std::string> Buttons() const
	{
		std::vector<std::string> out;
		for(const eng::GuiItem &i : gui.Items())
			if(i.kind == eng::GuiItem::Kind::Button)
				out.push_back(i.label);
		return out;
	}
	eng::RecordingGui gui;
};

TEST_F(PaintPanelTest, ThePanelCarriesItsButtonsTogglesAndSliderAndHidesBehindTheMenuToggle)
{
	Pass();
	EXPECT_EQ(Buttons(),
		(std::vector<std::string>{"Channel 0", "Channel 1", "Channel 2", "Channel 3", "Erase", "Clear ALL"}));
	for(const char *t : {"", "Random", "Single Click", "Clear on Click", "Index Brush", "Show Help"})
		EXPECT_NE(gui.Find(eng::GuiItem::Kind::Toggle, t), nullptr) << t;
	const eng::GuiItem *slider = gui.Find(eng::GuiItem::Kind::Slider, "Paint Size");
	ASSERT_NE(slider, nullptr);
	EXPECT_EQ(slider->value, example->brush.splatScale);
	EXPECT_EQ(gui.Labels(), (std::vector<std::string>{"Paint Size", "CURSOR CHANNEL: -1"}));
	gui.Click("");
	Pass();
	EXPECT_FALSE(example->ShowMenu);
	ASSERT_EQ(gui.Items().size(), 1u); // only the menu toggle
}

TEST_F(PaintPanelTest, EachToggleShowsAndKeepsItsOwnOption)
{
	const char *labels[] = {"Random", "Single Click", "Clear on Click", "Index Brush"};
	bool *fields[] = {&example->RandomChannel, &example->SingleShotClick, &example->ClearOnClick, &example->IndexBrush};
	// One option on at a time, so a label wired to another option's field shows up at once.
	for(int on = 0; on < 4; ++on)
	{
		for(int i = 0; i < 4; ++i)
			*fields[i] = i == on;
		Pass();
		for(int i = 0; i < 4; ++i)
		{
			EXPECT_EQ(gui.Find(eng::GuiItem::Kind::Toggle, labels[i])->value, i == on ? 1.f : 0.f) << labels[i];
			// Drawing a toggle that nobody clicked must hand the same value back to its field.
			EXPECT_EQ(*fields[i], i == on) << labels[i];
		}
	}
}

TEST_F(PaintPanelTest, ButtonsAndTogglesChangeTheBrushAndEraseTurnsTheRandomOptionsOff)
{
	gui.Click("Channel 2");
	Pass();
	EXPECT_EQ(example->brush.splatChannel, 2);
	gui.Click("Random");
	gui.Click("Clear on Click");
	gui.Click("Single Click");
	gui.Click("Index Brush");
	Pass();
	EXPECT_TRUE(example->RandomChannel && example->ClearOnClick && example->SingleShotClick && example->IndexBrush);
	gui.Click("Erase");
	Pass();
	EXPECT_EQ(example->brush.splatChannel, 4);
	// Random draws from channels 0 to 3, so leaving it on would replace the eraser's channel 4 in
	// the next frame.
	EXPECT_FALSE(example->RandomChannel);
	EXPECT_FALSE(example->ClearOnClick);
	EXPECT_TRUE(example->SingleShotClick);
	gui.Drag("Paint Size", 9.f);
	Pass();
	EXPECT_EQ(example->brush.splatScale, 5.f); // the slider's end
}

TEST_F(PaintPanelTest, HelpShowsItsSixLines)
{
	gui.Click("Show Help");
	Pass();
	const std::vector<std::string> labels = gui.Labels();
	const std::vector<std::string> help = {"Movement: (Hold Right Mouse Button)",
		"W/S/A/D - Move Forward/Back/Left/Right", "* SHIFT = FASTER / CTRL = SLOWER", "Q/E - Move Up/Down",
		"Scroll Wheel - Zoom", "Paint: Left Mouse Button"};
	// Guards the step back of six labels from the end below.
	ASSERT_GE(labels.size(), help.size());
	EXPECT_EQ(std::vector<std::string>(labels.end() - 6, labels.end()), help);
}

TEST_F(PaintPanelTest, TheSquareAndTheChannelShowThePaintUnderThePointer)
{
	target->SetupOnStart = true;
	Press();
	Frames(2);
	Release();
	Frames(1);
	// The texture is taken from the material because the two paint textures swap roles with each
	// batch, and the material holds the current one.
	device.Clear(*std::dynamic_pointer_cast<eng::RenderTexture>(
					 target->paintRenderer->Material()->GetTexture("_SplatTex")),
		eng::Color(0, 0, 1, 0));
	// Picks reuse their last copy of the paint. Clearing through the device goes past the target,
	// so it has to be told that the copy is stale.
	target->bPickDirty = true;
	Pass();
	EXPECT_EQ(gui.Labels().back(), "CURSOR CHANNEL: 2");
	const eng::GuiItem *square = nullptr;
	for(const eng::GuiItem &i : gui.Items())
		if(i.kind == eng::GuiItem::Kind::Texture)
			square = &i;
	ASSERT_NE(square, nullptr);
	EXPECT_EQ(square->min, glm::vec2(0.f));
	EXPECT_EQ(square->size, glm::vec2(32.f));
	EXPECT_EQ(square->color, glm::vec4(0, 0, 1, 1)); // the material's third colour
	gui.Click("Clear ALL");
	device.ResetRecords();
	Pass();
	EXPECT_EQ(device.CommandListCount(), 1u);
}

} // namespace
