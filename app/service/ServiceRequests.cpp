/*
 * Keeps the list of requests under way: begin adds an entry, end takes it out once its outcome is
 * handled, and cancelRequestsOf drops a caller's entries together with their overlays.
 */
#include "app/service/ServiceRequests.h"

#include "platform/net/HTTPOperation.h"
#include "platform/uikit/ProgressHUD.h"

#include <algorithm>

void ServiceRequest::removeOverlay() {
    if (!overlay) return;
    overlay->removeFromSuperview();
    overlay.reset();
}

ServiceRequests& ServiceRequests::shared() {
    static ServiceRequests requests;
    return requests;
}

std::shared_ptr<ServiceRequest> ServiceRequests::begin(const std::shared_ptr<const void>& caller,
                                                       std::shared_ptr<ProgressHUD> overlay) {
    auto request = std::make_shared<ServiceRequest>();
    request->overlay = std::move(overlay);
    request->callerKey = caller.get();
    request->caller = caller;
    request->hasCaller = caller != nullptr;
    requests_.push_back(request);
    return request;
}

void ServiceRequests::end(const std::shared_ptr<ServiceRequest>& request) { std::erase(requests_, request); }

// Entries are matched by the stored address, which still compares after the caller has expired; a
// null key cancels nothing.
void ServiceRequests::cancelRequestsOf(const void* callerKey) {
    if (!callerKey) return;
    std::vector<std::shared_ptr<ServiceRequest>> cancelled;
    std::erase_if(requests_, [&](const auto& request) {
        if (request->callerKey != callerKey) return false;
        cancelled.push_back(request);
        return true;
    });
    // Matches have left the list before cancel runs, so a call to end from there finds nothing to
    // erase and cannot disturb this loop.
    for (const auto& request : cancelled) {
        if (request->operation) request->operation->cancel();
        request->removeOverlay();
    }
}
