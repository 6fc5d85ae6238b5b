/*
 * Runs coroutines step by step and recycles the memory of their frames. Each co_await goes through
 * an await_transform, which notes in the promise what is waited for and in which frame the wait
 * began. Tick compares that note with the world's frame count and time and resumes the coroutine
 * once the wait is over. A nested sequence hangs on its parent's promise and is ticked through it.
 * Exceptions are held in the promise and rethrown to whoever resumed the coroutine.
 */
#include "engine/core/Sequence.h"

#include "engine/core/World.h"

#include <array>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define WL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define WL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define WL_POISON(p, n) ((void)(p), (void)(n))
#define WL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace eng {

namespace {
constexpr std::size_t SizeClasses = SequenceFramePool::Largest / SequenceFramePool::Step;

// One free list per size class; a kept frame holds the link to the next in its first bytes (and is poisoned for the
// address sanitizer while it waits, so a use of a finished sequence's frame is still caught).
class FramePool {
public:
	~FramePool()
	{
		for(std::size_t c = 0; c < SizeClasses; ++c)
			while(void *p = Pop(c))
				::operator delete(p);
	}
	// Rounds up to whole steps, counted from 0: 1 to 64 bytes give class 0, 100 bytes give class 1
	// and 4096 bytes give class 63. The size must be at least 1.
	static std::size_t ClassOf(std::size_t size)
	{
		return (size + SequenceFramePool::Step - 1) / SequenceFramePool::Step - 1;
	}
	void *Take(std::size_t size)
	{
		if(size > SequenceFramePool::Largest)
		{
			++counts.fromHeap;
			return ::operator new(size);
		}
		const std::size_t c = ClassOf(size);
		if(void *p = Pop(c))
		{
			++counts.reused;
			return p;
		}
		++counts.fromHeap;
		// Allocates the full size of the class, not the size asked for, so that any later frame of
		// the class fits: 100 bytes take a block of 128.
		return ::operator new((c + 1) * SequenceFramePool::Step);
	}
	void Give(void *p, std::size_t size) noexcept
	{
		if(size > SequenceFramePool::Largest)
		{
			::operator delete(p);
			return;
		}
		const std::size_t c = ClassOf(size);
		if(lengths[c] >= SequenceFramePool::KeptPerSize)
		{
			::operator delete(p);
			return;
		}
		*static_cast<void **>(p) = heads[c];
		// The link is written before the block is poisoned; Pop unpoisons before it reads the
		// link, for the same reason.
		heads[c] = p;
		++lengths[c];
		++counts.kept;
		WL_POISON(p, (c + 1) * SequenceFramePool::Step);
	}
	SequenceFramePool::Counts Counts() const { return counts; }

private:
	void *Pop(std::size_t c)
	{
		void *p = heads[c];
		if(!p)
			return nullptr;
		WL_UNPOISON(p, (c + 1) * SequenceFramePool::Step);
		heads[c] = *static_cast<void **>(p);
		--lengths[c];
		--counts.kept;
		return p;
	}
	std::array<void *, SizeClasses> heads{};
	std::array<std::size_t, SizeClasses> lengths{};
	SequenceFramePool::Counts counts;
};

// Set once the thread's pool is gone (at thread exit): frames freed after that, by worlds that outlive it, go
// straight back to the heap.
thread_local bool poolGone = false;

struct ThreadFramePool {
	FramePool pool;
	// This body runs before the pool member is destroyed, so from then on ThreadPool gives null.
	~ThreadFramePool() { poolGone = true; }
};

FramePool *ThreadPool()
{
	if(poolGone)
		return nullptr;
	thread_local ThreadFramePool own;
	return &own.pool;
}
} // namespace

SequenceFramePool::Counts SequenceFramePool::Current()
{
	FramePool *pool = ThreadPool();
	return pool ? pool->Counts() : Counts{};
}

void *Sequence::promise_type::operator new(std::size_t size)
{
	FramePool *pool = ThreadPool();
	return pool ? pool->Take(size) : ::operator new(size);
}

void Sequence::promise_type::operator delete(void *frame, std::size_t size) noexcept
{
	if(FramePool *pool = ThreadPool())
		pool->Give(frame, size);
	else
		::operator delete(frame);
}

std::suspend_always Sequence::promise_type::await_transform(WaitSeconds w)
{
	wait = WaitKind::Seconds;
	// At time 10 a wait of 0.5 ends at 10.5. A wait of 0 still lasts until the next frame because
	// of waitFrame.
	resumeAt = (world ? world->Time() : 0.0) + w.seconds;
	waitFrame = world ? world->FrameCount() : 0;
	return {};
}

std::suspend_always Sequence::promise_type::await_transform(WaitUntil &w)
{
	wait = WaitKind::Until;
	// The condition moves into the promise, so a named WaitUntil serves for one co_await only.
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
	// Takes the frame over from the temporary, whose destructor would otherwise destroy it while
	// it is still running.
	Handle h = std::exchange(childSequence.handle, {});
	h.promise().world = world;
	// The child runs to its first wait within the parent's own step. If it ends there, the parent
	// goes on without suspending.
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
			// Read before destroy, which frees the promise holding the link. Destroying a frame
			// does not destroy its child, as the link is a bare handle.
			Handle next = h.promise().child;
			h.promise().child = {};
			h.destroy();
			h = next;
		}
	}
}

void Sequence::ResumeHandle(Handle h)
{
	// Cleared first, because the coroutine sets the next kind itself when it reaches another
	// co_await.
	h.promise().wait = WaitKind::None;
	h.resume();
	if(h.done() && h.promise().error)
	{
		std::exception_ptr e = h.promise().error;
		h.promise().error = nullptr;
		std::rethrow_exception(e);
	}
}

// Meant for a sequence not yet started: it resumes without testing any wait.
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
		// Strictly greater: a wait begun in frame 7 is first tested in frame 8.
		case WaitKind::NextFrame: ready = frame > p.waitFrame; break;
		case WaitKind::Seconds:
			// Frame times are floats: a deadline within 10 microseconds of the game time counts
			// as reached, so 5 frames of 0.01 s pass a wait of 0.05 s.
			ready = frame > p.waitFrame && w && w->Time() + 1e-5 >= p.resumeAt;
			break;
		// The frame test comes first, so the condition is not called in the frame the wait began.
		// An empty condition counts as met.
		case WaitKind::Until: ready = frame > p.waitFrame && (!p.condition || p.condition()); break;
		case WaitKind::Child:
			if(frame > p.waitFrame && p.child)
			{
				if(TickHandle(p.child))
				{
					p.child.destroy();
					p.child = {};
					// The parent resumes in the same tick in which its child ends, without losing
					// a frame.
					ready = true;
				}
			}
			break;
	}
	if(!ready)
		return false;
	// Dropped before resuming, since the resumed code may store a new condition that clearing
	// afterwards would wipe out.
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
