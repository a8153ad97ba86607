#include "wire/rowmemory.h"

#if defined(Q_OS_LINUX) && defined(__GLIBC__)
#include <algorithm>
#include <atomic>
#include <chrono>
#include <malloc.h>
#include <mutex>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#endif

namespace zq::wire
{

#if defined(Q_OS_LINUX) && defined(__GLIBC__)
namespace
{

constexpr size_t kHugePage = 2 * 1024 * 1024;
// Room is made in pieces of at least this size, so a stream of packets asks seldom.
constexpr size_t kPiece = 32 * 1024 * 1024;
// Large blocks (frame buffers) come from the heap below this size instead of being mapped and
// unmapped each time, and free memory at the top of the heap is kept up to this size.
constexpr int kMapThreshold = 64 * 1024 * 1024;
constexpr int kKeepFree = 256 * 1024 * 1024;

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

// Faults the pages of [begin, end) in, a slice at a time, on a thread of its own. The range
// is free memory at the top of the heap: populating only maps zeroed pages that nobody has
// touched yet (pages already in use are left as they are), so it is safe while the allocator
// hands out the same range; it merely gets there first most of the time.
std::atomic<int> running{0};

void populateInBackground(uintptr_t begin, uintptr_t end)
{
    if (running.load() >= 2)
        return; // the allocator copes without; do not pile up threads
    ++running;
    std::thread([begin, end] {
        constexpr uintptr_t kSlice = 1024 * 1024;
        for (uintptr_t p = begin; p < end; p += kSlice) {
            if (madvise(reinterpret_cast<void *>(p), std::min(kSlice, end - p), MADV_POPULATE_WRITE) != 0)
                break; // an older kernel, or the heap shrank meanwhile
        }
        --running;
    }).detach();
}

} // namespace

void reserveRowMemory(qsizetype bytes)
{
    if (bytes <= 0 || gettid() != getpid())
        return; // other threads allocate from arenas of their own
    static std::once_flag tuned;
    std::call_once(tuned, [] {
        mallopt(M_MMAP_THRESHOLD, kMapThreshold);
        mallopt(M_TRIM_THRESHOLD, kKeepFree);
    });
    const size_t want = size_t(bytes);
    // keepcost: the free space at the top of the main heap, where new blocks are cut from.
    if (mallinfo2().keepcost >= want)
        return;
    // Grow the heap by a whole piece at once (nothing is touched yet), and hand it back: it
    // stays at the top of the heap (kKeepFree), where the rows' blocks will be cut from.
    const size_t piece = std::min<size_t>(std::max(want, kPiece), size_t(kMapThreshold) - kHugePage);
    char *block = static_cast<char *>(malloc(piece));
    if (!block)
        return;
    const auto from = reinterpret_cast<uintptr_t>(block);
    free(block);
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = (from + page - 1) & ~(page - 1);
    const uintptr_t end = (from + piece) & ~(page - 1);
    if (end <= begin)
        return;
    const uintptr_t hugeBegin = (begin + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t hugeEnd = end & ~(kHugePage - 1);
    if (hugeEnd > hugeBegin)
        madvise(reinterpret_cast<void *>(hugeBegin), hugeEnd - hugeBegin, MADV_HUGEPAGE);
    // Touching fresh memory is what costs; it is done beside the caller, which meanwhile
    // waits for and decodes the rows.
    populateInBackground(begin, end);
}
void awaitRowMemory()
{
    while (running.load() > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}
#else
void reserveRowMemory(qsizetype) {}
void awaitRowMemory() {}
#endif

} // namespace zq::wire
