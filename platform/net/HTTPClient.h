// HTTPClient: the HTTP client kind the application's services are written
// against: GET with a query, form-encoded POST, multipart POST with file
// parts, each reply checked and turned into a Value.
//
// A reply succeeds when its status is 200-299 and its content type is one
// the client accepts; a JSON client then parses the body (objects keep the
// document's order), a data client hands the bytes over as a data Value.
// Anything else fails with a clear HTTPError: no connection, time-out,
// another status, a content type not accepted (text/html to a JSON client),
// a body that is not JSON. Success and failure run on the main queue.
//
// Each request runs as an HTTPOperation on the client's operation queue;
// the client itself keeps no state between requests, and dropping it does
// not stop what it started. With an owner set, requests whose owner is gone
// call nothing.
#pragma once

#include "platform/foundation/Value.h"
#include "platform/net/FormEncoding.h"
#include "platform/net/HTTPError.h"
#include "platform/net/HTTPOperation.h"
#include "platform/net/HTTPOperationQueue.h"
#include "platform/net/HTTPRequest.h"
#include "platform/net/HTTPResponse.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

enum class HTTPResponseKind { JSON, data };

class HTTPClient {
public:
    using Success = std::function<void(const HTTPResponse& response, const Value& responseObject)>;
    using Failure = std::function<void(const HTTPError& error)>;

    // What a JSON client accepts by default.
    static const std::vector<std::string>& JSONContentTypes();

    // A new client with JSON replies.
    static std::shared_ptr<HTTPClient> client();
    explicit HTTPClient(HTTPResponseKind kind = HTTPResponseKind::JSON);

    HTTPResponseKind responseKind() const { return kind_; }
    // Also puts back that kind's accepted content types (JSON: the three of
    // JSONContentTypes(); data: any).
    void setResponseKind(HTTPResponseKind kind);
    // Media types without parameters, compared without case; empty accepts any.
    const std::vector<std::string>& acceptedContentTypes() const { return acceptedContentTypes_; }
    void setAcceptedContentTypes(std::vector<std::string> types);

    NSTimeInterval timeoutInterval() const { return timeoutInterval_; }
    void setTimeoutInterval(NSTimeInterval seconds) { timeoutInterval_ = seconds; }
    // Sent with every request of this client, unless the request has the field.
    void setValueForHTTPHeaderField(std::string value, std::string_view field);
    const std::vector<std::pair<std::string, std::string>>& HTTPRequestHeaders() const { return headers_; }
    // Requests made from now on call nothing once the owner is gone.
    void setOwner(const std::shared_ptr<const void>& owner) {
        owner_ = owner;
        hasOwner_ = owner != nullptr;
    }

    // Started at once on the operation queue.
    std::shared_ptr<HTTPOperation> GET(const std::string& URL, const Value& parameters, Success success,
                                       Failure failure);
    // Body "application/x-www-form-urlencoded", in the parameters' order.
    std::shared_ptr<HTTPOperation> POST(const std::string& URL, const Value& parameters, Success success,
                                        Failure failure);
    std::shared_ptr<HTTPOperation> POSTMultipart(const std::string& URL, const Value& parameters,
                                                 const std::vector<MultipartFilePart>& files, Success success,
                                                 Failure failure);
    // A request of the caller's making (with its own time-out) under this
    // client's header fields, owner and checks; not started: queue it or
    // start it.
    std::shared_ptr<HTTPOperation> operationWithRequest(HTTPRequest request, Success success, Failure failure) const;

    HTTPOperationQueue& operationQueue() { return queue_; }

private:
    HTTPRequest requestFor(std::string method, std::string URL) const;
    std::shared_ptr<HTTPOperation> enqueue(HTTPRequest request, Success success, Failure failure);

    HTTPResponseKind kind_;
    std::vector<std::string> acceptedContentTypes_;
    NSTimeInterval timeoutInterval_ = kHTTPDefaultTimeoutInterval;
    std::vector<std::pair<std::string, std::string>> headers_;
    std::weak_ptr<const void> owner_;
    bool hasOwner_ = false;
    HTTPOperationQueue queue_;
};
