// NSError: a failure as the device's kits reported it, with the texts the
// callers print (description, and a failure reason where there is one).
#pragma once

#include <memory>
#include <string>

struct NSError {
    std::string domain;
    long code = 0;
    std::string localizedDescription;
    std::string localizedFailureReason;  // empty when there is none

    static std::shared_ptr<NSError> make(std::string domain, long code, std::string description,
                                         std::string reason = {}) {
        return std::make_shared<NSError>(NSError{std::move(domain), code, std::move(description), std::move(reason)});
    }
};
