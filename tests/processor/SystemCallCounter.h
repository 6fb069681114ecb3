#pragma once

namespace lumbra::test
{

/** Counts, on the current thread while an object of this class lives on it,
    the calls that would make a real-time thread wait or enter the kernel
    the way JUCE's message posting does: write() and its socket relatives,
    and mutex locks (pthread_mutex_lock and pthread_mutex_trylock).

    The test program defines those functions itself and forwards them to
    the system, counting on the way.  Sanitizer runtimes intercept the same
    functions to do their work, so in sanitizer builds nothing is replaced
    and nothing is counted (countsCalls() is false). */
class ScopedSystemCallCount
{
public:
    ScopedSystemCallCount() noexcept;
    ~ScopedSystemCallCount();

    ScopedSystemCallCount (const ScopedSystemCallCount&) = delete;
    ScopedSystemCallCount& operator= (const ScopedSystemCallCount&) = delete;

    long getWrites() const noexcept;
    long getLocks() const noexcept;

    static bool countsCalls() noexcept;
};

} // namespace lumbra::test
