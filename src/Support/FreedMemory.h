#pragma once

// Hands memory that the program has freed back to the system. The allocator keeps freed small
// blocks for reuse, so a view that held millions of lines (a huge conflicted file) would leave
// the process hundreds of megabytes larger after it closed.
namespace FreedMemory {

// Gives back the free memory of every heap now; blocks the calling thread while it walks them.
void giveBack();
// Gives it back on a pool thread once the calling thread's current event has been handled, so
// that objects being deleted now (a closing window and its children) are freed first. Needs a
// running Qt application; without one it does nothing.
void giveBackSoon();

} // namespace FreedMemory
