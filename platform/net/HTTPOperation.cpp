#include "platform/net/HTTPOperation.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/net/HTTPTransport.h"

std::shared_ptr<HTTPOperation> HTTPOperation::operationWithRequest(HTTPRequest request) {
    return std::make_shared<HTTPOperation>(std::move(request));
}

void HTTPOperation::addEndObserver(std::function<void()> observer) {
    if (ended_) dispatch_async(dispatch_get_main_queue(), std::move(observer));
    else endObservers_.push_back(std::move(observer));
}

void HTTPOperation::start() {
    if (started_.exchange(true)) return;
    if (cancelled_.load()) {
        finished_.store(true);
        postEnd();
        return;
    }
    net_internal::HTTPTransport::shared().submit(shared_from_this());
}

void HTTPOperation::cancel() {
    if (cancelled_.exchange(true)) return;
    auto self = shared_from_this();
    if (reportsCancellation_) {
        dispatch_async(dispatch_get_main_queue(), [self] {
            HTTPOperationResult result;
            result.error = HTTPError{NSURLErrorCancelled, "The request was cancelled.", self->request_.URL, 0};
            self->deliverCompletion(result, true);
        });
    }
    // A started operation ends when the transport lets go of it.
    if (started_.load()) {
        net_internal::HTTPTransport::shared().cancel(self);
    } else {
        finished_.store(true);
        postEnd();
    }
}

Value::Bytes HTTPOperation::receivedData() const {
    std::lock_guard lock(dataMutex_);
    return data_;
}

void HTTPOperation::deliverResponse(const HTTPResponse& response) {
    if (shouldDeliver() && responseHandler_) responseHandler_(response);
}

void HTTPOperation::deliverProgress() {
    progressPending_.store(false);
    if (!shouldDeliver() || !progressHandler_) return;
    const std::int64_t received = received_.load();
    if (received == lastReportedReceived_) return;
    lastReportedReceived_ = received;
    progressHandler_(received, expected_.load());
}

void HTTPOperation::deliverCompletion(const HTTPOperationResult& result, bool isCancellationReport) {
    if (request_.ownerIsGone() || completionDelivered_) return;
    if (cancelled_.load() && !isCancellationReport) return;
    completionDelivered_ = true;
    if (completionHandler_) completionHandler_(result);
}

void HTTPOperation::postEnd() {
    if (endPosted_.exchange(true)) return;
    dispatch_async(dispatch_get_main_queue(), [self = shared_from_this()] { self->runEndObservers(); });
}

void HTTPOperation::runEndObservers() {
    ended_ = true;
    auto observers = std::move(endObservers_);
    endObservers_.clear();
    for (auto& observer : observers) observer();
    // Handlers often capture their caller; letting go of them here breaks
    // any cycle through the operation, as the device released its blocks.
    responseHandler_ = nullptr;
    progressHandler_ = nullptr;
    completionHandler_ = nullptr;
    resultProcessor_ = nullptr;
}
