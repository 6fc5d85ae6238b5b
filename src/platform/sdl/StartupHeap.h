// StartupHeap: the heap made ready, while the game starts, for the memory its
// first frame takes. That frame allocates tens of megabytes on the program's
// thread (the driver's framebuffers, textures and shader code, the glyph
// atlas, the meshes' buffers), and every new page of it is a page fault that
// the kernel serves by zeroing a page, a fifth of the frame.
//
// Made before the window opens, it sets glibc's thresholds where glibc slides
// them itself once large blocks come and go (blocks up to 32 MB from the heap
// rather than mapped one by one, up to 64 MB of free heap top kept rather
// than given back), so the start-up's large blocks are reused once freed, and
// it grows the heap by `bytes` that it frees again at once: the top of the
// heap, where the next allocations of the thread that made it come from.
// Fill, once the window is open, has a thread of its own fault those pages in
// (madvise MADV_POPULATE_WRITE, which keeps what memory holds: blocks handed
// out meanwhile are never written), so that the frame finds them ready. Not
// earlier: beside the GL driver's loading it slows the loading more than it
// saves. Only glibc on Linux does any of this; elsewhere it does nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <thread>

namespace sdl {

class StartupHeap {
public:
	static constexpr size_t DefaultBytes = size_t(48) << 20;
	// What the game's first frame takes of the program's heap (its scene built on another thread): about 19 MB.
	static constexpr size_t FirstFrameBytes = size_t(24) << 20;

	explicit StartupHeap(size_t bytes = DefaultBytes);
	~StartupHeap(); // waits for the filling thread
	StartupHeap(const StartupHeap &) = delete;
	StartupHeap &operator=(const StartupHeap &) = delete;

	// Starts faulting the reserved pages in on a thread of its own (once), the first `bytes` of them (those the
	// thread's next blocks come from), all of them by default; returns at once. Until it is done, a change to the
	// address space's map (another thread's heap growing, for one) waits, in starts traced up to the fill's end: it
	// is best done before the frame that uses the pages starts.
	void Fill(size_t bytes = SIZE_MAX);
	// Waits until Fill's thread is done.
	void Wait();
	// For a thread that starts beside the fill and allocates much at once (the GL worker's compiles): grows the
	// calling thread's heap (its malloc arena) by `bytes` at once and frees them again, so its blocks come from
	// that top rather than from a growth of the heap at each few pages, each of which (an mprotect) waits for
	// the address space's lock behind a piece of the fill. At most 48 MB. Does nothing unless a StartupHeap set
	// the thresholds (under them, the blocks would be mapped and given back).
	static void GrowThreadHeap(size_t bytes);

	// The bytes of heap top reserved: `bytes`, at most 48 MB (under the trim threshold), or 0 where the heap
	// cannot be prepared (not glibc, a sanitiser's allocator, or the blocks did not grow this thread's heap).
	size_t Reserved() const { return end - begin; }

private:
	uintptr_t begin = 0, end = 0; // whole pages
	bool filled = false;
	std::thread filling;
};

} // namespace sdl
