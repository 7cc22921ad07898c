/*
 * Wraps one epoll set together with an eventfd registered in it, so that a write to the eventfd
 * ends a wait the same way socket readiness does.
 */
#include "live/EventLoop.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {
// Reserved for the eventfd: a descriptor added under this tag would be taken for a wake-up and
// never reach ready.
constexpr uint64_t kWakeTag = ~uint64_t{0};
constexpr int kEventsPerWait = 64;
}  // namespace

EventLoop::EventLoop() {
    epoll_ = epoll_create1(EPOLL_CLOEXEC);
    wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (valid()) add(wake_, EPOLLIN, kWakeTag);
}

EventLoop::~EventLoop() {
    if (wake_ >= 0) ::close(wake_);
    if (epoll_ >= 0) ::close(epoll_);
}

bool EventLoop::add(int fd, uint32_t events, uint64_t tag) {
    epoll_event event{};
    event.events = events;
    event.data.u64 = tag;
    return epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event) == 0;
}

void EventLoop::modify(int fd, uint32_t events, uint64_t tag) {
    epoll_event event{};
    event.events = events;
    event.data.u64 = tag;
    epoll_ctl(epoll_, EPOLL_CTL_MOD, fd, &event);
}

void EventLoop::remove(int fd) { epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr); }

void EventLoop::wait(int timeoutMs, const std::function<void(uint64_t, uint32_t)>& ready) {
    epoll_event events[kEventsPerWait];
    // On a timeout or an error, such as a signal's interruption, count is 0 or -1 and no callback
    // runs.
    const int count = epoll_wait(epoll_, events, kEventsPerWait, timeoutMs);
    for (int i = 0; i < count; ++i) {
        if (events[i].data.u64 == kWakeTag) {
            uint64_t drained = 0;
            // The read resets the counter, so several wakes collapse into one; left unread, it
            // would end each later wait at once.
            [[maybe_unused]] const ssize_t got = ::read(wake_, &drained, sizeof drained);
            continue;
        }
        ready(events[i].data.u64, events[i].events);
    }
}

void EventLoop::wake() {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wake_, &one, sizeof one);
}
