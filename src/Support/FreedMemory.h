#pragma once

#include <cstdint>

// Hands memory that the program has freed back to the system. The allocator keeps freed small
// blocks for reuse, so a view that held millions of lines (a huge conflicted file) would leave
// the process hundreds of megabytes larger after it closed.
namespace FreedMemory {

// Below this much freed, giving back is not worth it: the allocator's own trimming does, and
// memory kept ready for the next burst (see HeapWarmUp) stays.
constexpr std::int64_t worthGivingBack = 16 * 1024 * 1024;

// Gives back the free memory of every heap now; blocks the calling thread while it walks them.
void giveBack();
// After about `freedBytes` were freed (or are being freed now): gives it back on a pool thread
// once the calling thread's current event has been handled, so that objects being deleted now (a
// closing window and its children) are freed first. Does nothing for less than worthGivingBack,
// or without a running Qt application.
void giveBackSoon(std::int64_t freedBytes);

} // namespace FreedMemory
