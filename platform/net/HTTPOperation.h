// HTTPOperation: one request in flight, and the caller's handle on it.
//
// An operation is made with its request and handlers, started once, and
// then runs on the transport's thread (HTTPTransport.h). Everything it
// reports reaches its handlers on the main queue, in this order: the reply's
// header fields, download progress (coalesced: at most one report waits on
// the main queue, and it carries the latest counts), then the completion
// exactly once. The transport holds a started operation until it ends, so a
// caller may drop its handle.
//
// Cancelling from the main thread guarantees that no handler runs after
// cancel() returns, even one whose report is already queued (unless the
// operation was asked to report its cancellation, which it then does once,
// as a failure with NSURLErrorCancelled). An operation whose request owner
// is gone (HTTPRequest::setOwner) is dropped and calls nothing.
#pragma once

#include "platform/foundation/Value.h"
#include "platform/net/HTTPError.h"
#include "platform/net/HTTPRequest.h"
#include "platform/net/HTTPResponse.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace net_internal {
class HTTPTransport;
}

// What an operation ended with: the reply (when one came), what it was
// turned into, and the error when it failed.
struct HTTPOperationResult {
    HTTPResponse response;
    Value responseObject;
    std::optional<HTTPError> error;
};

class HTTPOperation : public std::enable_shared_from_this<HTTPOperation> {
public:
    using ResponseHandler = std::function<void(const HTTPResponse& response)>;
    using ProgressHandler = std::function<void(std::int64_t received, std::int64_t expected)>;
    using CompletionHandler = std::function<void(const HTTPOperationResult& result)>;
    // Runs on the transport's thread once the transfer is over, before the
    // completion is queued: checks the reply and turns its body into the
    // result's object, or sets the error. It must not block.
    using ResultProcessor = std::function<void(HTTPOperationResult& result)>;

    static std::shared_ptr<HTTPOperation> operationWithRequest(HTTPRequest request);

    // Handlers are set before start().
    void setResponseHandler(ResponseHandler handler) { responseHandler_ = std::move(handler); }
    void setDownloadProgressHandler(ProgressHandler handler) { progressHandler_ = std::move(handler); }
    void setCompletionHandler(CompletionHandler handler) { completionHandler_ = std::move(handler); }
    void setResultProcessor(ResultProcessor processor) { resultProcessor_ = std::move(processor); }
    void setReportsCancellation(bool reports) { reportsCancellation_ = reports; }
    // The body goes to this file instead of memory, appended to what the
    // file already holds when resuming is allowed (a Range request), and
    // only for a successful status: an error page never lands in the file.
    void setDownloadFile(std::string path, bool allowResume) {
        downloadPath_ = std::move(path);
        allowResume_ = allowResume;
    }
    // Runs on the main queue once the operation is over by any path, after
    // its completion (if any) was delivered; added after that, it runs soon.
    // Main thread; for queues.
    void addEndObserver(std::function<void()> observer);

    // Starting twice does nothing.
    void start();
    void cancel();

    const HTTPRequest& request() const { return request_; }
    bool isStarted() const { return started_.load(); }
    bool isCancelled() const { return cancelled_.load(); }
    // The transport has let go of it (finished, failed or cancelled).
    bool isFinished() const { return finished_.load(); }
    // Its completion, if any, was delivered and its end observers ran: a
    // finished operation's completion may still wait on the main queue.
    // Main thread.
    bool hasEnded() const { return ended_; }
    // Bytes of the body so far, a resumed part included; -1 while unknown.
    std::int64_t bytesReceived() const { return received_.load(); }
    std::int64_t expectedBytes() const { return expected_.load(); }
    // A copy of the body received so far (replies kept in memory); the
    // completion's result carries the whole of it, and this is then empty.
    Value::Bytes receivedData() const;

    explicit HTTPOperation(HTTPRequest request) : request_(std::move(request)) {}

private:
    friend class net_internal::HTTPTransport;

    // Main-queue steps; each checks that the caller still wants to hear.
    bool shouldDeliver() const { return !cancelled_.load() && !request_.ownerIsGone(); }
    void deliverResponse(const HTTPResponse& response);
    void deliverProgress();
    void deliverCompletion(const HTTPOperationResult& result, bool isCancellationReport);
    void runEndObservers();
    void postEnd();

    const HTTPRequest request_;
    std::string downloadPath_;
    bool allowResume_ = false;
    bool reportsCancellation_ = false;

    ResponseHandler responseHandler_;
    ProgressHandler progressHandler_;
    CompletionHandler completionHandler_;
    ResultProcessor resultProcessor_;
    std::vector<std::function<void()>> endObservers_;

    std::atomic<bool> started_{false};
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> finished_{false};
    std::atomic<bool> endPosted_{false};
    std::atomic<bool> progressPending_{false};
    std::atomic<std::int64_t> received_{0};
    std::atomic<std::int64_t> expected_{-1};

    mutable std::mutex dataMutex_;
    Value::Bytes data_;

    // Main thread only.
    bool ended_ = false;
    bool completionDelivered_ = false;
    std::int64_t lastReportedReceived_ = 0;  // a transfer that moved nothing reports nothing
};
