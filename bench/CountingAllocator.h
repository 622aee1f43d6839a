#pragma once

// Counts every heap allocation that goes through the global operator new, so that a benchmark can report the
// allocations of the work it measures (for example as an "allocs_per_frame" counter).
//
// This header *defines* the replaceable global operators new and delete. Include it in exactly one source file
// of each benchmark program (normally the file with the benchmarks); a second including file in the same
// program breaks the link with duplicate definitions.
//
// Memory comes from malloc and aligned_alloc; the count is atomic, so threads that the benchmark library
// starts are counted too.

#include "bench/AllocationCounter.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace bench {

namespace detail {

inline void* Allocate(std::size_t size) {
    allocationCounter.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}

inline void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
    allocationCounter.fetch_add(1, std::memory_order_relaxed);
    const auto align = static_cast<std::size_t>(alignment);
    // aligned_alloc wants a size that is a multiple of the alignment.
    const std::size_t rounded = (size == 0 ? align : (size + align - 1) / align * align);
    return std::aligned_alloc(align, rounded);
}

// Kept out of line: once delete is inlined, GCC pairs the replaced new with free and warns of a mismatch.
[[gnu::noinline]] inline void Release(void* memory) noexcept { std::free(memory); }

}  // namespace detail
}  // namespace bench

void* operator new(std::size_t size) {
    if (void* memory = bench::detail::Allocate(size)) return memory;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* memory = bench::detail::Allocate(size)) return memory;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return bench::detail::Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return bench::detail::Allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) {
    if (void* memory = bench::detail::AllocateAligned(size, alignment)) return memory;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    if (void* memory = bench::detail::AllocateAligned(size, alignment)) return memory;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return bench::detail::AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return bench::detail::AllocateAligned(size, alignment);
}

void operator delete(void* memory) noexcept { bench::detail::Release(memory); }
void operator delete[](void* memory) noexcept { bench::detail::Release(memory); }
void operator delete(void* memory, std::size_t) noexcept { bench::detail::Release(memory); }
void operator delete[](void* memory, std::size_t) noexcept { bench::detail::Release(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { bench::detail::Release(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { bench::detail::Release(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { bench::detail::Release(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { bench::detail::Release(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { bench::detail::Release(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { bench::detail::Release(memory); }
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept { bench::detail::Release(memory); }
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept {
    bench::detail::Release(memory);
}
