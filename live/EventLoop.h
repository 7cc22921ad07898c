// A small epoll loop for the local server: descriptors registered with a
// tag, level-triggered readiness handed back per wait, and a wake-up that
// other threads use to make a wait return early.
#pragma once

#include <cstdint>
#include <functional>

class EventLoop {
public:
    EventLoop();
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    bool valid() const { return epoll_ >= 0 && wake_ >= 0; }

    // events: EPOLLIN / EPOLLOUT bits; 0 keeps the descriptor registered
    // but silent.
    bool add(int fd, uint32_t events, uint64_t tag);
    void modify(int fd, uint32_t events, uint64_t tag);
    void remove(int fd);

    // Waits up to timeoutMs; calls ready(tag, events) for each ready
    // descriptor. A wake() makes it return without calling for it.
    void wait(int timeoutMs, const std::function<void(uint64_t tag, uint32_t events)>& ready);
    // Safe from any thread.
    void wake();

private:
    int epoll_ = -1;
    int wake_ = -1;
};
