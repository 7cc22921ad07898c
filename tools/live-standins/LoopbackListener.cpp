/*
 * Accepts loopback connections on one thread and runs serve_ for each on a thread of its own, kept
 * in clients_ until the destructor joins it.
 */
#include "tools/live-standins/LoopbackListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

LoopbackListener::LoopbackListener(Serve serve) : serve_(std::move(serve))
{
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int on = 1;
    setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(listen_, 128) == 0)
    {
        socklen_t size = sizeof address;
        // The bind was to port 0, so the port the system picked has to be read back; port_ stays 0
        // if bind or listen failed.
        getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
    }
    // Started last, since the loop uses mutex_ and clients_, which are declared after the thread.
    acceptThread_ = std::thread([this] { acceptLoop(); });
}

LoopbackListener::~LoopbackListener()
{
    stopping_ = true;
    // Once the accept loop has ended, clients_ can no longer grow and the socket is no longer in
    // use.
    acceptThread_.join();
    ::close(listen_);
    std::lock_guard lock(mutex_);
    for (auto& client : clients_)
        client.join();
}

void LoopbackListener::acceptLoop()
{
    while (!stopping_)
    {
        pollfd waiting{listen_, POLLIN, 0};
        // Waiting at most 50 ms at a time lets the loop notice stopping_ without a new connection.
        if (poll(&waiting, 1, 50) <= 0)
            continue;
        const int client = ::accept(listen_, nullptr, nullptr);
        if (client < 0)
            continue;
        std::lock_guard lock(mutex_);
        clients_.emplace_back(
            [this, client]
            {
                serve_(client);
                ::close(client);
            });
    }
}
