// Counting semaphore of the engine's platform layer.
//
// The job system's wake counter and the threaded ring buffer sleep on it. It
// starts at count 0. Waits retry when a signal interrupts them: the managed
// runtime's collector stops threads with signals, and a wait that returned
// early would look like a wake-up that never happened.
#pragma once

#include <semaphore.h>

class Semaphore {
public:
    Semaphore();
    ~Semaphore();

    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // Makes a fresh semaphore with count 0 (dropping the current one first).
    void Create();
    // Releases the semaphore; further calls to Signal or Wait do nothing.
    void Destroy();
    // Starts over with count 0: pending signals are dropped. Like Create and
    // Destroy it must not overlap a wait or signal on this semaphore.
    void Reset() { Create(); }

    void Signal();
    // Blocks until a signal is available and consumes it.
    void WaitForSignal();
    // The same, giving up after the time-out; true when a signal was consumed.
    bool WaitForSignal(int timeoutMilliseconds);

    bool IsCreated() const { return m_Created; }

private:
    sem_t m_Semaphore;
    bool m_Created;
};
