/*
 * Builds a GET operation that writes to a temporary file and moves it to its destination only
 * after a successful reply. The result processor does the check and the move, recording a failure
 * in the result, and the completion handler then picks finished or failed from that same result.
 */
#include "platform/net/FileDownload.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

// Moves the finished file into place, over an older one; across file
// systems by copying.
bool moveIntoPlace(const std::string& from, const std::string& to, std::string& reason) {
    std::error_code error;
    std::filesystem::rename(from, to, error);
    if (!error) return true;
    // A rename cannot cross file systems, so the data is copied and the temporary removed. A
    // failed removal still counts as success, since the destination is complete.
    if (error == std::errc::cross_device_link) {
        error.clear();
        std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
        if (!error) {
            std::filesystem::remove(from, error);
            return true;
        }
    }
    reason = error.message();
    return false;
}

}  // namespace

std::shared_ptr<HTTPOperation> fileDownloadOperation(HTTPFileDownload download, HTTPFileDownloadHandlers handlers) {
    // Only the request is moved out; the paths and flags of download are still read below.
    HTTPRequest request = std::move(download.request);
    request.HTTPMethod = "GET";
    request.HTTPBody.clear();
    request.acceptsCompressedReply = false;
    auto operation = HTTPOperation::operationWithRequest(std::move(request));
    operation->setDownloadFile(download.temporaryPath, download.allowResume);
    operation->setReportsCancellation(download.reportsCancellation);

    operation->setResultProcessor(
        [destination = download.destinationPath, temporary = download.temporaryPath](HTTPOperationResult& result) {
            // A transfer that already failed keeps its own error, and the temporary file is not
            // touched here.
            if (result.error) return;
            const HTTPResponse& response = result.response;
            // Without this check the body of a 404 page would replace a good file at the
            // destination.
            if (response.statusCode < 200 || response.statusCode > 299) {
                result.error = HTTPError{NSURLErrorBadServerResponse,
                                         "The server answered with status " + std::to_string(response.statusCode) + ".",
                                         response.URL, response.statusCode};
                return;
            }
            std::string reason;
            if (!moveIntoPlace(temporary, destination, reason))
                result.error =
                    HTTPError{NSURLErrorCannotCreateFile, "Cannot move the download to " + destination + ": " + reason,
                              response.URL, response.statusCode};
        });
    if (handlers.didReceiveResponseHeaders)
        operation->setResponseHandler(std::move(handlers.didReceiveResponseHeaders));
    if (handlers.progress) operation->setDownloadProgressHandler(std::move(handlers.progress));
    operation->setCompletionHandler([finished = std::move(handlers.finished),
                                     failed = std::move(handlers.failed)](const HTTPOperationResult& result) {
        // At most one of the two handlers runs, and either may be empty.
        if (result.error) {
            if (failed) failed(*result.error);
        } else if (finished) {
            finished(result.response);
        }
    });
    return operation;
}
