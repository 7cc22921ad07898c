// The tracker client: start parameters, peer queries and statistics
// reports over GET with JSON replies, every request carrying the signing
// query (a time value and an MD5 signature over the tracker key).
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

class LiveService;
struct cJSON;

// The 32 uppercase hexadecimal digits of MD5(lead + t + tail).
std::string makeTrackerSignature(const LiveService& service, uint64_t t);
// url with "ostras=t&ostrat=signature&ostrav=2&ostrainc=code" appended
// after "&" when it has a query, after "?" otherwise; t is liveNowMs.
std::string signTrackerUrl(const LiveService& service, const std::string& url);
std::string signTrackerUrlAt(const LiveService& service, const std::string& url, uint64_t t);

// The time a tracker has for its whole reply, header to last byte.
inline constexpr std::chrono::milliseconds kTrackerReplyDeadline{30000};

// GET url, JSON body parsed. 0 with *document set (the caller frees it with
// cJSON_Delete), or -1; also -1 when the reply takes longer than deadline.
int httpGetJson(const std::string& url, cJSON** document, std::chrono::milliseconds deadline = kTrackerReplyDeadline);

// 0 when every start parameter was applied.
int requestStartParam(LiveService& service);
// 0 when the tracker's peer list was merged.
int queryPeers(LiveService& service);
// The report query (without the leading action) from a copy of the counters.
std::string buildReportQuery(LiveService& service);
// One pass of the report loop's checks at wall-clock second now.
struct ReportClock {
    uint32_t lastReport = 0;
    uint32_t lastQuery = 0;
};
void reportLoopStep(LiveService& service, ReportClock& clock, uint32_t now);
// Pool task: the report loop, every second for the life of the process.
void reportLoopTask(void* service);
void requestStartParamTask(void* service);
