// GuiSystem::HasClients frame by frame: what the world holds changes by adding, disabling, deactivating,
// destroying, copying from templates and copies kept for reuse, and the answer follows at once and at every
// frame after, the same as a walk over every component would give.
#include "engine/ui/ImmediateGui.h"

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A component that draws a GUI.
class Panel : public eng::Component, public eng::GuiClient {
	ENG_COMPONENT(Panel, eng::Component)
public:
	int drawn = 0;
	void OnGui(eng::ImmediateGui &) override { ++drawn; }
};
void Panel::Describe(eng::TypeBuilder<Panel> &) {}
ENG_DEFINE_COMPONENT(Panel)

// A component that draws none.
class Plain : public eng::Component {
	ENG_COMPONENT(Plain, eng::Component)
};
void Plain::Describe(eng::TypeBuilder<Plain> &) {}
ENG_DEFINE_COMPONENT(Plain)

// The answer by its definition: any active, enabled component of the scene that is a GUI client.
bool WalkForClients(const eng::World &world)
{
	for(eng::Component *c : world.FindComponents<eng::Component>())
		if(c->IsActiveAndEnabled() && dynamic_cast<eng::GuiClient *>(c))
			return true;
	return false;
}

struct Step {
	std::string what;
	std::function<void(eng::World &)> change;
	bool clients; // the answer right after the change and in the frames after it
};

class GuiSystemTest : public ::testing::Test {
protected:
	// Each change, then the answer asked at once and over three frames, each answer also checked against the walk.
	void Play(const std::vector<Step> &steps)
	{
		eng::GuiSystem &gui = world.System<eng::GuiSystem>();
		for(const Step &step : steps)
		{
			step.change(world);
			EXPECT_EQ(gui.HasClients(), step.clients) << step.what << ", at once";
			EXPECT_EQ(gui.HasClients(), WalkForClients(world)) << step.what << ", at once";
			for(int frame = 1; frame <= 3; ++frame)
			{
				world.Step(1.f / 60.f);
				EXPECT_EQ(gui.HasClients(), step.clients) << step.what << ", frame " << frame;
				EXPECT_EQ(gui.HasClients(), WalkForClients(world)) << step.what << ", frame " << frame;
			}
		}
	}

	eng::World world;
	eng::SceneObject *parent = nullptr;
	eng::SceneObject *holder = nullptr;
	Panel *panel = nullptr;
	eng::SceneObject *tmpl = nullptr;
	eng::SceneObject *copy = nullptr;
};

TEST_F(GuiSystemTest, AClientCountsWhileItIsActiveEnabledAndNotDestroyed)
{
	Play({
		{"an empty world", [](eng::World &) {}, false},
		{"a component that draws no GUI", [](eng::World &w) { w.CreateObject("Plain").AddComponent<Plain>(); }, false},
		{"a client added",
			[&](eng::World &w) {
				parent = &w.CreateObject("Parent");
				holder = &w.CreateObject("Holder", parent);
				panel = holder->AddComponent<Panel>();
			},
			true},
		{"the client disabled", [&](eng::World &) { panel->SetEnabled(false); }, false},
		{"the client enabled again", [&](eng::World &) { panel->SetEnabled(true); }, true},
		{"its object's parent deactivated", [&](eng::World &) { parent->SetActive(false); }, false},
		{"a second client under the inactive parent",
			[&](eng::World &w) { w.CreateObject("Second", parent).AddComponent<Panel>(); }, false},
		{"the parent active again", [&](eng::World &) { parent->SetActive(true); }, true},
		{"the first client destroyed", [&](eng::World &w) { w.Destroy(*panel); }, true},
		{"the parent and the second client destroyed", [&](eng::World &w) { w.Destroy(*parent); }, false},
		{"a client on an object made inactive",
			[&](eng::World &w) {
				holder = &w.CreateObject("Late");
				holder->SetActive(false);
				panel = holder->AddComponent<Panel>();
			},
			false},
		{"that object activated", [&](eng::World &) { holder->SetActive(true); }, true},
		{"that object destroyed", [&](eng::World &w) { w.Destroy(*holder); }, false},
	});
}

TEST_F(GuiSystemTest, TemplatesCountOnlyThroughTheirCopiesAndKeptCopiesAsTheyAreUsedAgain)
{
	Play({
		{"a template holding a client",
			[&](eng::World &w) {
				tmpl = &w.CreateObject("Tmpl");
				tmpl->AddComponent<Plain>();
				w.CreateObject("Inner", tmpl).AddComponent<Panel>();
				w.MakeTemplate(*tmpl);
			},
			false},
		{"a copy of it", [&](eng::World &w) { copy = &w.Instantiate(*tmpl); }, true},
		{"the copy destroyed for reuse", [&](eng::World &w) { w.DestroyForReuse(*copy); }, false},
		// The kept memory is filled in again: no component is added.
		{"a copy made from the kept one",
			[&](eng::World &w) {
				eng::SceneObject *again = &w.Instantiate(*tmpl);
				EXPECT_EQ(again, copy) << "the kept memory is used";
				copy = again;
			},
			true},
		{"its inner object deactivated", [&](eng::World &) { copy->FindChild("Inner")->SetActive(false); }, false},
		{"destroyed for reuse again", [&](eng::World &w) { w.DestroyForReuse(*copy); }, false},
		{"copies kept ahead", [&](eng::World &w) { w.KeepCopiesForReuse(*tmpl, 3); }, false},
		{"two copies made from the kept ones",
			[&](eng::World &w) {
				copy = &w.Instantiate(*tmpl);
				w.Instantiate(*tmpl);
			},
			true},
		{"one of them destroyed", [&](eng::World &w) { w.Destroy(*copy); }, true},
		{"the other destroyed for reuse",
			[&](eng::World &w) {
				for(eng::SceneObject *root : std::vector<eng::SceneObject *>(w.Roots()))
					if(root->Name() == "Tmpl")
						w.DestroyForReuse(*root);
			},
			false},
	});
}

TEST_F(GuiSystemTest, RunDrawsTheClientsHasClientsCounts)
{
	class CountingGui : public eng::ImmediateGui {
	public:
		bool Toggle(const std::string &, bool value) override { return value; }
		bool Button(const std::string &) override { return false; }
		void Label(const std::string &) override {}
		float Slider(const std::string &, float value, float, float) override { return value; }
		void BeginBox() override {}
		void EndBox() override {}
		void BeginRow() override {}
		void EndRow() override {}
		void DrawTexture(const glm::vec2 &, const glm::vec2 &, const eng::Texture &) override {}
	} gui;
	eng::GuiSystem &system = world.System<eng::GuiSystem>();
	Panel &a = *world.CreateObject("A").AddComponent<Panel>();
	Panel &b = *world.CreateObject("B").AddComponent<Panel>();
	// Each frame: a's and b's enabled flags, and whether any client is left.
	const struct {
		bool a, b, any;
	} frames[] = {{true, true, true}, {false, true, true}, {false, false, false}, {true, false, true}};
	int drawnA = 0, drawnB = 0;
	for(const auto &f : frames)
	{
		a.SetEnabled(f.a);
		b.SetEnabled(f.b);
		world.Step(1.f / 60.f);
		EXPECT_EQ(system.HasClients(), f.any);
		system.Run(gui);
		drawnA += f.a;
		drawnB += f.b;
		EXPECT_EQ(a.drawn, drawnA);
		EXPECT_EQ(b.drawn, drawnB);
	}
}

} // namespace
