// POSIX semaphores behind the engine's Semaphore. Timed waits count on the
// monotonic clock, so changing the wall clock does not stretch them.
#include "platform/system/Semaphore.h"

#include <cerrno>
#include <ctime>

Semaphore::Semaphore() : m_Created(false) { Create(); }

Semaphore::~Semaphore() { Destroy(); }

void Semaphore::Create() {
    Destroy();
    m_Created = sem_init(&m_Semaphore, 0, 0) == 0;
}

void Semaphore::Destroy() {
    if (!m_Created) return;
    sem_destroy(&m_Semaphore);
    m_Created = false;
}

void Semaphore::Signal() {
    if (m_Created) sem_post(&m_Semaphore);
}

void Semaphore::WaitForSignal() {
    if (!m_Created) return;
    while (sem_wait(&m_Semaphore) != 0 && errno == EINTR) {
    }
}

bool Semaphore::WaitForSignal(int timeoutMilliseconds) {
    if (!m_Created) return false;
    if (timeoutMilliseconds < 0) timeoutMilliseconds = 0;

    timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += timeoutMilliseconds / 1000;
    deadline.tv_nsec += static_cast<long>(timeoutMilliseconds % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }

    // The deadline is absolute, so a retry after an interruption does not
    // restart the time-out.
    for (;;) {
        if (sem_clockwait(&m_Semaphore, CLOCK_MONOTONIC, &deadline) == 0) return true;
        if (errno != EINTR) return false;
    }
}
