/*
 * Drives a World frame by frame, from direct calls or from an InputScript. The pointer and key
 * helpers only queue into the world's input, so their effect waits for the next world step. Pause
 * and Quit bypass that queue and notify the world at once. Stepping loops check the quit flag
 * before each frame, so a quit raised inside a frame ends the run after that frame.
 */
#include "platform/headless/HeadlessRunner.h"

#include "engine/core/Log.h"

#include <algorithm>

namespace eng {

namespace {
Settings OpenSettings(const HeadlessOptions &options)
{
	if(options.settingsFolder.empty())
		return Settings();
	return Settings::OpenFile(options.settingsFolder / "settings.json");
}
} // namespace

// The parameter is moved from first, so settings and content must read this->options. This relies
// on options being declared before them in the class.
HeadlessRunner::HeadlessRunner(HeadlessOptions options)
	: options(std::move(options)), settings(OpenSettings(this->options)), content(this->options.content)
{
	world.SetSettings(&settings);
	world.SetContent(&content);
	world.SetScreenSize(this->options.screen);
	world.GetRandom().Seed(this->options.seed);
}

HeadlessRunner::~HeadlessRunner() = default;

bool HeadlessRunner::LoadScene(const std::string &path)
{
	return content.LoadScene(world, path);
}

void HeadlessRunner::Step(int frames)
{
	for(int i = 0; i < frames && !quit; ++i)
		world.Step(options.frameTime);
}

bool HeadlessRunner::RunUntil(const std::function<bool()> &predicate, int maxFrames)
{
	for(int i = 0; i < maxFrames && !quit; ++i)
	{
		if(predicate())
			return true;
		world.Step(options.frameTime);
	}
	// The loop tests before each step, so the state after the last step still needs a test. With
	// maxFrames 0 this is the sole test and no frame runs.
	return predicate();
}

bool HeadlessRunner::IsIdle()
{
	return world.SequenceCount() == 0 && world.GetTweens().Count() == 0 && !world.GetInput().PointerHeld();
}

void HeadlessRunner::Press(glm::vec2 point)
{
	world.GetInput().QueuePointerDown(point);
}

void HeadlessRunner::Move(glm::vec2 point)
{
	world.GetInput().QueuePointerMove(point);
}

void HeadlessRunner::Release(glm::vec2 point)
{
	world.GetInput().QueuePointerUp(point);
}

void HeadlessRunner::Key(const std::string &name)
{
	world.GetInput().QueueKey(name);
}

void HeadlessRunner::Drag(glm::vec2 from, glm::vec2 to, int frames)
{
	// At least one move is made, which also keeps the division below from dividing by zero.
	frames = std::max(frames, 1);
	Press(from);
	Step();
	for(int i = 1; i <= frames; ++i)
	{
		// Dragging from x = 0 to x = 100 in 4 frames moves to 25, 50, 75 and 100.
		Move(from + (to - from) * (static_cast<float>(i) / static_cast<float>(frames)));
		Step();
	}
	Release(to);
	Step();
}

void HeadlessRunner::Pause(bool value)
{
	// Repeating the current state sends nothing, so components hear of changes only.
	if(quit || paused == value)
		return;
	paused = value;
	world.SendAppPause(value);
}

void HeadlessRunner::Quit()
{
	if(quit)
		return;
	// Set before the notification, so a component that calls Quit again from its handler returns
	// at once.
	quit = true;
	world.SendAppQuit();
}

void HeadlessRunner::RunScript(const InputScript &script, uint64_t lastFrame)
{
	if(lastFrame == 0)
		lastFrame = script.LastFrame();
	const auto &events = script.Events();
	size_t next = 0;
	while(!quit && world.FrameCount() < lastFrame)
	{
		// FrameCount is the number of frames already run: at 9, the events of frame 10 are due.
		const uint64_t frame = world.FrameCount() + 1;
		for(; next < events.size() && events[next].frame <= frame && !quit; ++next)
		{
			const InputScript::Event &e = events[next];
			switch(e.action)
			{
				case InputScript::Action::Down: Press(e.point); break;
				case InputScript::Action::Move: Move(e.point); break;
				case InputScript::Action::Up: Release(e.point); break;
				case InputScript::Action::Key: Key(e.key); break;
				case InputScript::Action::KeyDown: world.GetInput().QueueKeyDown(e.key); break;
				case InputScript::Action::KeyUp: world.GetInput().QueueKeyUp(e.key); break;
				case InputScript::Action::ButtonDown: world.GetInput().QueueButton(e.button, true); break;
				case InputScript::Action::ButtonUp: world.GetInput().QueueButton(e.button, false); break;
				case InputScript::Action::Wheel: world.GetInput().QueueWheel(e.wheel); break;
				case InputScript::Action::Pause: Pause(e.paused); break;
				case InputScript::Action::Quit: Quit(); break;
			}
		}
		// A quit event also cancels the frame it was due before.
		if(!quit)
			world.Step(options.frameTime);
	}
}

} // namespace eng
