#include "Support/HeapWarmUp.h"

#include <cstdlib>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// Below glibc's smallest mapped block, so that every one comes from the heap itself.
constexpr std::size_t blockSize = 32 * 1024;
constexpr std::size_t pageSize = 4096;

void keepFreedMemory()
{
#if defined(__GLIBC__)
    // The limits glibc moves to by itself once a program has freed a large block: blocks under
    // 32 MiB come from the heap, and up to 64 MiB of free heap is kept rather than handed back.
    static const bool kept = [] {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
        return true;
    }();
    (void)kept;
#endif
}

} // namespace

void HeapWarmUp::prepare(std::size_t bytes)
{
    keepFreedMemory();
    std::vector<char *> blocks;
    blocks.reserve(bytes / blockSize + 1);
    for (std::size_t made = 0; made < bytes; made += blockSize) {
        auto *block = static_cast<char *>(std::malloc(blockSize));
        if (block == nullptr)
            break;
        for (std::size_t at = 0; at < blockSize; at += pageSize)
            static_cast<volatile char *>(block)[at] = 0;
        blocks.push_back(block);
    }
    // Newest first: each joins the free end of the heap, which stays one stretch.
    for (auto block = blocks.rbegin(); block != blocks.rend(); ++block)
        std::free(*block);
}
