// SPDX-License-Identifier: GPL-3.0-or-later
// Replaces the allocator's entry points for this executable only, forwarding to
// glibc's own implementation and counting calls on threads that asked for it.
#include "allocation_counter.h"

#include <cerrno>
#include <cstddef>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* pointer);
}

namespace {

// Plain thread-locals of the executable: reading them never allocates.
__thread bool tCounting = false;
__thread uint64_t tAllocations = 0;

inline void note()
{
    if (tCounting)
        ++tAllocations;
}

} // namespace

extern "C" {

void* malloc(size_t size)
{
    note();
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size)
{
    note();
    return __libc_calloc(count, size);
}

void* realloc(void* pointer, size_t size)
{
    note();
    return __libc_realloc(pointer, size);
}

void free(void* pointer)
{
    __libc_free(pointer);
}

void* memalign(size_t alignment, size_t size)
{
    note();
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size)
{
    note();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** result, size_t alignment, size_t size)
{
    note();
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void* pointer = __libc_memalign(alignment, size);
    if (!pointer)
        return ENOMEM;
    *result = pointer;
    return 0;
}

} // extern "C"

namespace lensorva::bench {

AllocationScope::AllocationScope() : start_(tAllocations)
{
    tCounting = true;
}

AllocationScope::~AllocationScope()
{
    tCounting = false;
}

uint64_t AllocationScope::count() const
{
    return tAllocations - start_;
}

} // namespace lensorva::bench
