// File downloads: the body goes to a temporary file that a later download
// of the same address resumes (a Range request for the bytes still
// missing), and only a complete, successful download is moved to its
// destination, replacing what was there.
//
// A server that ignores the range sends the whole file, which then starts
// the temporary file over; one that refuses the range (416), or sends
// another part than asked for, gets one more request for the whole file. A
// failed or cancelled download keeps its temporary file for the next try;
// an error page never lands in it.
//
// Handlers run on the main queue: the reply's header fields first, then
// progress counted over the whole file (a resumed part included), then
// finished or failed.
#pragma once

#include "platform/net/HTTPError.h"
#include "platform/net/HTTPOperation.h"
#include "platform/net/HTTPRequest.h"
#include "platform/net/HTTPResponse.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct HTTPFileDownload {
    // Address, header fields, time-out and owner; the method is GET.
    HTTPRequest request;
    std::string destinationPath;
    std::string temporaryPath;
    bool allowResume = true;
    // A cancelled download reports a failure with NSURLErrorCancelled (once)
    // instead of calling nothing, so that a list can show it as paused.
    bool reportsCancellation = false;
};

struct HTTPFileDownloadHandlers {
    std::function<void(const HTTPResponse& response)> didReceiveResponseHeaders;
    // expected is -1 while the size is unknown.
    std::function<void(std::int64_t received, std::int64_t expected)> progress;
    std::function<void(const HTTPResponse& response)> finished;
    std::function<void(const HTTPError& error)> failed;
};

// Not started: start it or put it on a queue.
std::shared_ptr<HTTPOperation> fileDownloadOperation(HTTPFileDownload download, HTTPFileDownloadHandlers handlers);
