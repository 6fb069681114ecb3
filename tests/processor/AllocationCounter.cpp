/*
 * Counts heap allocations per thread for tests and can make them fail on purpose. Scope objects
 * switch thread_local flags on and off, and every replacement allocator below asks admitAllocation
 * before it takes memory from the heap. The replacement malloc family forwards to glibc's internal
 * entry points, and so do the global operator new and delete through allocatePlain,
 * allocateAligned and release. Built with a sanitizer, the malloc family is left alone, and only
 * new and delete are counted, using the ordinary C allocator.
 */
#include "AllocationCounter.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 // With a sanitizer built in, the malloc family is not replaced below, so C allocations go
 // uncounted; countsMallocFamily reports which build this is.
 #define LUMBRA_TEST_COUNTS_MALLOC 0
#else
 #define LUMBRA_TEST_COUNTS_MALLOC 1
#endif

namespace
{
    // Plain thread_local variables of the executable: reading them never
    // allocates, so they are safe inside the allocator itself.
    thread_local bool countingOnThisThread = false;
    thread_local long allocationsOnThisThread = 0;
    thread_local bool failingOnThisThread = false;
    thread_local long refusalsOnThisThread = 0;

    inline void noteAllocation() noexcept
    {
        if (countingOnThisThread)
            ++allocationsOnThisThread;
    }

    /** Counts the allocation; false when it is to fail. */
    inline bool admitAllocation() noexcept
    {
        // Counted before the failure check, so a refused allocation still adds to the count.
        noteAllocation();

        if (! failingOnThisThread)
            return true;

        ++refusalsOnThisThread;
        return false;
    }
} // namespace

namespace lumbra::test
{

ScopedAllocationCount::ScopedAllocationCount() noexcept
{
    // Reset before counting starts. Scopes do not nest: an inner scope resets the count, and its
    // destructor stops counting for the outer scope too.
    allocationsOnThisThread = 0;
    countingOnThisThread = true;
}

ScopedAllocationCount::~ScopedAllocationCount()
{
    countingOnThisThread = false;
}

long ScopedAllocationCount::getCount() const noexcept
{
    // The value stays readable after counting stops; later allocations on the thread no longer
    // change it.
    return allocationsOnThisThread;
}

bool ScopedAllocationCount::countsMallocFamily() noexcept
{
    return LUMBRA_TEST_COUNTS_MALLOC != 0;
}

ScopedAllocationFailure::ScopedAllocationFailure() noexcept
{
    // While this is set, every allocation on the thread fails. That includes nothrow new, which
    // returns nullptr, and throwing new, which throws std::bad_alloc.
    refusalsOnThisThread = 0;
    failingOnThisThread = true;
}

ScopedAllocationFailure::~ScopedAllocationFailure()
{
    failingOnThisThread = false;
}

long ScopedAllocationFailure::getRefusals() const noexcept
{
    return refusalsOnThisThread;
}

} // namespace lumbra::test

//==============================================================================
#if LUMBRA_TEST_COUNTS_MALLOC

// glibc's own entry points; the replacements below count and forward to
// them, so every block still comes from and returns to the one glibc heap.
extern "C"
{
    // These declarations let the replacements reach the real allocator without calling themselves
    // again.
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);
    void __libc_free (void*);

    void* malloc (std::size_t size)
    {
        if (! admitAllocation())
            return nullptr;

        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size)
    {
        if (! admitAllocation())
            return nullptr;

        return __libc_calloc (count, size);
    }

    void* realloc (void* block, std::size_t size)
    {
        // A refused realloc returns nullptr without touching the old block, which stays valid for
        // the caller.
        if (! admitAllocation())
            return nullptr;

        return __libc_realloc (block, size);
    }

    // Releases are not counted; only acquiring memory is.
    void free (void* block)
    {
        __libc_free (block);
    }

    void* memalign (std::size_t alignment, std::size_t size)
    {
        if (! admitAllocation())
            return nullptr;

        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size)
    {
        if (! admitAllocation())
            return nullptr;

        // aligned_alloc has no entry point of its own here, so it uses memalign.
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size)
    {
        // Checked before counting, so an invalid request is neither counted nor refused. For
        // example, alignment 16 passes (16 & 15 == 0), 12 fails (12 & 11 == 8), and 4 fails on a
        // 64-bit build because 4 < 8.
        if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
            return EINVAL;

        if (! admitAllocation())
            return ENOMEM;

        void* block = __libc_memalign (alignment, size);

        // On failure *result is left as it was.
        if (block == nullptr)
            return ENOMEM;

        *result = block;
        return 0;
    }
}

namespace
{
    void* allocateAligned (std::size_t size, std::size_t alignment) noexcept
    {
        // A zero size becomes 1, so that even new of zero bytes returns a distinct non-null block.
        return __libc_memalign (alignment, size == 0 ? 1 : size);
    }

    void* allocatePlain (std::size_t size) noexcept
    {
        return __libc_malloc (size == 0 ? 1 : size);
    }

    void release (void* block) noexcept
    {
        __libc_free (block);
    }
} // namespace

#else

namespace
{
    void* allocateAligned (std::size_t size, std::size_t alignment) noexcept
    {
        void* block = nullptr;
        // posix_memalign rejects alignments below sizeof(void*), so these are raised. On a 64-bit
        // build, an alignment of 4 becomes 8.
        const std::size_t usable = alignment < sizeof (void*) ? sizeof (void*) : alignment;
        return posix_memalign (&block, usable, size == 0 ? 1 : size) == 0 ? block : nullptr;
    }

    void* allocatePlain (std::size_t size) noexcept
    {
        // In this build std::malloc is the library's own, so the allocation is counted once, in
        // countedNew.
        return std::malloc (size == 0 ? 1 : size);
    }

    void release (void* block) noexcept
    {
        std::free (block);
    }
} // namespace

#endif

//==============================================================================
// Every form of the global operator new and delete, so that no allocation
// passes the count and no block is released by a different allocator.
namespace
{
    void* countedNew (std::size_t size)
    {
        // The allocator functions call the heap directly, not the replaced malloc, so each new is
        // counted exactly once.
        if (admitAllocation())
            if (void* block = allocatePlain (size))
                return block;

        // A refusal and an exhausted heap both end here as std::bad_alloc.
        throw std::bad_alloc();
    }

    void* countedAlignedNew (std::size_t size, std::align_val_t alignment)
    {
        if (admitAllocation())
            if (void* block = allocateAligned (size, static_cast<std::size_t> (alignment)))
                return block;

        throw std::bad_alloc();
    }

    void* countedNewNoThrow (std::size_t size) noexcept
    {
        return admitAllocation() ? allocatePlain (size) : nullptr;
    }

    void* countedAlignedNewNoThrow (std::size_t size, std::align_val_t alignment) noexcept
    {
        return admitAllocation() ? allocateAligned (size, static_cast<std::size_t> (alignment)) : nullptr;
    }
} // namespace

void* operator new (std::size_t size)                                                  { return countedNew (size); }
void* operator new[] (std::size_t size)                                                { return countedNew (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept                  { return countedNewNoThrow (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept                { return countedNewNoThrow (size); }
void* operator new (std::size_t size, std::align_val_t a)                              { return countedAlignedNew (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a)                            { return countedAlignedNew (size, a); }
void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept   { return countedAlignedNewNoThrow (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return countedAlignedNewNoThrow (size, a); }

// Every block comes from the same heap whether it was aligned or not, so each delete form ignores
// its size and alignment and frees it the same way.
void operator delete (void* block) noexcept                                            { release (block); }
void operator delete[] (void* block) noexcept                                          { release (block); }
void operator delete (void* block, std::size_t) noexcept                               { release (block); }
void operator delete[] (void* block, std::size_t) noexcept                             { release (block); }
void operator delete (void* block, const std::nothrow_t&) noexcept                     { release (block); }
void operator delete[] (void* block, const std::nothrow_t&) noexcept                   { release (block); }
void operator delete (void* block, std::align_val_t) noexcept                          { release (block); }
void operator delete[] (void* block, std::align_val_t) noexcept                        { release (block); }
void operator delete (void* block, std::size_t, std::align_val_t) noexcept             { release (block); }
void operator delete[] (void* block, std::size_t, std::align_val_t) noexcept           { release (block); }
void operator delete (void* block, std::align_val_t, const std::nothrow_t&) noexcept   { release (block); }
void operator delete[] (void* block, std::align_val_t, const std::nothrow_t&) noexcept { release (block); }
