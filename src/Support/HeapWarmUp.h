#pragma once

#include <cstddef>

// Readies fresh memory for a burst of allocations on the calling thread. Where the first touch
// of a page is dear (in a virtual machine it can cost more than the work done in the page), the
// megabytes that the graph's rows take at once are touched while git answers, and the rows then
// reuse them. The allocator keeps freed memory from then on instead of handing it back.
namespace HeapWarmUp {

// Touches `bytes` of heap in blocks and frees them again; the pages stay with the allocator.
void prepare(std::size_t bytes);

} // namespace HeapWarmUp
