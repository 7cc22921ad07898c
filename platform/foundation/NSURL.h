// NSURL: an absolute address with a scheme, or a file path. Only what the
// media and network layers ask of it: making one from a string or a path,
// its scheme, path and text, its authority's parts, and whether it names a
// local file.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

class NSURL {
public:
    // nullptr for a text without a scheme ("name:..."), with spaces or
    // control characters, or empty: the device answered nil for those.
    static std::shared_ptr<NSURL> URLWithString(std::string_view text);
    // "file://" and the absolute path; nullptr for an empty path.
    static std::shared_ptr<NSURL> fileURLWithPath(std::string_view path);

    const std::string& absoluteString() const { return text_; }
    // Lower-case scheme ("http", "file").
    const std::string& scheme() const { return scheme_; }
    bool isFileURL() const { return scheme_ == "file"; }
    // For a file URL the file's path, percent escapes decoded; for others
    // the part after the host, up to the query.
    std::string path() const;

    // The parts of "scheme://user:password@host:port/path?query#fragment";
    // empty (or no port) when the URL has no such part. User and password
    // are percent-decoded; the others are as written.
    std::string user() const;
    std::string password() const;
    bool hasUser() const;
    std::string host() const;
    std::optional<long> port() const;
    std::string query() const;
    std::string fragment() const;
    bool hasFragment() const;

    NSURL(std::string text, std::string scheme) : text_(std::move(text)), scheme_(std::move(scheme)) {}

private:
    std::string text_;
    std::string scheme_;
};
