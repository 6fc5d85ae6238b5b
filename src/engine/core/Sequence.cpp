#include "engine/core/Sequence.h"

#include "engine/core/World.h"

namespace eng {

std::suspend_always Sequence::promise_type::await_transform(WaitSeconds w)
{
	wait = WaitKind::Seconds;
	resumeAt = (world ? world->Time() : 0.0) + w.seconds;
	waitFrame = world ? world->FrameCount() : 0;
	return {};
}

std::suspend_always Sequence::promise_type::await_transform(WaitUntil &w)
{
	wait = WaitKind::Until;
	condition = std::move(w.condition);
	waitFrame = world ? world->FrameCount() : 0;
	return {};
}

std::suspend_always Sequence::promise_type::await_transform(NextFrame)
{
	wait = WaitKind::NextFrame;
	waitFrame = world ? world->FrameCount() : 0;
	return {};
}

Sequence::promise_type::ChildAwaiter Sequence::promise_type::await_transform(Sequence &&childSequence)
{
	if(!childSequence.handle)
		return {true};
	Handle h = std::exchange(childSequence.handle, {});
	h.promise().world = world;
	ResumeHandle(h);
	if(h.done())
	{
		std::exception_ptr e = h.promise().error;
		h.destroy();
		if(e)
			std::rethrow_exception(e);
		return {true};
	}
	if(child)
		child.destroy();
	child = h;
	wait = WaitKind::Child;
	waitFrame = world ? world->FrameCount() : 0;
	return {false};
}

Sequence &Sequence::operator=(Sequence &&other) noexcept
{
	if(this != &other)
	{
		if(handle)
			handle.destroy();
		handle = std::exchange(other.handle, {});
	}
	return *this;
}

Sequence::~Sequence()
{
	if(handle)
	{
		// Destroy nested children first.
		Handle h = handle;
		while(h)
		{
			Handle next = h.promise().child;
			h.promise().child = {};
			h.destroy();
			h = next;
		}
	}
}

void Sequence::ResumeHandle(Handle h)
{
	h.promise().wait = WaitKind::None;
	h.resume();
	if(h.done() && h.promise().error)
	{
		std::exception_ptr e = h.promise().error;
		h.promise().error = nullptr;
		std::rethrow_exception(e);
	}
}

void Sequence::Begin(World &world)
{
	if(!handle || handle.done())
		return;
	handle.promise().world = &world;
	ResumeHandle(handle);
}

bool Sequence::TickHandle(Handle h)
{
	promise_type &p = h.promise();
	if(h.done())
		return true;
	World *w = p.world;
	const uint64_t frame = w ? w->FrameCount() : 0;
	bool ready = false;
	switch(p.wait)
	{
		case WaitKind::None: ready = true; break;
		case WaitKind::NextFrame: ready = frame > p.waitFrame; break;
		case WaitKind::Seconds:
			// Frame times are floats: a deadline within 10 microseconds of the game time counts
			// as reached, so 5 frames of 0.01 s pass a wait of 0.05 s.
			ready = frame > p.waitFrame && w && w->Time() + 1e-5 >= p.resumeAt;
			break;
		case WaitKind::Until: ready = frame > p.waitFrame && (!p.condition || p.condition()); break;
		case WaitKind::Child:
			if(frame > p.waitFrame && p.child)
			{
				if(TickHandle(p.child))
				{
					p.child.destroy();
					p.child = {};
					ready = true;
				}
			}
			break;
	}
	if(!ready)
		return false;
	p.condition = nullptr;
	ResumeHandle(h);
	return h.done();
}

bool Sequence::Tick()
{
	if(!handle)
		return true;
	return TickHandle(handle);
}

} // namespace eng
