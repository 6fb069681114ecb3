#pragma once

namespace lumbra::test
{

/** Counts the heap allocations that the current thread makes while an
    object of this class lives on it.  The test program replaces the global
    operator new and delete (every form) and, in builds without sanitizers,
    whose runtimes own them, also malloc, calloc, realloc and the aligned
    allocators. */
class ScopedAllocationCount
{
public:
    ScopedAllocationCount() noexcept;
    ~ScopedAllocationCount();

    ScopedAllocationCount (const ScopedAllocationCount&) = delete;
    ScopedAllocationCount& operator= (const ScopedAllocationCount&) = delete;

    long getCount() const noexcept;

    /** True when malloc and its relatives are counted as well. */
    static bool countsMallocFamily() noexcept;
};

/** Makes every heap allocation of the current thread fail while an object
    of this class lives on it: operator new throws std::bad_alloc, the
    non-throwing forms (and, where they are replaced, malloc and its
    relatives) return nullptr.  For tests of what an out-of-memory error
    does. */
class ScopedAllocationFailure
{
public:
    ScopedAllocationFailure() noexcept;
    ~ScopedAllocationFailure();

    ScopedAllocationFailure (const ScopedAllocationFailure&) = delete;
    ScopedAllocationFailure& operator= (const ScopedAllocationFailure&) = delete;

    /** How many allocations were refused so far. */
    long getRefusals() const noexcept;
};

} // namespace lumbra::test
