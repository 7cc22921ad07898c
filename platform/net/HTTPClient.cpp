#include "platform/net/HTTPClient.h"

#include "platform/foundation/JSON.h"
#include "platform/foundation/NSString.h"

#include <algorithm>

namespace {

std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& item : items) out += (out.empty() ? "" : ", ") + item;
    return out;
}

// The checks every reply of a client goes through, on the transport's
// thread so that a large reply is not parsed on the main thread.
HTTPOperation::ResultProcessor replyChecker(HTTPResponseKind kind, std::vector<std::string> acceptedTypes) {
    return [kind, accepted = std::move(acceptedTypes)](HTTPOperationResult& result) {
        if (result.error) return;
        const HTTPResponse& response = result.response;
        const long status = response.statusCode;
        if (status < 200 || status > 299) {
            result.error =
                HTTPError{NSURLErrorBadServerResponse,
                          "The server answered with status " + std::to_string(status) + ".", response.URL, status};
            return;
        }
        const std::string type = response.MIMEType();
        if (!accepted.empty() && std::find(accepted.begin(), accepted.end(), type) == accepted.end()) {
            result.error = HTTPError{NSURLErrorCannotDecodeContentData,
                                     "The reply's content type \"" + type +
                                         "\" is not accepted (accepted: " + joined(accepted) + ").",
                                     response.URL, status};
            return;
        }
        if (kind == HTTPResponseKind::data) {
            result.responseObject = Value::data(response.body);
            return;
        }
        std::string reason;
        std::string_view text(reinterpret_cast<const char*>(response.body.data()), response.body.size());
        auto parsed = NSJSONSerialization::JSONObjectWithData(text, NSJSONReadingNone, &reason);
        if (!parsed) {
            result.error =
                HTTPError{NSURLErrorCannotParseResponse, "The reply is not JSON: " + reason, response.URL, status};
            return;
        }
        result.responseObject = std::move(*parsed);
    };
}

}  // namespace

const std::vector<std::string>& HTTPClient::JSONContentTypes() {
    static const std::vector<std::string> types{"application/json", "text/json", "text/javascript"};
    return types;
}

std::shared_ptr<HTTPClient> HTTPClient::client() { return std::make_shared<HTTPClient>(); }

HTTPClient::HTTPClient(HTTPResponseKind kind) { setResponseKind(kind); }

void HTTPClient::setResponseKind(HTTPResponseKind kind) {
    kind_ = kind;
    acceptedContentTypes_ = kind == HTTPResponseKind::JSON ? JSONContentTypes() : std::vector<std::string>{};
}

void HTTPClient::setAcceptedContentTypes(std::vector<std::string> types) {
    for (auto& type : types) type = NSString::lowercaseASCII(type);
    acceptedContentTypes_ = std::move(types);
}

void HTTPClient::setValueForHTTPHeaderField(std::string value, std::string_view field) {
    HTTPRequest holder;
    holder.headerFields = std::move(headers_);
    holder.setValueForHTTPHeaderField(std::move(value), field);
    headers_ = std::move(holder.headerFields);
}

HTTPRequest HTTPClient::requestFor(std::string method, std::string URL) const {
    HTTPRequest request;
    request.HTTPMethod = std::move(method);
    request.URL = std::move(URL);
    request.timeoutInterval = timeoutInterval_;
    return request;
}

std::shared_ptr<HTTPOperation> HTTPClient::operationWithRequest(HTTPRequest request, Success success,
                                                                Failure failure) const {
    for (const auto& [field, value] : headers_)
        if (request.valueForHTTPHeaderField(field).empty()) request.setValueForHTTPHeaderField(value, field);
    if (hasOwner_) {
        if (auto owner = owner_.lock()) request.setOwner(owner);
        else request.setOwner(std::make_shared<int>());  // already gone: a dead owner
    }
    auto operation = HTTPOperation::operationWithRequest(std::move(request));
    operation->setResultProcessor(replyChecker(kind_, acceptedContentTypes_));
    operation->setCompletionHandler(
        [success = std::move(success), failure = std::move(failure)](const HTTPOperationResult& result) {
            if (result.error) {
                if (failure) failure(*result.error);
            } else if (success) {
                success(result.response, result.responseObject);
            }
        });
    return operation;
}

std::shared_ptr<HTTPOperation> HTTPClient::enqueue(HTTPRequest request, Success success, Failure failure) {
    auto operation = operationWithRequest(std::move(request), std::move(success), std::move(failure));
    queue_.addOperation(operation);
    return operation;
}

std::shared_ptr<HTTPOperation> HTTPClient::GET(const std::string& URL, const Value& parameters, Success success,
                                               Failure failure) {
    return enqueue(requestFor("GET", HTTPFormEncoding::URLByAppendingQuery(URL, parameters)), std::move(success),
                   std::move(failure));
}

std::shared_ptr<HTTPOperation> HTTPClient::POST(const std::string& URL, const Value& parameters, Success success,
                                                Failure failure) {
    HTTPRequest request = requestFor("POST", URL);
    request.setValueForHTTPHeaderField("application/x-www-form-urlencoded; charset=utf-8", "Content-Type");
    request.HTTPBody = HTTPFormEncoding::queryString(parameters);
    return enqueue(std::move(request), std::move(success), std::move(failure));
}

std::shared_ptr<HTTPOperation> HTTPClient::POSTMultipart(const std::string& URL, const Value& parameters,
                                                         const std::vector<MultipartFilePart>& files, Success success,
                                                         Failure failure) {
    MultipartBody multipart = buildMultipartBody(parameters, files);
    HTTPRequest request = requestFor("POST", URL);
    request.setValueForHTTPHeaderField(std::move(multipart.contentType), "Content-Type");
    request.HTTPBody = std::move(multipart.body);
    return enqueue(std::move(request), std::move(success), std::move(failure));
}
