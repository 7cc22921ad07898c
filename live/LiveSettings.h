// The proxy's deployment settings: where the tracker and the index service
// are, the customer code and tracker signing key sent with every signed
// request, and the starting values of the intervals and limits.
//
// Three layers, the later winning, as for the rest of the application:
// "Settings.plist" in the bundle (placeholder defaults that match the
// stand-ins), "Settings.plist" in the sandbox's Library/Preferences, and the
// environment variables named below. The signing key is a secret: nothing
// here or in the proxy logs it.
#pragma once

#include <cstdint>
#include <string>

struct LiveSettings {
    std::string trackerEndpoint = "http://127.0.0.1:8791";  // LiveTrackerEndpoint, VELORA_LIVE_TRACKER
    std::string indexEndpoint = "http://127.0.0.1:8792";    // LiveIndexEndpoint, VELORA_LIVE_INDEX
    std::string customerCode = "velora";                    // LiveCustomerCode, VELORA_LIVE_CUSTOMER_CODE
    // 64 lowercase hexadecimal characters: a 32-character lead and tail.
    std::string trackerSignKey;  // LiveTrackerSignKey, VELORA_LIVE_SIGN_KEY

    // The configuration's starting values (the tracker's start parameters
    // replace most of them later). Seconds unless named otherwise.
    int reportInterval = 30;    // LiveReportInterval
    int peerQueryInterval = 3;  // LivePeerQueryInterval
    int getIndexInterval = 5;   // LiveGetIndexInterval
    int downloadTimeout = 10;   // LiveDownloadTimeout
    int connectTimeout = 3;     // LiveConnectTimeout
    int minPeerNum = 2;         // LiveMinPeerNum
    int sourceIdleMs = 30000;   // LiveSourceIdleMs: a playlist nobody asked for this long stops
    uint16_t firstPort = 2016;  // LiveFirstPort
    int maxThreads = 64;        // LiveMaxThreads: the pool never runs more threads
    // LiveMaxConnections: players the local server holds at once (fewer
    // when the descriptor limit leaves less room).
    int maxConnections = 4096;
    // A peer's answer announcing a larger body is refused before anything
    // is allocated for it.
    uint32_t maxPeerBodyBytes = 64u << 20;  // LiveMaxPeerBodyBytes

    // The three layers read now.
    static LiveSettings load();

    std::string signKeyLead() const;
    std::string signKeyTail() const;
};
