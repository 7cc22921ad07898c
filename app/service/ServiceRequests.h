// The web-service requests under way, so that a caller's can be cancelled
// and every overlay goes with its request. Main thread only. A request
// leaves the list when its reply or failure is handled, or when it is
// cancelled; nothing else outlives it.
#pragma once

#include <memory>
#include <vector>

class HTTPOperation;
class ProgressHUD;

struct ServiceRequest {
    std::shared_ptr<HTTPOperation> operation;
    std::shared_ptr<ProgressHUD> overlay;
    const void* callerKey = nullptr;
    std::weak_ptr<const void> caller;
    bool hasCaller = false;

    // A caller was named and has gone since.
    bool callerIsGone() const { return hasCaller && caller.expired(); }
    // Takes the overlay out of its view, once.
    void removeOverlay();
};

class ServiceRequests {
public:
    static ServiceRequests& shared();

    std::shared_ptr<ServiceRequest> begin(const std::shared_ptr<const void>& caller,
                                          std::shared_ptr<ProgressHUD> overlay);
    // Removes the request from the list (its reply is being handled).
    void end(const std::shared_ptr<ServiceRequest>& request);
    void cancelRequestsOf(const void* callerKey);
    std::size_t count() const { return requests_.size(); }

private:
    std::vector<std::shared_ptr<ServiceRequest>> requests_;
};
