#pragma once

#include <functional>

// Runs `beside` on a thread of its own while `here` runs on the calling one,
// and returns once both have ended; an exception of either is thrown here
// (the calling thread's first). For two passes over the same bytes that need
// nothing of each other.
void runSideBySide(const std::function<void()> &here, const std::function<void()> &beside);
