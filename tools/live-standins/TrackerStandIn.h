// The tracker: checks every request's signing query against the key it
// shares with the client, hands out start parameters, lists peers and keeps
// the reports it received. A request whose signature does not match gets a
// failure reply.
#pragma once

#include "tools/live-standins/LoopbackHttpServer.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// Whether query carries ostras, ostrat = MD5(lead + ostras + tail) in
// uppercase hex, ostrav = 2 and ostrainc = code.
bool trackerSignatureValid(const std::map<std::string, std::string>& query, const std::string& key,
                           const std::string& code);

struct TrackerPeer
{
    std::string id;
    std::string ip;
    std::string port;
};

class TrackerStandIn
{
public:
    using Report = std::map<std::string, std::string>;

    // startParams: the JSON text of ResultParamList.
    TrackerStandIn(std::string key, std::string code, std::string startParams);

    std::string endpoint() const { return server_.origin(); }
    void setPeers(std::vector<TrackerPeer> peers);

    size_t rejected();
    size_t peerQueries();
    std::vector<Report> reports();
    // Waits (at most limit) for a report for which done is true.
    bool waitForReport(const std::function<bool(const std::vector<Report>&)>& done, std::chrono::milliseconds limit);

private:
    std::string serve(const StandInRequest& request);

    std::string key_;
    std::string code_;
    std::string startParams_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<TrackerPeer> peers_;
    std::vector<Report> reports_;
    size_t rejected_ = 0;
    size_t peerQueries_ = 0;
    LoopbackHttpServer server_;
};
