// The socket calls the proxy shares: IPv4 TCP on blocking descriptors with
// timeouts. Sends never raise SIGPIPE (MSG_NOSIGNAL stands in for the
// per-socket option other systems have).
#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

// Connects to address (network order) and port; a negative timeout waits as
// long as the system does, otherwise at most timeoutSeconds. The socket is
// blocking afterwards. 0 or -1.
int connectWithTimeout(int socket, uint32_t address, uint16_t port, int timeoutSeconds);

// Waits up to timeoutMs for events (POLLIN, POLLOUT) on the socket: 1 when
// ready (or in error), 0 on time-out, -1 on failure. Any descriptor number.
int waitForSocket(int socket, short events, int timeoutMs);

// SO_SNDTIMEO / SO_RCVTIMEO in whole seconds; a negative value leaves it unset.
void setSocketTimeouts(int socket, int sendSeconds, int receiveSeconds);

// One send without SIGPIPE.
ssize_t sendNoSignal(int socket, const void* bytes, size_t length);
// Sends everything; false on the first failed send.
bool sendAll(int socket, const void* bytes, size_t length);

void setBlocking(int socket, bool blocking);
