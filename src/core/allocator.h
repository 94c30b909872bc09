#pragma once

#include <cstddef>

// Hands the whole free pages the allocator holds back to the system. Large
// buffers that came from the heap (photo bytes read on a pooled thread) stay
// with the process when freed until the heap's top is free too; work that
// frees them one by one while it fills a buffer of the same size (an export
// archive) calls this as it goes, so the process does not hold both at once.
void returnFreedMemoryToTheSystem();

// Lets the program's own code and read-only data leave the resident set.
// Only the start-up runs most of it; what runs again later is mapped back
// from the program file (a minor fault, read from the page cache). Nothing
// written is let go: the relocated and writable segments stay.
void releaseProgramFilePages();

// The start's fresh memory. The interface thread touches megabytes of memory
// for the first time while it builds and paints its first screens, and the
// first touch of each page is a fault, far costlier on a virtual machine than
// on bare hardware. Called first thing in main(), this grows the heap by
// `bytes` and has helper threads bring those pages in while the toolkit
// starts, so the interface thread finds them ready; on a machine with too few
// cores to spare, the calling thread brings them in itself at once, in one
// call to the kernel rather than a fault per page. Where the kernel has large
// pages, the whole 2 MiB spans come in as such until the start settles. It
// does nothing under the sanitizers (which keep a heap of their own), and
// then returns false.
bool prepareStartUpMemory(std::size_t bytes);
// The same for a task of the start on another thread (the catalog's read),
// for that thread's own heap; nothing once the start has settled, or when it
// was not prepared.
void prepareStartUpTaskMemory(std::size_t bytes);
// The allocator's usual settings again, and the pages the start did not use
// go back to the system: the free memory of every heap the start worked in,
// the free tops of its tasks' own heaps included.
void settleStartUpMemory();

// Blocks of `bytes` and more are each mapped on their own and go back to the
// system as soon as they are freed.
void mapBlocksOnTheirOwnFrom(int bytes);
