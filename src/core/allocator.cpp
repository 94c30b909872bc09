#include "core/allocator.h"

#include <QThread>

#include <algorithm>
#include <cstdint>
#include <cstdlib> // defines __GLIBC__ on glibc
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#if defined(__GLIBC__)
#include <link.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define PYRELLO_OWN_HEAP 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define PYRELLO_OWN_HEAP 0
#endif
#endif
#if !defined(PYRELLO_OWN_HEAP) && defined(__GLIBC__)
#define PYRELLO_OWN_HEAP 1
#elif !defined(PYRELLO_OWN_HEAP)
#define PYRELLO_OWN_HEAP 0
#endif

#if PYRELLO_OWN_HEAP && !defined(MADV_POPULATE_WRITE)
#define MADV_POPULATE_WRITE 23 // Linux 5.14; older kernels refuse it and the reads alone do the work
#endif

#if PYRELLO_OWN_HEAP
namespace {

// While the helpers read, no heap is trimmed below this.
constexpr int startUpTrimThreshold = 256 * 1024 * 1024;
// Blocks below this come from a heap, never from a mapping of their own that
// freeing them would take away (the most the allocator accepts).
constexpr int heapBlockLimit = 32 * 1024 * 1024;
// The allocator's defaults.
constexpr int usualMmapThreshold = 128 * 1024;
constexpr int usualTrimThreshold = 128 * 1024;
constexpr std::size_t warmStep = 64 * 1024; // what a helper brings in at a time
constexpr std::uintptr_t largePage = 2 * 1024 * 1024; // the processor's large page on x86-64 and arm64
// Freeing a block of this size or more has the allocator trim the free top
// of the heap it came from (below the threshold for mapping it on its own).
constexpr std::size_t heapTrimKeyBytes = 64 * 1024;

struct Piece
{
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
};

struct StartUpMemory
{
    std::mutex mutex;
    bool prepared = false;
    bool synchronous = false; // no cores to spare: each thread brings its own memory in
    int mmapThreshold = usualMmapThreshold; // the program's own setting
    std::vector<std::jthread> helpers;
    std::vector<void *> sentinels; // blocks held until the start settles
    // One block in each start-up task's heap, held until the start settles.
    // malloc_trim() leaves the free top of a thread's own heap as it is: only
    // a large block freed there trims it, and freeing this one (from any
    // thread) does, once the usual threshold is back.
    std::vector<void *> trimKeys;
    std::vector<Piece> largePages; // spans asked to come in as large pages
};

StartUpMemory &startUpMemory()
{
    static StartUpMemory memory;
    return memory;
}

// Brings the pages of `piece` in: the kernel maps them writable, and a read
// from this thread makes the mapping real, so the first write elsewhere costs
// nothing. A read never changes what another thread writes there meanwhile.
void bringIn(Piece piece)
{
    madvise(reinterpret_cast<void *>(piece.begin), piece.end - piece.begin, MADV_POPULATE_WRITE);
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    for (std::uintptr_t at = piece.begin; at < piece.end; at += page) {
        (void)__atomic_load_n(reinterpret_cast<const unsigned char *>(at), __ATOMIC_RELAXED);
    }
}

// Grows the calling thread's heap by `bytes` (from a 2 MiB boundary) and has
// `helpers` threads bring those pages in, each taking every n-th step from the
// bottom up so the pages reached first are in first; with no helpers the
// calling thread brings them in itself, in one call to the kernel (far
// cheaper than a fault per page). The block is freed again, but for its head
// below the boundary, for the thread's next blocks to come from, lowest
// addresses first; it is taken from the heap (the threshold for mapping a
// block on its own raised for that one call), so it stays mapped while the
// heap is not trimmed. The head stays allocated until the start settles; with
// a `sentinel`, a small block stays allocated right above the block too: it
// is then an ordinary free block, which malloc_trim() hands back, rather than
// the free top of a thread's own heap, which it keeps. The caller holds the
// mutex.
void bringInHeapTop(StartUpMemory &memory, std::size_t bytes, int helpers, bool sentinel)
{
    // Room for the block to begin on a large page (below).
    const std::size_t asked = bytes + 2 * largePage;
    if (asked >= std::size_t(heapBlockLimit) || mallopt(M_MMAP_THRESHOLD, heapBlockLimit) == 0) {
        return;
    }
    void *block = std::malloc(asked);
    mallopt(M_MMAP_THRESHOLD, memory.mmapThreshold);
    if (!block) {
        return;
    }
    if (sentinel) {
        // Right above the block, or the block would rejoin the heap's top:
        // then it is left alone, untouched.
        void *above = std::malloc(64);
        const auto at = std::uintptr_t(above);
        if (!above || at < std::uintptr_t(block) + asked || at > std::uintptr_t(block) + asked + 64) {
            std::free(above);
            std::free(block);
            return;
        }
        memory.sentinels.push_back(above);
    }
    // The thread's next blocks come from the block's lowest addresses first.
    // Those below the block's first 2 MiB boundary would be small pages, each
    // of which costs a fault, or with the kernel's work done ahead still a
    // miss of the address cache at its first use: the block keeps its head up
    // to that boundary (never touched, so never resident) until the start
    // settles, and the rest, the whole spans from the boundary on, comes in
    // as large pages: a few faults instead of hundreds each, and fewer misses
    // of the address cache while the start works in them. They go back to
    // small pages when the start settles, before the heaps are trimmed.
    const auto at = std::uintptr_t(block);
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const std::uintptr_t begin = (at + 64 + largePage - 1) & ~(largePage - 1);
    const std::uintptr_t end = begin + ((bytes + page - 1) & ~(page - 1));
    // Shrunk where it is, the block keeps its address and ends right below
    // `begin`; the rest is freed.
    void *head = std::realloc(block, begin - at - sizeof(std::size_t));
    memory.sentinels.push_back(head ? head : reinterpret_cast<void *>(at));
    if (std::uintptr_t(head) != at) {
        return; // moved (or not shrunk): nothing to bring in
    }
    const Piece large{begin, begin + (bytes & ~(largePage - 1))};
    if (large.end > large.begin
        && madvise(reinterpret_cast<void *>(large.begin), large.end - large.begin, MADV_HUGEPAGE) == 0) {
        memory.largePages.push_back(large);
    }
    if (helpers == 0) {
        // The kernel's work alone: reading every page as well would only
        // take on this thread the cost of each page's first use, early, and
        // for pages that may never be used.
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_POPULATE_WRITE);
        return;
    }
    auto share = [begin, end, helpers](int helper) {
        for (std::uintptr_t at = begin + helper * warmStep; at < end; at += helpers * warmStep) {
            bringIn({at, std::min<std::uintptr_t>(at + warmStep, end)});
        }
    };
    // One thread is started here; it starts the others, off the caller's time.
    memory.helpers.emplace_back([share, helpers] {
        std::vector<std::jthread> others;
        for (int helper = 1; helper < helpers; ++helper) {
            others.emplace_back(share, helper);
        }
        share(0);
    });
}

} // namespace
#endif

void returnFreedMemoryToTheSystem()
{
#if PYRELLO_OWN_HEAP
    {
        // The heaps shrink too: no helper may still be reading them.
        StartUpMemory &memory = startUpMemory();
        const std::lock_guard lock(memory.mutex);
        memory.helpers.clear();
    }
#endif
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void releaseProgramFilePages()
{
#if defined(__GLIBC__)
    dl_iterate_phdr(
        [](dl_phdr_info *program, size_t, void *) {
            const auto page = uintptr_t(sysconf(_SC_PAGESIZE));
            for (int i = 0; i < program->dlpi_phnum; ++i) {
                const ElfW(Phdr) &segment = program->dlpi_phdr[i];
                // Read-only loaded segments hold only what the file holds.
                if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W) || segment.p_filesz != segment.p_memsz) {
                    continue;
                }
                const uintptr_t begin = (program->dlpi_addr + segment.p_vaddr) & ~(page - 1);
                const uintptr_t end = (program->dlpi_addr + segment.p_vaddr + segment.p_memsz) & ~(page - 1);
                if (end > begin) {
                    madvise(reinterpret_cast<void *>(begin), end - begin, MADV_DONTNEED);
                }
            }
            return 1; // the first object listed is the program itself
        },
        nullptr);
#endif
}

bool prepareStartUpMemory(std::size_t bytes)
{
#if PYRELLO_OWN_HEAP
    // The interface thread and the start's own helpers keep the first cores;
    // with none to spare, the interface thread brings the memory in itself.
    const int helpers = std::clamp(QThread::idealThreadCount() - 3, 0, 3);
    StartUpMemory &memory = startUpMemory();
    const std::lock_guard lock(memory.mutex);
    if (memory.prepared || mallopt(M_TRIM_THRESHOLD, startUpTrimThreshold) == 0) {
        return false;
    }
    memory.prepared = true;
    memory.synchronous = helpers == 0;
    bringInHeapTop(memory, bytes, helpers, false);
    return true;
#else
    (void)bytes;
    return false;
#endif
}

void prepareStartUpTaskMemory(std::size_t bytes)
{
#if PYRELLO_OWN_HEAP
    StartUpMemory &memory = startUpMemory();
    const std::lock_guard lock(memory.mutex);
    if (memory.prepared) {
        if (void *key = std::malloc(heapTrimKeyBytes)) {
            memory.trimKeys.push_back(key);
        }
        const int helpers = memory.synchronous ? 0 : std::clamp(QThread::idealThreadCount() - 5, 1, 2);
        bringInHeapTop(memory, bytes, helpers, true);
    }
#else
    (void)bytes;
#endif
}

void settleStartUpMemory()
{
#if PYRELLO_OWN_HEAP
    StartUpMemory &memory = startUpMemory();
    const std::lock_guard lock(memory.mutex);
    if (!memory.prepared) {
        return;
    }
    memory.helpers.clear(); // long done: joined
    memory.prepared = false;
    // Later growth and trimming of these spans work in small pages again (a
    // span partly freed is not gathered back into a large page).
    for (const Piece &span : std::exchange(memory.largePages, {})) {
        madvise(reinterpret_cast<void *>(span.begin), span.end - span.begin, MADV_NOHUGEPAGE);
    }
    mallopt(M_TRIM_THRESHOLD, usualTrimThreshold);
    for (void *sentinel : std::exchange(memory.sentinels, {})) {
        std::free(sentinel);
    }
    // The tasks' heaps give back their free tops; malloc_trim() the rest.
    for (void *key : std::exchange(memory.trimKeys, {})) {
        std::free(key);
    }
    malloc_trim(0);
#endif
}

void mapBlocksOnTheirOwnFrom(int bytes)
{
#if PYRELLO_OWN_HEAP
    StartUpMemory &memory = startUpMemory();
    const std::lock_guard lock(memory.mutex);
    memory.mmapThreshold = bytes;
    mallopt(M_MMAP_THRESHOLD, bytes);
#else
    (void)bytes;
#endif
}
