#pragma once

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
