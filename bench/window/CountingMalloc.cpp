// Replaces the C library's allocation functions with ones that count each call and hand it on to the C library's
// own allocator, so that a program measures every allocation made on its behalf: its own, the standard library's
// (operator new allocates through malloc) and those of the shared libraries it loads, the GL driver's included.
// Link this file straight into an executable: the dynamic linker then resolves every library's malloc to it.

#include "bench/window/CountingMalloc.h"

#include <atomic>
#include <cerrno>
#include <cstddef>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* memory, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* memory);
}

namespace {

std::atomic<std::int64_t> allocations{0};

void CountOne() { allocations.fetch_add(1, std::memory_order_relaxed); }

bool PowerOfTwo(std::size_t value) { return value != 0 && (value & (value - 1)) == 0; }

}  // namespace

namespace bench {

std::int64_t ProcessAllocations() { return allocations.load(std::memory_order_relaxed); }

}  // namespace bench

extern "C" {

void* malloc(std::size_t size) {
    CountOne();
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) {
    CountOne();
    return __libc_calloc(count, size);
}

void* realloc(void* memory, std::size_t size) {
    CountOne();
    return __libc_realloc(memory, size);
}

void free(void* memory) { __libc_free(memory); }

void* memalign(std::size_t alignment, std::size_t size) {
    CountOne();
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) {
    CountOne();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    if (!PowerOfTwo(alignment) || alignment % sizeof(void*) != 0) return EINVAL;
    CountOne();
    void* memory = __libc_memalign(alignment, size);
    if (!memory) return ENOMEM;
    *out = memory;
    return 0;
}

}  // extern "C"
