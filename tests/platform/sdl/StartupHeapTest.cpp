// The heap made ready for the first frame: the pages it reserved are there
// before the program's thread uses them, and filling them in never changes
// what memory handed out meanwhile holds.
#include "platform/sdl/StartupHeap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <latch>
#include <thread>
#include <vector>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr size_t MiB = size_t(1) << 20;

// Page faults this thread has taken so far.
long ThreadFaults()
{
	rusage usage{};
	getrusage(RUSAGE_THREAD, &usage);
	return usage.ru_minflt;
}

// Page faults taken while writing every byte of a block of `bytes` from the heap (kept: freed by the caller).
long FaultsWriting(size_t bytes, std::vector<void *> &blocks)
{
	void *block = std::malloc(bytes);
	blocks.push_back(block);
	const long before = ThreadFaults();
	std::memset(block, 0x5a, bytes);
	return ThreadFaults() - before;
}

TEST(StartupHeapTest, TheReservedPagesAreThereOnceFilled)
{
	std::vector<void *> blocks;
	{
		sdl::StartupHeap unfilled(8 * MiB);
		if(unfilled.Reserved() == 0)
			GTEST_SKIP() << "the heap is not glibc's (a sanitiser's allocator, or another C library)";
		EXPECT_GE(unfilled.Reserved(), 8 * MiB - 8192);
		EXPECT_LE(unfilled.Reserved(), 9 * MiB);
		// Reserved and not filled: the pages come as they are first written, one fault each.
		EXPECT_GT(FaultsWriting(4 * MiB, blocks), 900);
	}
	{
		sdl::StartupHeap heap(8 * MiB);
		ASSERT_GE(heap.Reserved(), 8 * MiB - 8192);
		heap.Fill();
		heap.Wait();
		EXPECT_LT(FaultsWriting(4 * MiB, blocks), 16);
		heap.Fill(); // once: nothing more
		heap.Wait();
	}
	for(void *block : blocks)
		std::free(block);
	sdl::StartupHeap none(0);
	EXPECT_EQ(none.Reserved(), 0u);
	none.Fill();
}

TEST(StartupHeapTest, AFillOfPartOfTheReserveFillsThatPartOnly)
{
	// The reserve's first part filled (the game's first frame's share): the blocks from it come without faults,
	// those past it fault as they are written.
	sdl::StartupHeap heap(8 * MiB);
	if(heap.Reserved() == 0)
		GTEST_SKIP() << "the heap is not glibc's";
	ASSERT_GE(heap.Reserved(), 8 * MiB - 8192);
	heap.Fill(3 * MiB);
	heap.Wait();
	std::vector<void *> blocks;
	EXPECT_LT(FaultsWriting(3 * MiB - 64 * 1024, blocks), 16);
	EXPECT_GT(FaultsWriting(4 * MiB, blocks), 900);
	for(void *block : blocks)
		std::free(block);
}

// Blocks handed out from the reserved pages while the thread fills them keep every byte written into them.
TEST(StartupHeapTest, FillingKeepsWhatTheBlocksHold)
{
	sdl::StartupHeap heap(16 * MiB);
	if(heap.Reserved() == 0)
		GTEST_SKIP() << "the heap is not glibc's";
	std::vector<unsigned char *> blocks;
	const auto add = [&](size_t k) {
		auto *block = static_cast<unsigned char *>(std::malloc(MiB / 2));
		for(size_t i = 0; i < MiB / 2; ++i)
			block[i] = static_cast<unsigned char>(i * 7 + k);
		blocks.push_back(block);
	};
	for(size_t k = 0; k < 8; ++k)
		add(k);
	heap.Fill();
	for(size_t k = 8; k < 24; ++k)
		add(k);
	heap.Wait();
	for(size_t k = 0; k < blocks.size(); ++k)
	{
		size_t wrong = 0;
		for(size_t i = 0; i < MiB / 2; ++i)
			wrong += blocks[k][i] != static_cast<unsigned char>(i * 7 + k);
		EXPECT_EQ(wrong, 0u) << "block " << k;
		std::free(blocks[k]);
	}
}

} // namespace

TEST(StartupHeapTest, AGrownThreadHeapServesThatThreadsBlocksWithoutGrowingAgain)
{
	sdl::StartupHeap heap(8 * MiB); // sets the thresholds
	if(heap.Reserved() == 0)
		GTEST_SKIP() << "the heap is not glibc's";
	// Two threads alive at once (so each takes an arena of its own), one of them with its heap grown; then each
	// in turn takes nearly as much as the growth in 4 KB blocks. Bytes of heap the process holds (every arena's)
	// before and after. Growths past one block of the start-up heap (16 MB) come in several.
	struct Case {
		size_t grow, take;
	};
	// Each case in a process of its own, so that no case's threads take the arenas (and their free tops) an
	// earlier case's threads left.
	for(const Case c : {Case{16 * MiB, 12 * MiB}, Case{32 * MiB, 28 * MiB}, Case{48 * MiB, 44 * MiB}})
	{
		int out[2];
		ASSERT_EQ(pipe(out), 0);
		const pid_t child = fork();
		ASSERT_GE(child, 0);
		if(child == 0)
		{
			size_t grew[2] = {0, 0};
			std::latch ready(2), first(1), second(1);
			const auto take = [&](int which) {
				void *probe = std::malloc(64); // attaches the thread to an arena
				if(which == 0)
					sdl::StartupHeap::GrowThreadHeap(c.grow);
				ready.count_down();
				(which == 0 ? first : second).wait();
				const size_t before = mallinfo2().arena;
				std::vector<void *> blocks;
				for(size_t i = 0; i < c.take / 4096; ++i)
					blocks.push_back(std::malloc(4096));
				grew[which] = mallinfo2().arena - before;
				for(void *block : blocks)
					std::free(block);
				std::free(probe);
				if(which == 0)
					second.count_down();
			};
			std::thread grown(take, 0), plain(take, 1);
			ready.wait();
			first.count_down();
			grown.join();
			plain.join();
			_exit(write(out[1], grew, sizeof grew) == sizeof grew ? 0 : 1);
		}
		close(out[1]);
		size_t grew[2] = {SIZE_MAX, 0};
		const bool read = ::read(out[0], grew, sizeof grew) == sizeof grew;
		close(out[0]);
		int status = 0;
		waitpid(child, &status, 0);
		ASSERT_TRUE(read && WIFEXITED(status) && WEXITSTATUS(status) == 0);
		EXPECT_EQ(grew[0], 0u) << "the grown heap's top held the blocks, growing by " << c.grow / MiB << " MB";
		EXPECT_GE(grew[1], c.take - MiB) << "an arena of its own grows as it goes, taking " << c.take / MiB << " MB";
	}
}
