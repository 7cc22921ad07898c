// What a peer sends: the bytes are handed to the proxy's receive of one
// framed resource response over a local socket pair (8-byte header, then
// a message body), and whatever Data comes out is checked as a segment
// copy would be. The frame functions also read the input directly. Any
// announced length, any body, must end in a refusal or a copy, never a
// crash or an allocation beyond what the cap allows.
#include "live/LiveService.h"
#include "live/P2PFrame.h"
#include "live/PeerCopyCheck.h"
#include "live/PeerList.h"

#include <google/protobuf/stubs/logging.h>

#include <cstdint>
#include <cstdlib>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static LiveService& service = []() -> LiveService&
    {
        // A body missing required fields is a refusal, not news.
        google::protobuf::SetLogHandler(nullptr);
        LiveSettings settings;
        settings.trackerEndpoint = settings.indexEndpoint = "http://127.0.0.1:1";
        settings.maxPeerBodyBytes = 1u << 20;
        return LiveService::create(settings);
    }();
    uint16_t type = 0;
    const void* body = nullptr;
    uint32_t bodyLength = 0;
    if (unpackP2PMessage(data, static_cast<uint32_t>(size), &type, &body, &bodyLength) == 0 &&
        static_cast<const uint8_t*>(body) + bodyLength > data + size)
        abort();
    uint8_t header[8];
    uint32_t length = static_cast<uint32_t>(size), extra = 1;
    readP2PHeader(data, &length, header, &extra);

    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0)
        return 0;
    // The whole input fits the socket's buffer for inputs of the sizes
    // fuzzed; the writer closes so the reader meets the end.
    int buffer = static_cast<int>(size) + 4096;
    setsockopt(pair[0], SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
    setsockopt(pair[1], SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    for (size_t sent = 0; sent < size;)
    {
        const ssize_t result = ::send(pair[0], data + sent, size - sent, MSG_NOSIGNAL);
        if (result <= 0)
            break;
        sent += static_cast<size_t>(result);
    }
    ::close(pair[0]);
    PeerConnection connection(0, 0);
    connection.socket = pair[1];
    std::vector<uint8_t> copy;
    if (connection.recvResponse(service, copy, nullptr) == 0)
    {
        if (copy.size() > size)
            abort();
        PeerCopyExpectation expected;
        expected.before = tsTailCounters(data, size);
        peerCopyRejection(copy.data(), copy.size(), expected);
    }
    return 0;
}
