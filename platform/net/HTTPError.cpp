#include "platform/net/HTTPError.h"

std::string HTTPError::description() const {
    std::string text = std::string("Error Domain=") + NSURLErrorDomain + " Code=" + std::to_string(code) + " \"" +
                       localizedDescription + "\"";
    if (statusCode != 0) text += " status=" + std::to_string(statusCode);
    if (!failingURL.empty()) text += " URL=" + failingURL;
    return text;
}
