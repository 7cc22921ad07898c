// The proxy in a child process of its own, with a descriptor limit of its
// own: a test can then exhaust the proxy's descriptors, and measure its CPU
// time, without starving itself (or its sanitizer) of descriptors. The
// child serves one segment from its cache at localUrl(). Fork it before the
// test process starts threads: the child continues with the forking thread
// only.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <vector>

class ProxyChildProcess
{
public:
    ProxyChildProcess(rlim_t descriptorLimit, std::string segment);
    // Ends the child (it stops once its pipe closes; killed after 10 s).
    ~ProxyChildProcess();
    ProxyChildProcess(const ProxyChildProcess&) = delete;
    ProxyChildProcess& operator=(const ProxyChildProcess&) = delete;

    // Empty when the proxy did not start.
    const std::string& localUrl() const { return localUrl_; }
    uint16_t port() const { return port_; }
    // CPU seconds (user and system) the child has used so far.
    double cpuSeconds() const;

private:
    pid_t pid_ = -1;
    int keepAlive_ = -1;
    std::string localUrl_;
    uint16_t port_ = 0;
};

// Opens count connections to port that never send a byte (non-blocking
// connects, left to complete). The caller closes them.
std::vector<int> openIdleConnections(uint16_t port, int count);

struct PacedPlayersResult
{
    int asked = 0;
    int served = 0; // answers carrying the whole segment
    double proxyCpuSeconds = 0;
    double seconds = 0;
};
// `players` requests for the child's segment every `every`, for `during`,
// as players pace themselves; the child's CPU time over that stretch.
PacedPlayersResult playPaced(const ProxyChildProcess& proxy, const std::string& segment, int players,
                             std::chrono::milliseconds every, std::chrono::milliseconds during);
