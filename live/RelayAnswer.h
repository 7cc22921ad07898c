// The miss path, run on a relay worker: the playlist through the index
// service or the segment straight from the CDN, its header rewritten and
// its body handed to the loop as it arrives. An upstream that fails before
// anything was sent gets the player a 502 (504 when it timed out); one
// that fails later leaves a truncated answer. Counts the transfer.
#pragma once

#include <memory>
#include <string>

class AnswerSink;
class LiveService;

struct RelayRequest {
    LiveService* service;
    std::string url;
    bool head;
    std::shared_ptr<AnswerSink> sink;
};

void relayAnswer(const RelayRequest& request);
