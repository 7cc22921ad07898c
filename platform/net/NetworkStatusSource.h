// Where reachability and the cellular kind learn what the network looks
// like. The machine has no telephony, so its source derives the state from
// the network interfaces: one that is up and running, not loopback, with
// an address, counts as Wi-Fi; none means not reachable. Tests install a
// fixed source and set Wi-Fi, cellular with a radio technology, no network
// or unreadable flags (NetworkReachability::setStatusSource).
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct NetworkStatus {
    // False: the flags cannot be read at all.
    bool readable = true;
    bool reachable = false;
    bool viaWWAN = false;
    // One of the CTRadioAccessTechnology names while on a cellular link.
    std::string radioAccessTechnology;

    static NetworkStatus wiFi() { return {true, true, false, {}}; }
    static NetworkStatus cellular(std::string technology) { return {true, true, true, std::move(technology)}; }
    static NetworkStatus none() { return {true, false, false, {}}; }
    static NetworkStatus unreadable() { return {false, false, false, {}}; }
    friend bool operator==(const NetworkStatus&, const NetworkStatus&) = default;
};

class NetworkStatusSource {
public:
    virtual ~NetworkStatusSource() = default;
    // Any thread.
    virtual NetworkStatus currentStatus() = 0;
};

class InterfaceNetworkStatusSource final : public NetworkStatusSource {
public:
    struct Interface {
        std::string name;
        unsigned flags = 0;  // IFF_UP, IFF_RUNNING, IFF_LOOPBACK ...
        bool hasAddress = false;
    };
    static NetworkStatus statusOfInterfaces(const std::vector<Interface>& interfaces);

    // Unreadable when the interface list cannot be had.
    NetworkStatus currentStatus() override;
};

class FixedNetworkStatusSource final : public NetworkStatusSource {
public:
    explicit FixedNetworkStatusSource(NetworkStatus status = NetworkStatus::wiFi()) : status_(std::move(status)) {}
    NetworkStatus currentStatus() override;
    // Tells reachability, which posts its notification when the flags change.
    void setStatus(NetworkStatus status);

private:
    std::mutex mutex_;
    NetworkStatus status_;
};
