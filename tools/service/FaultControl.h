// Failures the service can be told to play for an action, so that the
// client's and the screens' failure paths can be tested against it.
//
// Set through POST "/_control/fault" (form fields "action" = an action name,
// "Handler/action", or "*" for every action; "kind" = "wrong-code",
// "no-code", "html", "status-500", "delay", "reshape" or "none"; "code" and
// "message" for "wrong-code"; "ms" for "delay"; "key" and "json" (a JSON
// value) for "reshape"), cleared by POST "/_control/reset".
// A fault stays until it is replaced, cleared or reset.
//
// The static files ("apps/gs61.zip", "media/<name>.mp4") take their own
// faults through POST "/_control/file-fault" (form fields "path" = the file's
// path without the leading "/"; "kind" = "cut", which ends the body after
// "bytes" bytes and drops the connection, "status-500", or "none"); the
// reset clears them too. With curl:
//   curl -d 'action=Recommend&kind=status-500' http://127.0.0.1:PORT/_control/fault
//   curl -d '' http://127.0.0.1:PORT/_control/reset   (a POST needs a body, even empty)
#pragma once

#include "tools/service/Form.h"
#include "tools/service/Reply.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace velora::service
{

enum class FaultKind
{
    WrongCode, // a reply whose "code" is not 200 (the action does not run)
    NoCode,    // the action's reply without "code"
    Html,      // the action's reply with the content type "text/html"
    Status500, // HTTP status 500 (the action does not run)
    Delay,     // the action's reply, late
    Reshape,   // the action's reply with one key's value replaced (code 200 stays)
};

struct Fault
{
    FaultKind kind = FaultKind::WrongCode;
    int code = 501;
    std::string message = "服务器繁忙，请稍后再试";
    int delayMs = 1000;
    std::string key; // Reshape: the reply key and the value put under it
    Json value;
};

enum class FileFaultKind
{
    Cut,       // the answer's head promises the whole body; the connection drops after `bytes`
    Status500, // HTTP status 500
};

struct FileFault
{
    FileFaultKind kind = FileFaultKind::Cut;
    std::size_t bytes = 0;
};

class FaultControl
{
public:
    // Reads a control form; the refusal when it makes no sense.
    std::optional<Json> apply(const Form& form);
    void reset();

    std::optional<Json> applyFileFault(const Form& form);
    std::optional<FileFault> fileFaultFor(std::string_view path) const;

    // The fault for the action: its own, else the one set for every action.
    std::optional<Fault> faultFor(std::string_view handler, std::string_view action) const;

    // Waits out a delay; returns early once shutDown() has been called.
    void wait(int milliseconds);
    void shutDown();

private:
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool shuttingDown_ = false;
    std::map<std::string, Fault, std::less<>> faults_;         // by "action", "Handler/action" or "*"
    std::map<std::string, FileFault, std::less<>> fileFaults_; // by path
};

} // namespace velora::service
