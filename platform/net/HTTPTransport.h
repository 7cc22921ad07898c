// HTTPTransport: the one thread that moves every request's bytes, over
// libcurl's multi interface. Operations are handed to it from any thread;
// it reports back by queueing work on the main queue (HTTPOperation.h).
//
// Each running operation counts as background work of the main run loop
// until its completion is queued, so a test on the virtual clock that
// settles also waits for its requests.
//
// Not for callers outside this library: HTTPOperation::start() and cancel()
// are the way in.
#pragma once

#include <curl/curl.h>

#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

class HTTPOperation;
struct HTTPError;

namespace net_internal {

class HTTPTransport {
public:
    static HTTPTransport& shared();

    void submit(std::shared_ptr<HTTPOperation> operation);
    void cancel(const std::shared_ptr<HTTPOperation>& operation);

    struct Transfer;  // one running request; the thread's own

private:
    HTTPTransport();
    void run();
    // curl's callbacks, on the thread.
    static std::size_t onHeader(char* buffer, std::size_t size, std::size_t count, void* user);
    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user);
    static int onTransferInfo(void* user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded);
    static bool headersEnded(Transfer& transfer);
    static bool startFileOver(Transfer& transfer);
    static void countFileBytes(Transfer& transfer, bool flushed);
    static void queueProgress(const std::shared_ptr<HTTPOperation>& operation);
    bool configure(Transfer& transfer);
    bool restartWithoutRange(Transfer& transfer);
    void takeRequests();
    void begin(const std::shared_ptr<HTTPOperation>& operation);
    void drop(HTTPOperation* operation);
    void flushFiles();
    void collectFinished();
    void checkDeadlines();
    void finish(Transfer& transfer, CURLcode code);
    // The operation leaves the transport: its end is queued and it no
    // longer counts as background work.
    static void end(const std::shared_ptr<HTTPOperation>& operation);
    void fail(const std::shared_ptr<HTTPOperation>& operation, HTTPError error);

    CURLM* multi_ = nullptr;  // touched only by the thread, but for wake-ups
    std::thread thread_;

    std::mutex mutex_;
    std::vector<std::shared_ptr<HTTPOperation>> toBegin_;
    std::vector<std::shared_ptr<HTTPOperation>> toCancel_;

    // The thread's own.
    std::unordered_map<HTTPOperation*, std::unique_ptr<Transfer>> running_;
};

}  // namespace net_internal
