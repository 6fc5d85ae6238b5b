/*
 * Collects input events in a queue and turns them into the state of one frame. The Queue methods
 * only append; nothing a reader sees changes until BeginFrame replays the queue in order and
 * empties it. Presses, key strokes and the wheel last for one frame, while held buttons and keys
 * stay until their up event.
 */
#include "engine/core/Input.h"

#include <algorithm>

namespace eng {

bool Input::KeyPressed(const std::string &key) const
{
	return std::find(keys.begin(), keys.end(), key) != keys.end();
}

bool Input::KeyHeld(const std::string &key) const
{
	return std::find(heldKeys.begin(), heldKeys.end(), key) != heldKeys.end();
}

bool Input::ButtonHeld(int button) const
{
	// The range test comes first because shifting by a negative count or by 32 and more is
	// undefined.
	return button >= 0 && button < 32 && (buttons & (1u << button)) != 0;
}

void Input::QueueKeyDown(const std::string &key)
{
	queue.push_back({Event::KeyDown, {}, key, 0});
}

void Input::QueueKeyUp(const std::string &key)
{
	queue.push_back({Event::KeyUp, {}, key, 0});
}

void Input::QueueButton(int button, bool down)
{
	// The button number travels in the event's float amount and is cast back in BeginFrame.
	queue.push_back({down ? Event::ButtonDown : Event::ButtonUp, {}, {}, static_cast<float>(button)});
}

void Input::QueuePointerDown(glm::vec2 screen)
{
	queue.push_back({Event::Down, screen, {}, 0});
}

void Input::QueuePointerMove(glm::vec2 screen)
{
	queue.push_back({Event::Move, screen, {}, 0});
}

void Input::QueuePointerUp(glm::vec2 screen)
{
	queue.push_back({Event::Up, screen, {}, 0});
}

void Input::QueueKey(const std::string &key)
{
	queue.push_back({Event::Key, {}, key, 0});
}

void Input::QueueWheel(float amount)
{
	queue.push_back({Event::WheelMove, {}, {}, amount});
}

void Input::BeginFrame()
{
	pressed = false;
	released = false;
	wheel = 0;
	keys.clear();
	// Taken before the replay, so PointerDelta covers all moves of the frame: from x = 10 through
	// 14 to 20 it gives 10.
	previousPosition = position;
	for(const Event &e : queue)
	{
		switch(e.kind)
		{
			case Event::Down:
				// A second down while held is no new press. A down and an up in one frame leave
				// held false but both pressed and released true.
				if(!held)
					pressed = true;
				held = true;
				position = e.position;
				break;
			case Event::Move: position = e.position; break;
			case Event::Up:
				if(held)
					released = true;
				held = false;
				position = e.position;
				break;
			case Event::Key: keys.push_back(e.key); break;
			case Event::WheelMove: wheel += e.amount; break;
			case Event::KeyDown:
				// Repeated down events add the key once.
				if(!KeyHeld(e.key))
					heldKeys.push_back(e.key);
				break;
			case Event::KeyUp: std::erase(heldKeys, e.key); break;
			case Event::ButtonDown:
			case Event::ButtonUp:
			{
				const int b = static_cast<int>(e.amount);
				if(b >= 0 && b < 32)
				{
					if(e.kind == Event::ButtonDown)
						buttons |= 1u << b;
					else
						buttons &= ~(1u << b);
				}
				break;
			}
		}
	}
	queue.clear();
}

} // namespace eng
