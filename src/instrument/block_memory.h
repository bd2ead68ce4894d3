#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace brinmar {

struct block_memory_free {
    void operator()(void* p) const { std::free(p); }
};

// Storage for a long run of records or bytes, in blocks of block_memory_bytes.
// Each block is aligned so that the system can back it with large pages: on
// a virtual machine a page fault per 4 KB of a day's records costs more than
// decoding them.
template <typename T>
using memory_block = std::unique_ptr<T[], block_memory_free>;

#if defined(BRINMAR_BLOCK_MEMORY_BYTES)
inline constexpr std::size_t block_memory_bytes = BRINMAR_BLOCK_MEMORY_BYTES;
#else
inline constexpr std::size_t block_memory_bytes = std::size_t{2} << 20;
#endif

template <typename T>
memory_block<T> make_memory_block() {
    // Blocks smaller than a large page gain nothing from the alignment.
    constexpr std::size_t alignment =
        block_memory_bytes >= (std::size_t{2} << 20) ? block_memory_bytes : alignof(std::max_align_t);
    void* p = std::aligned_alloc(alignment, block_memory_bytes);
    if (!p) throw std::bad_alloc();
#if defined(MADV_HUGEPAGE)
    // Only a hint: without large pages the block works the same.
    madvise(p, block_memory_bytes, MADV_HUGEPAGE);
#endif
    return memory_block<T>(static_cast<T*>(p));
}

}  // namespace brinmar
