#include "support/LargePages.hpp"

#include "support/NeverDestroyed.hpp"

#include <pthread.h>

#include <cstdint>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace velora::large_pages {

namespace {

constexpr unsigned kSlicesPerPage = kPageBytes / kSliceBytes;
static_assert(kSlicesPerPage <= 32 && kPageBytes % kSliceBytes == 0);

// One shared page and which of its slices are taken (bit i: slice i).
struct SharedPage {
    std::uintptr_t base;
    std::uint32_t taken;
};

// Every thread's slices come from the same few pages: blocks are given back
// on whichever thread drops their last owner, and a compile on a second
// thread should fill the pages the first one left half used. A take or give
// is one per 256 KiB, so the lock costs nothing that shows.
struct SharedPages {
    std::mutex mutex;
    std::vector<SharedPage> pages;
    // The last page emptied, kept mapped: an arena that gives back its last
    // slice and the next one that takes a slice, as a compile's stages do
    // one after another, then share a page already touched.
    void* spare = nullptr;
};

// A process forked while another thread held the lock would keep it locked
// for good, and its first compile would hang: the fork waits for the lock,
// and both sides let go of it after.
void lockForFork();
void unlockAfterFork();

// Made before the program runs and never destroyed. Made on first use, a
// fork while another thread was still making it would leave the child
// waiting for that thread for good; and a block may be given back while the
// process exits, after the statics of this file would have gone.
constinit NeverDestroyed<SharedPages> gShared;

// Registered while the library loads, before any thread can take a slice.
[[maybe_unused]] const int gForkHandlers = pthread_atfork(lockForFork, unlockAfterFork, unlockAfterFork);

SharedPages& sharedPages()
{
    return *gShared;
}

void lockForFork()
{
    sharedPages().mutex.lock();
}
void unlockAfterFork()
{
    sharedPages().mutex.unlock();
}

unsigned sliceCount(std::size_t bytes)
{
    return static_cast<unsigned>((bytes + kSliceBytes - 1) / kSliceBytes);
}

std::uint32_t runOf(unsigned count)
{
    return count >= 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << count) - 1;
}

// The first free run of `count` slices in the page, or kSlicesPerPage.
unsigned freeRun(std::uint32_t taken, unsigned count)
{
    const std::uint32_t run = runOf(count);
    for (unsigned first = 0; first + count <= kSlicesPerPage; ++first) {
        if ((taken & (run << first)) == 0) {
            return first;
        }
    }
    return kSlicesPerPage;
}

// A fresh page aligned to its size, as slices must be; null when the
// system has none.
void* mapAlignedPage() noexcept
{
    try {
        void* page = map(kPageBytes);
        if ((reinterpret_cast<std::uintptr_t>(page) & (kPageBytes - 1)) == 0) {
            return page;
        }
        unmap(page, kPageBytes);
    } catch (const std::bad_alloc&) {
    }
    return nullptr;
}

}  // namespace

void* takeSlices(std::size_t bytes)
{
    if (bytes == 0 || bytes > kPageBytes) {
        throw std::bad_alloc();
    }
    const unsigned count = sliceCount(bytes);
    const std::uint32_t run = runOf(count);
    SharedPages& shared = sharedPages();
    std::lock_guard<std::mutex> lock(shared.mutex);
    for (SharedPage& page : shared.pages) {
        const unsigned first = freeRun(page.taken, count);
        if (first < kSlicesPerPage) {
            page.taken |= run << first;
            return reinterpret_cast<void*>(page.base + first * kSliceBytes);
        }
    }
    // Room first, so that a page once mapped is always recorded.
    shared.pages.reserve(shared.pages.size() + 1);
    void* page = shared.spare;
    shared.spare = nullptr;
    if (page == nullptr) {
        page = mapAlignedPage();
    }
    if (page == nullptr) {
        // No page to be had: the block comes from the heap, which may
        // still hold room that freed blocks left. It belongs to no page,
        // which is how giveSlices knows it.
        return ::operator new(bytes);
    }
    shared.pages.push_back({reinterpret_cast<std::uintptr_t>(page), run});
    return page;
}

void giveSlices(void* block, std::size_t bytes) noexcept
{
    const auto address = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t base = address & ~(std::uintptr_t{kPageBytes} - 1);
    const auto first = static_cast<unsigned>((address - base) / kSliceBytes);
    SharedPages& shared = sharedPages();
    std::lock_guard<std::mutex> lock(shared.mutex);
    for (std::size_t i = 0; i < shared.pages.size(); ++i) {
        SharedPage& page = shared.pages[i];
        if (page.base != base) {
            continue;
        }
        page.taken &= ~(runOf(sliceCount(bytes)) << first);
        if (page.taken == 0) {
            auto* emptied = reinterpret_cast<void*>(page.base);
            page = shared.pages.back();
            shared.pages.pop_back();
            if (shared.spare == nullptr) {
                shared.spare = emptied;
            } else {
                unmap(emptied, kPageBytes);
            }
        }
        return;
    }
    ::operator delete(block);
}

}  // namespace velora::large_pages
