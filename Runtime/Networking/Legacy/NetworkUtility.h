// Small services of the legacy network layer: the device's own IPv4
// address and its interface addresses, the round trip to a host by one
// ICMP echo on a worker thread, resolving a configured server's host name
// once, and script messages sent to every active game object.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/netkit/NetTypes.h"

// The local IPv4 address that routes outwards as dotted text; the first
// interface address when that cannot be found; else "0.0.0.0".
std::string GetLocalIP();

// Fills `buffer` (160 bytes: 10 slots of 16) with the dotted IPv4 addresses
// of the interfaces that are up, loopback left out; returns the count.
constexpr int kMaxLocalIPv4Addresses = 10;
constexpr int kLocalIPv4SlotBytes = 16;
int EnumerateLocalIPv4Addresses(char (&buffer)[kMaxLocalIPv4Addresses * kLocalIPv4SlotBytes]);

// One ping, shared by the manager and the worker: reference counted; the
// time, done flag and address are read and written under the mutex.
struct PingTime
{
    explicit PingTime(const std::string& ip) : m_IP(ip) {}
    void Retain() { m_RefCount.fetch_add(1); }
    // The last reference frees the record.
    void Release()
    {
        if (m_RefCount.fetch_sub(1) == 1)
            delete this;
    }
    int GetTime()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Time;
    }
    bool IsDone()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Done;
    }
    std::string GetIP()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_IP;
    }

    int m_Time = -1;
    bool m_Done = false;
    std::string m_IP;
    std::atomic<int> m_RefCount{1};
    std::mutex m_Mutex;
};

// The echo request's 64 bytes, checksum included.
void BuildEchoRequest(uint8_t (&packet)[64]);
// The Internet checksum (RFC 1071) of the bytes, in machine order.
uint16_t InternetChecksum(const uint8_t* data, size_t length);

// The worker's entry: measures the ping and drops the worker's reference.
void* PingThreadMain(void* record);

// Resolves `host` into the address's IPv4 part when that is still 0 (the
// port stays); reports `errorMessage` when it cannot. False on failure.
bool ResolveServerAddressOnce(netkit::SystemAddress& address, const char* host, const char* errorMessage);

// A script message to every active game object, without or with one integer.
void BroadcastNetworkMessage(const char* message);
void BroadcastNetworkMessage(const char* message, int argument);
