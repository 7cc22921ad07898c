#include "platform/net/FormEncoding.h"

#include "platform/foundation/URLEncoding.h"
#include "platform/foundation/UUID.h"
#include "platform/foundation/NSString.h"

namespace HTTPFormEncoding {

std::string parameterText(const Value& value) {
    if (value.isText()) return value.text();
    if (value.isNumber()) return value.stringValue();
    return value.description();
}

std::string queryString(const Value& parameters) {
    std::string query;
    if (!parameters.isDictionary()) return query;
    for (const auto& [key, value] : parameters.dictionaryValue()) {
        if (!query.empty()) query += '&';
        query += URLEncoding::percentEncode(key);
        query += '=';
        query += URLEncoding::percentEncode(parameterText(value));
    }
    return query;
}

std::string URLByAppendingQuery(const std::string& URL, const Value& parameters) {
    const std::string query = queryString(parameters);
    if (query.empty()) return URL;
    return URL + (URL.find('?') == std::string::npos ? "?" : "&") + query;
}

}  // namespace HTTPFormEncoding

namespace {

std::string quotedPartName(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '"') out += "%22";
        else if (c == '\r') out += "%0D";
        else if (c == '\n') out += "%0A";
        else out += c;
    }
    return out;
}

std::string withoutLineBreaks(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != '\r' && c != '\n' && c != '\0') out += c;
    return out;
}

bool boundaryIsUnused(const std::string& boundary, const Value& fields, const std::vector<MultipartFilePart>& files) {
    if (fields.isDictionary())
        for (const auto& [key, value] : fields.dictionaryValue())
            if (HTTPFormEncoding::parameterText(value).find(boundary) != std::string::npos ||
                key.find(boundary) != std::string::npos)
                return false;
    for (const auto& file : files) {
        std::string_view bytes(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size());
        if (bytes.find(boundary) != std::string_view::npos) return false;
    }
    return true;
}

}  // namespace

MultipartBody buildMultipartBody(const Value& fields, const std::vector<MultipartFilePart>& files) {
    std::string boundary;
    // A random boundary practically never occurs in the content; checking
    // makes it certain (the counter keeps the loop finite without a random
    // source).
    for (unsigned attempt = 0;; ++attempt) {
        boundary = "Boundary+" + NSString::stringByReplacingOccurrencesOfString(UUID::randomUUIDString(), "-", "") +
                   std::to_string(attempt);
        if (boundaryIsUnused(boundary, fields, files)) break;
    }

    std::string body;
    if (fields.isDictionary()) {
        for (const auto& [key, value] : fields.dictionaryValue()) {
            body += "--" + boundary + "\r\n";
            body += "Content-Disposition: form-data; name=\"" + quotedPartName(key) + "\"\r\n\r\n";
            body += HTTPFormEncoding::parameterText(value);
            body += "\r\n";
        }
    }
    for (const auto& file : files) {
        body += "--" + boundary + "\r\n";
        body += "Content-Disposition: form-data; name=\"" + quotedPartName(file.name) + "\"; filename=\"" +
                quotedPartName(file.fileName) + "\"\r\n";
        body += "Content-Type: " + withoutLineBreaks(file.contentType) + "\r\n\r\n";
        body.append(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size());
        body += "\r\n";
    }
    body += "--" + boundary + "--\r\n";
    return MultipartBody{"multipart/form-data; boundary=" + boundary, std::move(body)};
}
