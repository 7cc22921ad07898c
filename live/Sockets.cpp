#include "live/Sockets.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

void setBlocking(int socket, bool blocking) {
    const int flags = fcntl(socket, F_GETFL, 0);
    if (flags < 0) return;
    fcntl(socket, F_SETFL, blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK));
}

int waitForSocket(int socket, short events, int timeoutMs) {
    pollfd waiting{socket, events, 0};
    for (;;) {
        const int ready = ::poll(&waiting, 1, timeoutMs);
        if (ready < 0 && errno == EINTR) continue;
        return ready;
    }
}

int connectWithTimeout(int socket, uint32_t address, uint16_t port, int timeoutSeconds) {
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = address;
    target.sin_port = htons(port);
    if (timeoutSeconds < 0) return ::connect(socket, reinterpret_cast<sockaddr*>(&target), sizeof target) == 0 ? 0 : -1;
    setBlocking(socket, false);
    int result = ::connect(socket, reinterpret_cast<sockaddr*>(&target), sizeof target);
    if (result != 0 && errno == EINPROGRESS) {
        // poll, not select: a descriptor past FD_SETSIZE is as good as any.
        result = -1;
        const int ready = waitForSocket(socket, POLLOUT, timeoutSeconds * 1000);
        if (ready == 0) errno = ETIMEDOUT;
        if (ready > 0) {
            int error = 0;
            socklen_t size = sizeof error;
            if (getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0) result = 0;
        }
    }
    setBlocking(socket, true);
    return result == 0 ? 0 : -1;
}

void setSocketTimeouts(int socket, int sendSeconds, int receiveSeconds) {
    if (sendSeconds >= 0) {
        timeval value{sendSeconds, 0};
        setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &value, sizeof value);
    }
    if (receiveSeconds >= 0) {
        timeval value{receiveSeconds, 0};
        setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &value, sizeof value);
    }
}

ssize_t sendNoSignal(int socket, const void* bytes, size_t length) {
    return ::send(socket, bytes, length, MSG_NOSIGNAL);
}

bool sendAll(int socket, const void* bytes, size_t length) {
    const char* at = static_cast<const char*>(bytes);
    while (length > 0) {
        const ssize_t sent = sendNoSignal(socket, at, length);
        if (sent <= 0) return false;
        at += sent;
        length -= static_cast<size_t>(sent);
    }
    return true;
}
