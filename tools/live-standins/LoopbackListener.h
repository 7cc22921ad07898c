// What the stand-ins' servers share: a socket listening on 127.0.0.1 port
// 0, an accept loop, and a thread for every connection that runs the given
// function and then closes the connection. The destructor stops accepting
// and waits for every connection's thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

class LoopbackListener
{
public:
    using Serve = std::function<void(int socket)>;

    explicit LoopbackListener(Serve serve);
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    uint16_t port() const { return port_; }
    // Set once the destructor runs: long-lived connections should end.
    const std::atomic<bool>& stopping() const { return stopping_; }

private:
    void acceptLoop();

    Serve serve_;
    int listen_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptThread_;
    std::mutex mutex_;
    std::list<std::thread> clients_;
};
