// Timed sequences: C++20 coroutines that the world resumes between frames.
//
//     eng::Sequence Board::Refill()
//     {
//         DoFirstStep();                              // runs at once when started
//         co_await eng::WaitUntil([this] { return _fallItem.empty(); });
//         co_await eng::WaitSeconds(0.5f);            // scaled game time
//         co_await eng::NextFrame();
//         co_await OtherSequence();                   // runs a nested sequence to its end
//     }
//
// Rules the game relies on:
//  - Starting a sequence (Component::StartSequence) runs it up to its first
//    wait before StartSequence returns.
//  - A wait is first tested in the frame after the one in which it began, so
//    a sequence never passes a wait inside the frame that started it.
//  - A sequence resumes at most once per frame, in the frame's sequence phase,
//    in the order the sequences were started.
//  - It stops (its frame is destroyed) when its owner's object is destroyed
//    or becomes inactive in the hierarchy.
//
// g++ 12 destroys temporaries that live across a co_await twice. A condition
// whose lambda captures anything with a destructor (strings, shared
// pointers) goes into a named WaitUntil first:
//     eng::WaitUntil clipEnded([anim, name] { return !anim->IsPlaying(name); });
//     co_await clipEnded;
// Lambdas capturing only references, pointers and Refs may be written inline.
//
// A sequence's coroutine frame comes from a pool of the thread that starts
// it: a frame that ends or is stopped is kept and handed to the next
// sequence whose frame has the same size class, so the sequences a game
// starts again and again (a refill, a collection effect) take no memory from
// the heap once one of each has run.
#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace eng {

class World;

struct WaitSeconds {
	float seconds;
};
struct WaitUntil {
	// Never taken for a WaitUntil itself, so it hides no copy or move.
	template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, WaitUntil>>>
	WaitUntil(F &&f) : condition(std::forward<F>(f))
	{}
	// Neither copied nor moved: the awaited object is handed to the sequence
	// by reference, so its condition exists exactly once.
	WaitUntil(const WaitUntil &) = delete;
	WaitUntil &operator=(const WaitUntil &) = delete;
	std::function<bool()> condition;
};
struct NextFrame {};

class Sequence {
public:
	struct promise_type;
	using Handle = std::coroutine_handle<promise_type>;

	enum class WaitKind { None, Seconds, Until, NextFrame, Child };

	struct promise_type {
		// The coroutine frame, from the thread's frame pool.
		static void *operator new(std::size_t size);
		static void operator delete(void *frame, std::size_t size) noexcept;

		World *world = nullptr;
		WaitKind wait = WaitKind::None;
		double resumeAt = 0;
		std::function<bool()> condition;
		uint64_t waitFrame = 0;
		Handle child;
		std::exception_ptr error;

		Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
		std::suspend_always initial_suspend() noexcept { return {}; }
		std::suspend_always final_suspend() noexcept { return {}; }
		void return_void() {}
		void unhandled_exception() { error = std::current_exception(); }

		std::suspend_always await_transform(WaitSeconds w);
		// Awaitables are taken by reference: g++ 12 destroys a by-value
		// parameter of await_transform and the awaited temporary both.
		std::suspend_always await_transform(WaitUntil &&w) { return await_transform(w); }
		std::suspend_always await_transform(WaitUntil &w);
		std::suspend_always await_transform(NextFrame);
		struct ChildAwaiter {
			bool ready;
			bool await_ready() const noexcept { return ready; }
			void await_suspend(std::coroutine_handle<>) const noexcept {}
			void await_resume() const noexcept {}
		};
		ChildAwaiter await_transform(Sequence &&child);
	};

	Sequence() = default;
	explicit Sequence(Handle h) : handle(h) {}
	Sequence(Sequence &&other) noexcept : handle(std::exchange(other.handle, {})) {}
	Sequence &operator=(Sequence &&other) noexcept;
	Sequence(const Sequence &) = delete;
	Sequence &operator=(const Sequence &) = delete;
	~Sequence();

	bool Valid() const { return static_cast<bool>(handle); }
	bool Done() const { return !handle || handle.done(); }

	// Runs the first steps (up to the first wait) in the given world.
	void Begin(World &world);
	// Resumes once if the current wait holds in this frame; returns true when finished.
	// Rethrows an exception raised inside the sequence.
	bool Tick();

private:
	static bool TickHandle(Handle h);
	static void ResumeHandle(Handle h);
	Handle handle;
};

// The pool of coroutine frames of the calling thread: frames are grouped by
// size in steps of Step bytes up to Largest; a larger frame always comes from
// the heap. At most KeptPerSize frames of one size class wait for reuse, the
// rest go back to the heap.
struct SequenceFramePool {
	static constexpr std::size_t Step = 64;
	static constexpr std::size_t Largest = 4096;
	static constexpr std::size_t KeptPerSize = 64;
	struct Counts {
		uint64_t fromHeap = 0; // frames taken from the heap so far
		uint64_t reused = 0;   // frames handed out again so far
		std::size_t kept = 0;  // frames waiting for reuse now
	};
	static Counts Current();
};

// Identifies one running sequence so it can be stopped.
struct SequenceHandle {
	uint64_t id = 0;
	bool operator==(const SequenceHandle &) const = default;
};

} // namespace eng
