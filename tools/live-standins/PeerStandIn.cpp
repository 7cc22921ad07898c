/*
 * Plays a peer that answers framed resource requests with segments of a LiveStream, truthfully or
 * spoiled in the way the mode says. Each connection has its own thread, which reads a header, then
 * the body whose length it gives, and replies before reading the next request. The mode and
 * counters are shared by all connections.
 */
#include "tools/live-standins/PeerStandIn.h"

#include "live/P2PFrame.h"
#include "live/UrlHelpers.h"
#include "live_p2p_protocol.pb.h"

#include <algorithm>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <vector>

namespace
{

// Reads exactly length bytes, giving up when the peer side stops.
bool receiveAll(int socket, void* into, size_t length, const std::atomic<bool>& stopping)
{
    char* at = static_cast<char*>(into);
    while (length > 0 && !stopping)
    {
        pollfd waiting{socket, POLLIN, 0};
        // Short waits let the loop see stopping while the other side is quiet.
        if (poll(&waiting, 1, 50) <= 0)
            continue;
        const ssize_t got = ::recv(socket, at, length, 0);
        if (got <= 0)
            return false;
        at += got;
        length -= static_cast<size_t>(got);
    }
    // False when stopping cut the read short, so a partly filled buffer is never taken as whole.
    return length == 0;
}

// Sends in pieces with a pause after each; the pause ends early when the
// other side closes (or sends), so a dropped connection stops the trickle.
bool trickleBytes(int socket, const uint8_t* bytes, size_t length, std::chrono::milliseconds pause)
{
    constexpr size_t kPiece = 512;
    for (size_t at = 0; at < length; at += kPiece)
    {
        const size_t piece = std::min(kPiece, length - at);
        if (::send(socket, bytes + at, piece, MSG_NOSIGNAL) != static_cast<ssize_t>(piece))
            return false;
        pollfd waiting{socket, POLLIN, 0};
        // Only a timeout, 0, goes on to the next piece. 1200 bytes go out as 512, 512 and 176 with
        // two pauses, none after the last.
        if (at + piece < length && poll(&waiting, 1, static_cast<int>(pause.count())) != 0)
            return false;
    }
    return true;
}

bool sendAllBytes(int socket, const void* bytes, size_t length)
{
    const char* at = static_cast<const char*>(bytes);
    while (length > 0)
    {
        const ssize_t sent = ::send(socket, at, length, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        at += sent;
        length -= static_cast<size_t>(sent);
    }
    return true;
}

} // namespace

PeerStandIn::PeerStandIn(const LiveStream& stream, Mode mode)
    : stream_(stream), mode_(mode), listener_(
                                        [this](int client)
                                        {
                                            ++connections_;
                                            serve(client);
                                        })
{
}

std::string PeerStandIn::neighbourOf(const std::string& name) const
{
    const auto& segments = stream_.segments();
    // The next segment, or the one before for the last: of seg0, seg1 and seg2, seg1 gives seg2
    // and seg2 gives seg1. A lone segment gives itself.
    for (size_t i = 0; i < segments.size(); ++i)
        if (segments[i].name == name)
            return segments[i + 1 < segments.size() ? i + 1 : (i > 0 ? i - 1 : i)].bytes;
    return "fail";
}

void PeerStandIn::serve(int client)
{
    for (;;)
    {
        uint8_t header[kP2PHeaderSize];
        if (!receiveAll(client, header, sizeof header, listener_.stopping()))
            break;
        // The header stays in front because unpackP2PMessage is given the whole package.
        std::vector<uint8_t> package(header, header + sizeof header);
        package.resize(sizeof header + p2pBodyLength(header));
        if (!receiveAll(client, package.data() + sizeof header, package.size() - sizeof header, listener_.stopping()))
            break;
        uint16_t type = 0;
        const void* body = nullptr;
        uint32_t length = 0;
        ResourceRequest request;
        // A package that does not unpack, has another type or does not parse ends the connection
        // and is not counted as a request.
        if (unpackP2PMessage(package.data(), static_cast<uint32_t>(package.size()), &type, &body, &length) != 0 ||
            type != P2P_PACKAGE_RESOURCE_REQUEST || !request.ParseFromArray(body, static_cast<int>(length)))
            break;
        ++requests_;
        Mode mode = mode_.load();
        if (mode == Mode::Alternate)
        {
            const Mode turns[] = {Mode::Serve, Mode::Neighbour, Mode::Noise};
            // Requests 1, 2 and 3 get Serve, Neighbour and Noise, and request 4 Serve again. The
            // counter spans connections, so a reconnect does not restart the turns.
            mode = turns[(requests_.load() - 1) % 3];
        }
        // The connection stays open and further requests are read, but nothing is answered.
        if (mode == Mode::Silent)
            continue;
        // Only a header goes out, with no body after it; neither bytesServed_ nor lies_ counts it.
        if (mode == Mode::Oversized)
        {
            uint8_t lie[kP2PHeaderSize] = {8, 0, 101, 0, 0xff, 0xff, 0xff, 0xff};
            sendAllBytes(client, lie, sizeof lie);
            continue;
        }
        std::string url = request.fileurl();
        // Segment names carry no query, so it is cut off before the lookup; the response still
        // echoes the full URL.
        url = url.substr(0, url.find('?'));
        const std::string* bytes = stream_.segment(lastPathComponent(url));
        // "fail" stands for no data, and the counters below test for it. In Refuse mode a known
        // segment is held back this way while the code is still ERR_SUCC.
        std::string data = bytes && mode != Mode::Refuse ? *bytes : "fail";
        // The real bytes come first, followed by 1 MiB of zeros.
        if (mode == Mode::Bloated && bytes)
            data.append(1u << 20, '\0');
        // The XOR is sure to change the byte and leaves the length as it was.
        if (mode == Mode::Corrupt && data.size() > 200)
            data[200] ^= 0x55;
        if (mode == Mode::Neighbour && bytes)
            data = neighbourOf(lastPathComponent(url));
        if (mode == Mode::Noise && bytes)
        {
            // Seeded with the request count, so the same request number gives the same noise; the
            // length stays that of the real segment.
            std::mt19937 random(static_cast<uint32_t>(requests_.load()));
            for (char& c : data)
                c = static_cast<char>(random());
        }
        ResourceResponce response;
        response.set_code(bytes ? ERR_SUCC : ERR_NOTEXIST);
        response.set_seq(static_cast<uint32_t>(requests_.load()));
        response.set_priority(request.priority());
        response.set_fileurl(request.fileurl());
        response.set_data(data);
        const std::string serialised = response.SerializeAsString();
        std::vector<uint8_t> out(serialised.size() + kP2PHeaderSize);
        // Passed by pointer: it starts as the room in out, and its value after packing is the
        // length sent.
        uint32_t size = static_cast<uint32_t>(out.size());
        packP2PMessage(P2P_PACKAGE_RESOURCE_RESPONCE, serialised.data(), static_cast<uint32_t>(serialised.size()),
                       out.data(), &size);
        // Counted before the send: once the last byte is out, the proxy may
        // finish the segment and the test read the counters before this
        // thread runs again.
        if (data != "fail")
            bytesServed_ += data.size();
        // Alternate has already been replaced by its turn, so only its Neighbour and Noise turns
        // count here.
        if (mode != Mode::Serve && mode != Mode::Trickle && data != "fail")
            ++lies_;
        const bool sent = mode == Mode::Trickle ? trickleBytes(client, out.data(), size, tricklePause_.load())
                                                : sendAllBytes(client, out.data(), size);
        if (!sent)
            break;
    }
}
