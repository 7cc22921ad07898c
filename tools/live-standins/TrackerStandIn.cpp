/*
 * Answers tracker requests in one handler, which checks the path and the signature first and only
 * then branches on Action. One mutex covers the peers, the reports and both counters, shared
 * between the handler and the accessors. Each stored report wakes waitForReport, which judges the
 * whole list again.
 */
#include "tools/live-standins/TrackerStandIn.h"

#include "platform/foundation/Crypto.h"

bool trackerSignatureValid(const std::map<std::string, std::string>& query, const std::string& key,
                           const std::string& code)
{
    auto field = [&](const char* name)
    {
        auto it = query.find(name);
        return it == query.end() ? std::string() : it->second;
    };
    const std::string t = field("ostras");
    // The key is cut into two halves of 32 around the digits: with ostras "1700000000" the hashed
    // text has 32 + 10 + 32 = 74 characters.
    if (t.empty() || t.find_first_not_of("0123456789") != std::string::npos || key.size() != 64)
        return false;
    const std::string expected = Crypto::md5Hex(key.substr(0, 32) + t + key.substr(32), Crypto::HexCase::upper);
    return field("ostrat") == expected && field("ostrav") == "2" && field("ostrainc") == code;
}

// server_ is the last member, so the mutex and lists that serve uses exist before the server
// starts and outlive it.
TrackerStandIn::TrackerStandIn(std::string key, std::string code, std::string startParams)
    : key_(std::move(key)), code_(std::move(code)), startParams_(std::move(startParams)),
      server_([this](const StandInRequest& request) { return serve(request); })
{
}

void TrackerStandIn::setPeers(std::vector<TrackerPeer> peers)
{
    std::lock_guard lock(mutex_);
    peers_ = std::move(peers);
}

std::string TrackerStandIn::serve(const StandInRequest& request)
{
    auto json = [](const std::string& body) { return LoopbackHttpServer::reply("200 OK", "application/json", body); };
    std::lock_guard lock(mutex_);
    if (request.path != "/action.server.php" || !trackerSignatureValid(request.query, key_, code_))
    {
        ++rejected_;
        return json(R"({"ResultCode":1,"ResultMsg":"signature mismatch"})");
    }
    const std::string action = request.query.count("Action") ? request.query.at("Action") : "";
    if (action == "RequestStartParam")
        return json(R"({"ResultCode":0,"ResultMsg":"","ResultParamList":)" + startParams_ + "}");
    if (action == "PeerQuery")
    {
        ++peerQueries_;
        std::string list;
        for (const auto& peer : peers_)
        {
            // The comma goes before each entry but the first, so an empty peer list gives "[]".
            if (!list.empty())
                list += ",";
            list += R"({"PeerID":")" + peer.id + R"(","PeerIp":")" + peer.ip + R"(","PeerPort":")" + peer.port + "\"}";
        }
        return json(R"({"ResultCode":0,"PeerResourceList":[)" + list + "]}");
    }
    if (action == "ReportPlayerInfo")
    {
        reports_.push_back(request.query);
        changed_.notify_all();
        return json(R"({"ResultCode":0,"ResultMsg":"ok"})");
    }
    return json(R"({"ResultCode":2,"ResultMsg":"unknown action"})");
}

size_t TrackerStandIn::rejected()
{
    std::lock_guard lock(mutex_);
    return rejected_;
}

size_t TrackerStandIn::peerQueries()
{
    std::lock_guard lock(mutex_);
    return peerQueries_;
}

std::vector<TrackerStandIn::Report> TrackerStandIn::reports()
{
    std::lock_guard lock(mutex_);
    return reports_;
}

bool TrackerStandIn::waitForReport(const std::function<bool(const std::vector<Report>&)>& done,
                                   std::chrono::milliseconds limit)
{
    std::unique_lock lock(mutex_);
    // done runs with mutex_ held, so it must not call this object's locking methods. Reports
    // stored before the call count too, and at the limit the result is done's last answer.
    return changed_.wait_for(lock, limit, [&] { return done(reports_); });
}
