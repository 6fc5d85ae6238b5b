#include "platform/sdl/StartupHeap.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define WL_SANITIZED_HEAP 1 // the sanitiser's allocator, which mallopt does not steer
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define WL_SANITIZED_HEAP 1
#endif

#if defined(__linux__) && defined(__GLIBC__) && !defined(WL_SANITIZED_HEAP)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#if defined(MADV_POPULATE_WRITE)
#define WL_STARTUP_HEAP 1
#endif
#endif

namespace sdl {

namespace {
#ifdef WL_STARTUP_HEAP
// Blocks below glibc's largest sliding mmap threshold (32 MB on 64-bit), so each comes from the heap.
constexpr size_t BlockBytes = size_t(16) << 20;
// Faulted in a piece at a time: madvise holds the address space's lock for reading meanwhile.
constexpr uintptr_t PieceBytes = uintptr_t(256) << 10;
#endif
std::atomic<bool> thresholdsSet{false};
} // namespace

StartupHeap::StartupHeap(size_t bytes)
{
#ifdef WL_STARTUP_HEAP
	if(bytes == 0)
		return;
	mallopt(M_MMAP_THRESHOLD, 32 << 20);
	mallopt(M_TRIM_THRESHOLD, 64 << 20);
	thresholdsSet = true;
	const uintptr_t heapStart = reinterpret_cast<uintptr_t>(sbrk(0));
	std::vector<void *> blocks;
	for(size_t left = std::min(bytes, size_t(48) << 20); left > 0; left -= std::min(left, BlockBytes))
		blocks.push_back(std::malloc(std::min(left, BlockBytes)));
	uintptr_t first = UINTPTR_MAX;
	for(void *block : blocks)
		if(block)
			first = std::min(first, reinterpret_cast<uintptr_t>(block));
	const uintptr_t top = reinterpret_cast<uintptr_t>(sbrk(0));
	for(void *block : blocks)
		std::free(block);
	// The blocks came from the heap this thread grows (the main one), not from mapped memory or another
	// thread's arena: freed, they are its free top, which the free above left where it is (under the trim
	// threshold).
	const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
	if(first == UINTPTR_MAX || first >= top || top <= heapStart || first + page >= top)
		return;
	begin = first & ~(page - 1);
	end = top & ~(page - 1);
#else
	(void)bytes;
#endif
}

StartupHeap::~StartupHeap()
{
	Wait();
}

void StartupHeap::Fill(size_t bytes)
{
	if(filled || begin == end || bytes == 0)
		return;
	filled = true;
#ifdef WL_STARTUP_HEAP
	const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
	const uintptr_t length = bytes >= end - begin ? end - begin : (bytes + page - 1) & ~(page - 1);
	filling = std::thread([from = begin, to = begin + length] {
		for(uintptr_t at = from; at < to; at += PieceBytes)
			if(madvise(reinterpret_cast<void *>(at), std::min(PieceBytes, to - at), MADV_POPULATE_WRITE) != 0)
				return; // an older kernel: the pages fault in as they are used, as without it
	});
#endif
}

void StartupHeap::GrowThreadHeap(size_t bytes)
{
#ifdef WL_STARTUP_HEAP
	if(!thresholdsSet || bytes == 0)
		return;
	// Blocks under the mmap threshold, all of them under the trim threshold and inside one heap of a thread's
	// arena (64 MB): taken from the top of this thread's arena and kept there.
	std::vector<void *> blocks;
	for(size_t left = std::min(bytes, size_t(48) << 20); left > 0; left -= std::min(left, BlockBytes))
		blocks.push_back(std::malloc(std::min(left, BlockBytes)));
	for(void *block : blocks)
		std::free(block);
#else
	(void)bytes;
#endif
}

void StartupHeap::Wait()
{
	if(filling.joinable())
		filling.join();
}

} // namespace sdl
