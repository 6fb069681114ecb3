#include "SystemCallCounter.h"

#include <pthread.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define LUMBRA_TEST_COUNTS_SYSTEM_CALLS 0
#else
 #define LUMBRA_TEST_COUNTS_SYSTEM_CALLS 1
#endif

namespace
{
    // Plain thread_local variables of the executable: touching them neither
    // allocates nor locks, so they are safe inside the replaced functions.
    thread_local bool countingOnThisThread = false;
    thread_local long writesOnThisThread = 0;
    thread_local long locksOnThisThread = 0;

    [[maybe_unused]] inline void noteWrite() noexcept
    {
        if (countingOnThisThread)
            ++writesOnThisThread;
    }

    [[maybe_unused]] inline void noteLock() noexcept
    {
        if (countingOnThisThread)
            ++locksOnThisThread;
    }
} // namespace

namespace lumbra::test
{

ScopedSystemCallCount::ScopedSystemCallCount() noexcept
{
    writesOnThisThread = 0;
    locksOnThisThread = 0;
    countingOnThisThread = true;
}

ScopedSystemCallCount::~ScopedSystemCallCount()
{
    countingOnThisThread = false;
}

long ScopedSystemCallCount::getWrites() const noexcept  { return writesOnThisThread; }
long ScopedSystemCallCount::getLocks() const noexcept   { return locksOnThisThread; }

bool ScopedSystemCallCount::countsCalls() noexcept
{
    return LUMBRA_TEST_COUNTS_SYSTEM_CALLS != 0;
}

} // namespace lumbra::test

#if LUMBRA_TEST_COUNTS_SYSTEM_CALLS

// The replacements go straight to the kernel (writes) or to glibc's own
// entry points (locks), so every caller in the process still gets the
// system's behaviour.
// glibc exports its own lock entry points only under their symbol version.
extern "C" int lumbraSystemMutexLock (pthread_mutex_t*);
extern "C" int lumbraSystemMutexTryLock (pthread_mutex_t*);
__asm__ (".symver lumbraSystemMutexLock, __pthread_mutex_lock@GLIBC_2.2.5");
__asm__ (".symver lumbraSystemMutexTryLock, __pthread_mutex_trylock@GLIBC_2.2.5");

extern "C"
{
    ssize_t write (int fd, const void* data, size_t size)
    {
        noteWrite();
        return (ssize_t) syscall (SYS_write, fd, data, size);
    }

    ssize_t writev (int fd, const struct iovec* vectors, int count)
    {
        noteWrite();
        return (ssize_t) syscall (SYS_writev, fd, vectors, count);
    }

    ssize_t send (int fd, const void* data, size_t size, int flags)
    {
        noteWrite();
        return (ssize_t) syscall (SYS_sendto, fd, data, size, flags, nullptr, 0);
    }

    ssize_t sendto (int fd, const void* data, size_t size, int flags, const struct sockaddr* to, socklen_t toSize)
    {
        noteWrite();
        return (ssize_t) syscall (SYS_sendto, fd, data, size, flags, to, toSize);
    }

    ssize_t sendmsg (int fd, const struct msghdr* message, int flags)
    {
        noteWrite();
        return (ssize_t) syscall (SYS_sendmsg, fd, message, flags);
    }

    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        noteLock();
        return lumbraSystemMutexLock (mutex);
    }

    int pthread_mutex_trylock (pthread_mutex_t* mutex)
    {
        noteLock();
        return lumbraSystemMutexTryLock (mutex);
    }
}

#endif
