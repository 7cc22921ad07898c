/*
 * Folds curl's many result codes into the fewer URL-loading errors callers test for, and builds
 * the message from curl's general text plus the transfer's own detail.
 */
#include "platform/net/CurlErrors.h"

namespace net_internal {

HTTPError errorForCurl(CURLcode code, const char* detail, const std::string& url) {
    // Stays in force for codes the switch does not list.
    long kind = NSURLErrorUnknown;
    switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL: kind = NSURLErrorUnsupportedURL; break;
    case CURLE_URL_MALFORMAT: kind = NSURLErrorBadURL; break;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: kind = NSURLErrorCannotFindHost; break;
    case CURLE_COULDNT_CONNECT: kind = NSURLErrorCannotConnectToHost; break;
    case CURLE_OPERATION_TIMEDOUT: kind = NSURLErrorTimedOut; break;
    case CURLE_TOO_MANY_REDIRECTS: kind = NSURLErrorHTTPTooManyRedirects; break;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE: kind = NSURLErrorServerCertificateUntrusted; break;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER: kind = NSURLErrorSecureConnectionFailed; break;
    // These codes mean the exchange broke after it had begun, including a body shorter than
    // announced.
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM: kind = NSURLErrorNetworkConnectionLost; break;
    case CURLE_WRITE_ERROR: kind = NSURLErrorCannotWriteToFile; break;
    // curl gives this code when one of the transfer's callbacks asks it to stop, hence a
    // cancellation and not a failure of the network.
    case CURLE_ABORTED_BY_CALLBACK: kind = NSURLErrorCancelled; break;
    case CURLE_BAD_CONTENT_ENCODING: kind = NSURLErrorCannotDecodeContentData; break;
    default: break;
    }
    std::string text = curl_easy_strerror(code);
    // A null or empty detail adds nothing, so the message never ends in a bare colon.
    if (detail && *detail) text += std::string(": ") + detail;
    // The final 0 is the HTTP status: none is reported for a transfer error.
    return HTTPError{kind, text, url, 0};
}

}  // namespace net_internal
