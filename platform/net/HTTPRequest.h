// HTTPRequest: everything a request sends: method, address, header fields,
// body and time-out. A request may name an owner (a screen, a cell); once
// the owner is gone the request is dropped and calls nothing.
#pragma once

#include "platform/dispatch/DispatchClock.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The device's default request time-out, in seconds.
inline constexpr NSTimeInterval kHTTPDefaultTimeoutInterval = 60;

struct HTTPRequest {
    std::string HTTPMethod = "GET";
    std::string URL;
    // Sent in this order; names and values must not hold line breaks (such
    // a request fails instead of sending a field of the caller's making).
    std::vector<std::pair<std::string, std::string>> headerFields;
    std::string HTTPBody;
    // Longest wait for the connection or for the next bytes of the reply;
    // a slow download that keeps moving is not cut off.
    NSTimeInterval timeoutInterval = kHTTPDefaultTimeoutInterval;
    // Asks for gzip/deflate/brotli replies, decoded on arrival. File
    // downloads never do: their byte ranges must be of the file itself.
    bool acceptsCompressedReply = true;

    // Replaces an existing field of that name (compared without case).
    void setValueForHTTPHeaderField(std::string value, std::string_view field);
    std::string valueForHTTPHeaderField(std::string_view field) const;

    void setOwner(const std::shared_ptr<const void>& owner) {
        owner_ = owner;
        hasOwner_ = owner != nullptr;
    }
    // True once an owner was given and has since gone.
    bool ownerIsGone() const { return hasOwner_ && owner_.expired(); }

private:
    std::weak_ptr<const void> owner_;
    bool hasOwner_ = false;
};
