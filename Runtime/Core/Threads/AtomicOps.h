// Atomic helpers of the engine's lock-free code: full barriers, the spin-wait
// hint, word-sized atomics on plain fields, and the 128-bit compare-and-swap.
//
// std::atomic of a 16-byte pair is not lock-free with g++ 12 (it goes through
// libatomic and a lock), so the pair is swapped with cmpxchg16b through the
// __sync builtin on unsigned __int128 (the build passes -mcx16).
#pragma once

#include <cstdint>
#include <immintrin.h>

typedef unsigned __int128 AtomicWord128;

inline void AtomicMemoryBarrier()
{
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer does not model fences; a sequentially consistent
    // read-modify-write is a full barrier it does understand.
    static int s_BarrierWord = 0;
    __atomic_fetch_add(&s_BarrierWord, 0, __ATOMIC_SEQ_CST);
#else
    __atomic_thread_fence(__ATOMIC_SEQ_CST);
#endif
}

// Tells the processor that the caller is spinning on a value.
inline void AtomicSpinWaitHint()
{
    _mm_pause();
}

// Word-sized accesses to fields that other threads read or write at the same
// time (links and payloads of lock-free nodes).
template <class T>
inline T AtomicLoadRelaxed(const T* address)
{
    return __atomic_load_n(address, __ATOMIC_RELAXED);
}
template <class T>
inline T AtomicLoadAcquire(const T* address)
{
    return __atomic_load_n(address, __ATOMIC_ACQUIRE);
}
template <class T, class V>
inline void AtomicStoreRelaxed(T* address, V value)
{
    __atomic_store_n(address, static_cast<T>(value), __ATOMIC_RELAXED);
}
template <class T, class V>
inline void AtomicStoreRelease(T* address, V value)
{
    __atomic_store_n(address, static_cast<T>(value), __ATOMIC_RELEASE);
}

// 128-bit compare-and-swap on a 16-byte aligned location: true when the
// location held expected and now holds desired. cmpxchg16b is a full barrier,
// so it serves every ordering the callers ask for.
inline bool AtomicCompareExchange128(volatile AtomicWord128* location, AtomicWord128 expected, AtomicWord128 desired)
{
    return __sync_bool_compare_and_swap(location, expected, desired);
}

// The same, answering the value the location held (equal to expected on success).
inline AtomicWord128 AtomicCompareExchangeValue128(volatile AtomicWord128* location, AtomicWord128 expected,
                                                   AtomicWord128 desired)
{
    return __sync_val_compare_and_swap(location, expected, desired);
}

// A consistent 128-bit snapshot: a compare-and-swap of 0 with 0 answers the
// current value and stores back what was there.
inline AtomicWord128 AtomicLoad128(volatile AtomicWord128* location)
{
    return __sync_val_compare_and_swap(location, AtomicWord128(0), AtomicWord128(0));
}
