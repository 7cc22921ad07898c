// For the live proxy's fuzz targets: a loopback listener that answers every
// connection with the bytes it is given for the current input (after
// reading what the client sent first), then closes. The proxy's readers
// then meet the input exactly as they meet a CDN or a tracker.
#pragma once

#include <arpa/inet.h>
#include <atomic>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

class FuzzAnswerServer
{
public:
    FuzzAnswerServer()
    {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listen_, 16);
        socklen_t size = sizeof address;
        getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        std::thread([this] { serve(); }).detach();
    }

    uint16_t port() const { return port_; }
    std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
    void setAnswer(std::string answer)
    {
        std::lock_guard lock(mutex_);
        answer_ = std::move(answer);
    }

private:
    void serve()
    {
        for (;;)
        {
            const int client = ::accept(listen_, nullptr, nullptr);
            if (client < 0)
                continue;
            // The request first, so that closing after the answer is an
            // orderly end and not a reset.
            char request[4096];
            std::string seen;
            while (seen.find("\r\n\r\n") == std::string::npos)
            {
                const ssize_t got = ::recv(client, request, sizeof request, 0);
                if (got <= 0)
                    break;
                seen.append(request, static_cast<size_t>(got));
            }
            std::string answer;
            {
                std::lock_guard lock(mutex_);
                answer = answer_;
            }
            for (size_t sent = 0; sent < answer.size();)
            {
                const ssize_t result = ::send(client, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
                if (result <= 0)
                    break;
                sent += static_cast<size_t>(result);
            }
            ::close(client);
        }
    }

    int listen_ = -1;
    uint16_t port_ = 0;
    std::mutex mutex_;
    std::string answer_;
};
