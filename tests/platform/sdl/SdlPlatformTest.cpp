// SDL's events as the world hears them: the pointer in bottom-left screen
// pixels from the mouse or the first finger, keys and the wheel for tools,
// pausing when the window goes to the background, and asking to quit.
#include "GlTestSupport.h"

#include "engine/core/Component.h"
#include "platform/sdl/SdlPlatform.h"

#include <SDL.h>

namespace {

// Counts the app's pause notifications.
class PauseProbe : public eng::Component {
	ENG_COMPONENT(PauseProbe, eng::Component)
public:
	// Kept in order, one entry for each call, so a test can compare the whole sequence and a
	// repeated notification shows up.
	std::vector<bool> heard;
	void OnAppPause(bool paused) override { heard.push_back(paused); }
};
void PauseProbe::Describe(eng::TypeBuilder<PauseProbe> &) {}
ENG_DEFINE_COMPONENT(PauseProbe)

class SdlPlatformTest : public gltest::GlTest {
protected:
	// Width and height differ, so swapped axes would show, and the round numbers make the expected
	// pixels easy to work out.
	SdlPlatformTest() : GlTest({200, 100}) {}
	void SetUp() override
	{
		// The base class goes first: the platform is built on the window and world it makes.
		GlTest::SetUp();
		platform = std::make_unique<sdl::SdlPlatform>(*window, *world);
		// SDL has one event queue for the process, and opening a window puts events of its own
		// into it. Dropping them leaves each test with only what it pushes.
		SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
	}
	// Motion and button events are different members of the SDL_Event union, so the position goes
	// into the one that matches the type. Coordinates count from the top left, as SDL's do; the
	// button is ignored for motion.
	void Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT)
	{
		SDL_Event e{};
		e.type = type;
		if(type == SDL_MOUSEMOTION)
		{
			e.motion.x = x;
			e.motion.y = y;
		}
		else
		{
			e.button.button = button;
			e.button.x = x;
			e.button.y = y;
		}
		SDL_PushEvent(&e);
	}
	// SDL gives touch positions as fractions of the window from its top left, 0 .. 1, not as
	// pixels.
	void Finger(Uint32 type, SDL_FingerID id, float x, float y)
	{
		SDL_Event e{};
		e.type = type;
		e.tfinger.fingerId = id;
		e.tfinger.x = x;
		e.tfinger.y = y;
		SDL_PushEvent(&e);
	}
	void Key(SDL_Keycode key, Uint16 mod = KMOD_NONE)
	{
		SDL_Event e{};
		e.type = SDL_KEYDOWN;
		e.key.keysym.sym = key;
		e.key.keysym.mod = mod;
		SDL_PushEvent(&e);
	}
	// The default ID 0 is no SDL window's; the minimising test expects such an event to count for
	// the game.
	void WindowEvent(SDL_WindowEventID id, Uint32 windowId = 0)
	{
		SDL_Event e{};
		e.type = SDL_WINDOWEVENT;
		e.window.event = static_cast<Uint8>(id);
		e.window.windowID = windowId;
		SDL_PushEvent(&e);
	}
	// Handles what was pushed and lets the world take the queued input.
	void Deliver()
	{
		// The order matters: Pump turns SDL's events into queued input, and BeginFrame makes that
		// input current. Pressed and released hold only until the next BeginFrame, so each Deliver
		// stands for one frame.
		platform->Pump();
		world->GetInput().BeginFrame();
	}
	std::unique_ptr<sdl::SdlPlatform> platform;
};

TEST_F(SdlPlatformTest, MousePointerArrivesInBottomLeftPixels)
{
	Mouse(SDL_MOUSEBUTTONDOWN, 20, 10);
	Deliver();
	const eng::Input &input = world->GetInput();
	EXPECT_TRUE(input.PointerPressed());
	EXPECT_TRUE(input.PointerHeld());
	// The window is 100 high, so 10 from the top is 90 from the bottom; likewise 70 becomes 30 and
	// 75 becomes 25 below.
	EXPECT_EQ(input.PointerPosition(), glm::vec2(20, 90));
	Mouse(SDL_MOUSEMOTION, 150, 70);
	Deliver();
	EXPECT_EQ(input.PointerPosition(), glm::vec2(150, 30));
	// The release lies away from the last motion, so the pointer must take its position from the
	// button event itself.
	Mouse(SDL_MOUSEBUTTONUP, 160, 75);
	Deliver();
	EXPECT_TRUE(input.PointerReleased());
	EXPECT_FALSE(input.PointerHeld());
	EXPECT_EQ(input.PointerPosition(), glm::vec2(160, 25));
}

TEST_F(SdlPlatformTest, OtherButtonsAndHoveringMoveNoPointer)
{
	Mouse(SDL_MOUSEMOTION, 50, 50);
	Mouse(SDL_MOUSEBUTTONDOWN, 50, 50, SDL_BUTTON_RIGHT);
	Deliver();
	EXPECT_FALSE(world->GetInput().PointerHeld());
	EXPECT_FALSE(world->GetInput().PointerPressed());
}

TEST_F(SdlPlatformTest, TheFirstFingerIsThePointerUntilItLifts)
{
	// 0.25 of 200 is 50, and 0.2 of 100 is 20 from the top, 80 from the bottom.
	Finger(SDL_FINGERDOWN, 7, 0.25f, 0.2f);
	Finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f); // a second finger: ignored
	Deliver();
	const eng::Input &input = world->GetInput();
	EXPECT_TRUE(input.PointerHeld());
	EXPECT_EQ(input.PointerPosition(), glm::vec2(50, 80));
	Finger(SDL_FINGERMOTION, 8, 0.1f, 0.1f);
	Finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f);
	Deliver();
	EXPECT_EQ(input.PointerPosition(), glm::vec2(100, 50));
	Mouse(SDL_MOUSEBUTTONDOWN, 10, 10); // the mouse waits while a finger is down
	Finger(SDL_FINGERUP, 8, 0.1f, 0.1f);
	Deliver();
	// Finger 8 lifting must not end the hold that finger 7 began, so a lift is matched by finger
	// ID. The mouse press sent with it is no new press either.
	EXPECT_TRUE(input.PointerHeld());
	EXPECT_FALSE(input.PointerPressed());
	Finger(SDL_FINGERUP, 7, 0.5f, 0.5f);
	Deliver();
	EXPECT_TRUE(input.PointerReleased());
	EXPECT_FALSE(input.PointerHeld());
}

TEST_F(SdlPlatformTest, KeysAndWheelAreQueuedButF1AndCtrlQAreTheWindowsOwn)
{
	Key(SDLK_ESCAPE);
	Key(SDLK_F1);
	SDL_Event wheel{};
	wheel.type = SDL_MOUSEWHEEL;
	// Only the precise field is set and the whole-step one stays 0, so a wheel value of 2 has to
	// come from here.
	wheel.wheel.preciseY = 2.f;
	SDL_PushEvent(&wheel);
	Deliver();
	EXPECT_TRUE(world->GetInput().KeyPressed("Escape"));
	EXPECT_FALSE(world->GetInput().KeyPressed("F1"));
	EXPECT_EQ(world->GetInput().Wheel(), 2.f);
	EXPECT_EQ(platform->TakeOverlayToggles(), 1);
	// Taking the count also resets it, so one key press toggles the overlay once.
	EXPECT_EQ(platform->TakeOverlayToggles(), 0);
	EXPECT_FALSE(platform->QuitRequested());
	Key(SDLK_q, KMOD_LCTRL);
	Deliver();
	EXPECT_TRUE(platform->QuitRequested());
	EXPECT_FALSE(world->GetInput().KeyPressed("Q"));
}

TEST_F(SdlPlatformTest, MinimisingPausesTheAppAndRestoringResumesIt)
{
	// The type is registered before AddComponent makes a probe of it.
	eng::TypeRegistry::Register(PauseProbe::StaticTypeInfo());
	auto *probe = world->CreateObject("Probe").AddComponent<PauseProbe>();
	WindowEvent(SDL_WINDOWEVENT_MINIMIZED);
	WindowEvent(SDL_WINDOWEVENT_MINIMIZED); // told once
	Deliver();
	EXPECT_TRUE(platform->InBackground());
	WindowEvent(SDL_WINDOWEVENT_RESTORED);
	Deliver();
	EXPECT_FALSE(platform->InBackground());
	// An event about the app, not a window. It pauses the game as minimising does, which gives the
	// second true in the sequence: two minimises give one true, restoring gives false.
	SDL_Event background{};
	background.type = SDL_APP_WILLENTERBACKGROUND;
	SDL_PushEvent(&background);
	Deliver();
	EXPECT_EQ(probe->heard, (std::vector<bool>{true, false, true}));
}

TEST_F(SdlPlatformTest, AnotherWindowsEventsNeitherPauseNorQuitTheGame)
{
	// The GL worker's hidden window (SdlWindow::WorkerContext) is another window of the process.
	ASSERT_NE(window->WorkerContext(), nullptr);
	const Uint32 game = SDL_GetWindowID(window->Handle());
	// Needs only to differ from the game's ID.
	const Uint32 other = game + 1;
	for(SDL_WindowEventID id : {SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_CLOSE})
	{
		// Delivered one at a time, so a failure names the event that caused it.
		WindowEvent(id, other);
		Deliver();
		EXPECT_FALSE(platform->InBackground()) << int(id);
		EXPECT_FALSE(platform->QuitRequested()) << int(id);
	}
	// The same event with the game's own ID does pause it, so it is the ID that decides. After
	// that, another window's restore must not resume the game.
	WindowEvent(SDL_WINDOWEVENT_MINIMIZED, game);
	Deliver();
	EXPECT_TRUE(platform->InBackground());
	WindowEvent(SDL_WINDOWEVENT_RESTORED, other);
	Deliver();
	EXPECT_TRUE(platform->InBackground());
	WindowEvent(SDL_WINDOWEVENT_CLOSE, game);
	Deliver();
	EXPECT_TRUE(platform->QuitRequested());
}

TEST_F(SdlPlatformTest, ClosingTheWindowAsksToQuit)
{
	SDL_Event quit{};
	// SDL_QUIT carries no window ID, so it asks the whole program to quit.
	quit.type = SDL_QUIT;
	SDL_PushEvent(&quit);
	Deliver();
	EXPECT_TRUE(platform->QuitRequested());
}

} // namespace
