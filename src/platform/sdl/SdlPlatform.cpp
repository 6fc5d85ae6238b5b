/*
 * Turns SDL events into engine input, pause and quit requests. Pump and Wait both hand events to
 * Handle, which counts F1 first, then offers the event to the filter, and only then queues it for
 * the world. Mouse and touch share a single pointer: whichever presses first owns it until its own
 * release. Toggles and quit requests are kept here until the runner asks for them.
 */
#include "platform/sdl/SdlPlatform.h"

#include "engine/core/World.h"
#include "platform/sdl/SdlWindow.h"

#include <SDL.h>

namespace sdl {

SdlPlatform::SdlPlatform(SdlWindow &window, eng::World &world) : window(window), world(world) {}

// Scales logical pixels to drawable ones, then flips y. With a window of 800 x 600 and a drawable
// of 1600 x 1200, (100, 50) becomes (200, 1100).
glm::vec2 SdlPlatform::ToScreen(float x, float y) const
{
	const glm::vec2 drawable(window.DrawableSize()), logical(window.WindowSize());
	const glm::vec2 scale = drawable / logical;
	return {x * scale.x, drawable.y - y * scale.y};
}

void SdlPlatform::Pump()
{
	SDL_Event event;
	while(SDL_PollEvent(&event))
		Handle(event);
}

void SdlPlatform::Wait(int milliseconds)
{
	SDL_Event event;
	if(SDL_WaitEventTimeout(&event, milliseconds))
	{
		// The wait has already taken this event off the queue, so it is handled here before the
		// rest are drained.
		Handle(event);
		Pump();
	}
}

int SdlPlatform::TakeOverlayToggles()
{
	const int n = overlayToggles;
	overlayToggles = 0;
	return n;
}

void SdlPlatform::SetBackground(bool value)
{
	// Minimising can be reported by several events; the world hears only real changes.
	if(background == value)
		return;
	background = value;
	world.SendAppPause(value);
}

void SdlPlatform::Handle(const SDL_Event &event)
{
	// Checked before the filter, so F1 still toggles the overlay while it is capturing the
	// keyboard.
	if(event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F1 && !event.key.repeat)
	{
		++overlayToggles;
		return;
	}
	if(eventFilter && eventFilter(event))
		return;
	eng::Input &input = world.GetInput();
	switch(event.type)
	{
		case SDL_QUIT: quitRequested = true; break;
		case SDL_APP_WILLENTERBACKGROUND: SetBackground(true); break;
		case SDL_APP_DIDENTERFOREGROUND: SetBackground(false); break;
		case SDL_WINDOWEVENT:
			// Another window's (the GL worker's hidden one, SdlWindow::WorkerContext) is none of the game's.
			if(event.window.windowID != 0 && event.window.windowID != SDL_GetWindowID(window.Handle()))
				break;
			if(event.window.event == SDL_WINDOWEVENT_MINIMIZED || event.window.event == SDL_WINDOWEVENT_HIDDEN)
				SetBackground(true);
			else if(event.window.event == SDL_WINDOWEVENT_RESTORED || event.window.event == SDL_WINDOWEVENT_SHOWN)
				SetBackground(false);
			else if(event.window.event == SDL_WINDOWEVENT_CLOSE)
				quitRequested = true;
			break;
		case SDL_KEYDOWN:
			if(event.key.repeat)
				break;
			if(event.key.keysym.sym == SDLK_q && (event.key.keysym.mod & KMOD_CTRL))
			{
				quitRequested = true;
				break;
			}
			input.QueueKey(SDL_GetKeyName(event.key.keysym.sym));
			input.QueueKeyDown(SDL_GetKeyName(event.key.keysym.sym));
			break;
		case SDL_KEYUP: input.QueueKeyUp(SDL_GetKeyName(event.key.keysym.sym)); break;
		case SDL_MOUSEWHEEL: input.QueueWheel(event.wheel.preciseY); break;
		case SDL_MOUSEBUTTONDOWN:
			if(event.button.button == SDL_BUTTON_RIGHT || event.button.button == SDL_BUTTON_MIDDLE)
				input.QueueButton(event.button.button == SDL_BUTTON_RIGHT ? 1 : 2, true);
			// A left press while a finger owns the pointer is ignored, and so is its release
			// below.
			if(event.button.button == SDL_BUTTON_LEFT && source == Source::None)
			{
				source = Source::Mouse;
				input.QueuePointerDown(
					ToScreen(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
			}
			break;
		case SDL_MOUSEMOTION:
			// A hovering mouse moves the pointer too (cameras that look under it, turning with a held button).
			if(source == Source::Mouse || source == Source::None)
				input.QueuePointerMove(
					ToScreen(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
			break;
		case SDL_MOUSEBUTTONUP:
			if(event.button.button == SDL_BUTTON_RIGHT || event.button.button == SDL_BUTTON_MIDDLE)
				input.QueueButton(event.button.button == SDL_BUTTON_RIGHT ? 1 : 2, false);
			if(event.button.button == SDL_BUTTON_LEFT && source == Source::Mouse)
			{
				source = Source::None;
				input.QueuePointerUp(ToScreen(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
			}
			break;
		case SDL_FINGERDOWN:
		case SDL_FINGERMOTION:
		case SDL_FINGERUP:
		{
			// Finger positions are fractions of the window.
			const glm::vec2 drawable(window.DrawableSize());
			// SDL's fractions run from the top left, so (0.25, 0.25) on 1600 x 1200 becomes (400,
			// 900).
			const glm::vec2 at(event.tfinger.x * drawable.x, (1.f - event.tfinger.y) * drawable.y);
			if(event.type == SDL_FINGERDOWN && source == Source::None)
			{
				source = Source::Finger;
				finger = event.tfinger.fingerId;
				input.QueuePointerDown(at);
			}
			else if(source == Source::Finger && event.tfinger.fingerId == finger)
			{
				if(event.type == SDL_FINGERMOTION)
					input.QueuePointerMove(at);
				else if(event.type == SDL_FINGERUP)
				{
					source = Source::None;
					input.QueuePointerUp(at);
				}
			}
			break;
		}
		default: break;
	}
}

} // namespace sdl
