// Peers: other clients of the same stream that serve segments over TCP in
// framed messages. The tracker lists them; a download picks the fastest
// idle one (or connects a new one) and marks it dead on any failure.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class LiveService;
struct CacheEntry;

class PeerConnection {
public:
    PeerConnection(uint32_t ip, uint16_t port) : ip(ip), port(port) {}
    ~PeerConnection() { close(); }
    PeerConnection(const PeerConnection&) = delete;
    PeerConnection& operator=(const PeerConnection&) = delete;

    // A negative timeout waits as long as the system does. 0 or -1.
    int connect(int timeoutSeconds);
    // Sends a resource request for url. 0 or -1 (the socket is then closed).
    int sendRequest(const std::string& url);
    // Receives one response and hands out its Data. Refuses a body larger
    // than bodyCap (0: the service's cap) before allocating, stops when the
    // entry is aborted or the whole answer took longer than the peer's time
    // limit, and fails on a "fail" answer. 0 or -1.
    int recvResponse(LiveService& service, std::vector<uint8_t>& data, CacheEntry* entry, uint64_t bodyCap = 0);
    void close();

    uint32_t ip;
    uint16_t port;
    int socket = -1;
    uint64_t bytes = 0;
    uint64_t lastMs = 0;
    // Send and receive time limit in seconds once connected (negative: none).
    int ioTimeout = 10;
};

// The largest response body worth receiving for a segment of the given
// size (0: unknown, the configured cap) whose URL has urlLength bytes.
uint64_t peerAnswerCap(uint64_t segmentLength, size_t urlLength, uint64_t configuredCap);

struct PeerInfo {
    enum State { Idle = 0, Busy = 1, Connecting = 2, New = 3, Dead = 4 };
    std::string PeerID;
    uint32_t ip = 0;    // network byte order
    uint16_t port = 0;  // host order
    std::unique_ptr<PeerConnection> connection;
    int state = New;
};

class PeerList {
public:
    // A peer set Busy with a connected connection, or null. When every
    // usable peer is busy with another download, waits up to waitMs for one
    // to finish: a peer that is about to be free beats the CDN.
    PeerInfo* selectPeer(LiveService& service, int waitMs = 0);
    // After a transfer: Idle on success; on failure Dead, its connection gone.
    void finish(PeerInfo* peer, bool success);
    // The tracker's new list merged in: dead peers dropped, listed ones kept,
    // new ones appended.
    void merge(std::vector<std::unique_ptr<PeerInfo>> fresh);
    int usableCount();
    // Every PeerID joined with ",", in list order.
    std::string peerIds();

    std::mutex mutex;
    std::list<std::unique_ptr<PeerInfo>> peers;

private:
    std::condition_variable freed_;
};
