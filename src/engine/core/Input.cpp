#include "engine/core/Input.h"

#include <algorithm>

namespace eng {

bool Input::KeyPressed(const std::string &key) const
{
	return std::find(keys.begin(), keys.end(), key) != keys.end();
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
	for(const Event &e : queue)
	{
		switch(e.kind)
		{
			case Event::Down:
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
		}
	}
	queue.clear();
}

} // namespace eng
