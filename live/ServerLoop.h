// One event loop of the local server. Several share the listening socket;
// each accepts a few connections at a time and owns them to the end: reads
// the request under its deadline, refuses what it must, answers cache hits
// from the segment's in-memory file, parks a player on a running pre-fetch,
// and sends what a relay worker fetches as it arrives. A connection that
// stalls past its deadline is closed.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

class LiveService;

// The players all loops of one server hold, and how many they may hold.
// A new player wakes one loop only. When that loop is at the cap with no
// unread connection of its own to shed, it sets roomWanted and the next
// loop that holds one accepts the player in its place, shedding its own
// oldest unread connection; without it the player would wait until some
// idle connection timed out. A loop that passed the cap in a race with
// another, with nothing to shed, counts the player it kept in keptPastCap,
// and the loop that takes the ask sheds one of its own for it.
struct ConnectionBudget {
    std::atomic<int> open{0};
    int cap = 0;
    std::atomic<bool> roomWanted{false};
    std::atomic<int> keptPastCap{0};
};

// Runs until `generation` differs from `started` (then calls stopAccepting
// once and stops accepting) and every connection it holds is done.
void runServerLoop(LiveService& service, int listenSocket, uint16_t port, ConnectionBudget& budget,
                   const std::atomic<uint64_t>& generation, uint64_t started,
                   const std::function<void()>& stopAccepting);
