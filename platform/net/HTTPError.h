// HTTPError: why a request failed, in the device's URL-loading error codes,
// with a description a person can read and the HTTP status when a reply came.
#pragma once

#include <string>

// The device's URL-loading error codes that this layer produces.
enum HTTPErrorCode : long {
    NSURLErrorUnknown = -1,
    NSURLErrorCancelled = -999,
    NSURLErrorBadURL = -1000,
    NSURLErrorTimedOut = -1001,
    NSURLErrorUnsupportedURL = -1002,
    NSURLErrorCannotFindHost = -1003,
    NSURLErrorCannotConnectToHost = -1004,
    NSURLErrorNetworkConnectionLost = -1005,
    NSURLErrorHTTPTooManyRedirects = -1007,
    NSURLErrorBadServerResponse = -1011,
    NSURLErrorCannotDecodeContentData = -1016,
    NSURLErrorCannotParseResponse = -1017,
    NSURLErrorFileDoesNotExist = -1100,
    NSURLErrorFileIsDirectory = -1101,
    NSURLErrorNoPermissionsToReadFile = -1102,
    NSURLErrorSecureConnectionFailed = -1200,
    NSURLErrorServerCertificateUntrusted = -1202,
    NSURLErrorCannotCreateFile = -3000,
    NSURLErrorCannotWriteToFile = -3003,
};

inline constexpr const char* NSURLErrorDomain = "NSURLErrorDomain";

struct HTTPError {
    long code = NSURLErrorUnknown;
    std::string localizedDescription;
    std::string failingURL;
    // The reply's status, 0 when no reply arrived.
    long statusCode = 0;

    // "Error Domain=NSURLErrorDomain Code=-1001 "..." URL=...", for the log.
    std::string description() const;
};
