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

// Blocks this small always come from a heap, never from a mapping of their
// own (the allocator maps blocks of 128 KiB and more, or whatever threshold
// the program sets above that), and once freed stay mapped while the heap is
// not trimmed.
constexpr std::size_t pieceBytes = 64 * 1024;
// Held while the helpers read: no heap is trimmed below it.
constexpr int startUpTrimThreshold = 256 * 1024 * 1024;
constexpr int usualTrimThreshold = 128 * 1024; // the allocator's default

struct Piece
{
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
};

struct StartUpMemory
{
    std::mutex mutex;
    bool prepared = false;
    std::vector<std::jthread> helpers;
    std::vector<void *> sentinels;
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

// Grows the calling thread's heap by about `bytes` in pieces, frees them
// again (the thread's next blocks come from there, lowest addresses first)
// and has `helpers` threads bring their whole pages in, each taking every
// n-th piece from the bottom up so the pages reached first are in first.
// With a `sentinel`, a small block stays allocated above them until the
// start settles: the pieces then merge into an ordinary free block, which
// malloc_trim() hands back, rather than into the free top of a thread's own
// heap, which it keeps. The caller holds the mutex.
void bringInHeapTop(StartUpMemory &memory, std::size_t bytes, int helpers, bool sentinel)
{
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    std::vector<void *> blocks;
    blocks.reserve(bytes / pieceBytes + 1);
    for (std::size_t taken = 0; taken < bytes; taken += pieceBytes) {
        if (void *block = std::malloc(pieceBytes)) {
            blocks.push_back(block);
        }
    }
    if (sentinel) {
        if (void *above = std::malloc(64)) {
            memory.sentinels.push_back(above);
        }
    }
    std::vector<Piece> pieces;
    pieces.reserve(blocks.size());
    for (void *block : blocks) {
        const Piece piece{(std::uintptr_t(block) + page - 1) & ~(page - 1),
                          (std::uintptr_t(block) + pieceBytes) & ~(page - 1)};
        if (piece.end > piece.begin) {
            pieces.push_back(piece);
        }
        std::free(block);
    }
    std::sort(pieces.begin(), pieces.end(), [](Piece a, Piece b) { return a.begin < b.begin; });
    for (int helper = 0; helper < helpers; ++helper) {
        memory.helpers.emplace_back([pieces, helper, helpers] {
            for (std::size_t i = helper; i < pieces.size(); i += helpers) {
                bringIn(pieces[i]);
            }
        });
    }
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
    // The interface thread and the start's own helpers keep the first cores.
    const int helpers = std::clamp(QThread::idealThreadCount() - 3, 0, 3);
    StartUpMemory &memory = startUpMemory();
    const std::lock_guard lock(memory.mutex);
    if (memory.prepared || helpers == 0 || mallopt(M_TRIM_THRESHOLD, startUpTrimThreshold) == 0) {
        return false;
    }
    memory.prepared = true;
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
        bringInHeapTop(memory, bytes, std::clamp(QThread::idealThreadCount() - 5, 1, 2), true);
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
    for (void *sentinel : std::exchange(memory.sentinels, {})) {
        std::free(sentinel);
    }
    mallopt(M_TRIM_THRESHOLD, usualTrimThreshold);
    malloc_trim(0);
#endif
}
