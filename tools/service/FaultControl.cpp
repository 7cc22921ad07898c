/*
 * Keeps the failures to be played and answers which one applies to a request. The control forms go
 * through apply() and applyFileFault(), which either store or clear a fault or return a refusal
 * and leave the stored ones as they were; faultFor() and fileFaultFor() look them up and return
 * copies that stay valid after a later change. One mutex guards both maps and the shutdown flag,
 * so these calls can come from different threads.
 */
#include "tools/service/FaultControl.h"

#include <charconv>

namespace velora::service
{

namespace
{

constexpr int kLongestDelayMs = 60000;

// The whole text has to be a number that fits an int: "12ms" and an empty text give nothing.
std::optional<int> integer(const std::string& text)
{
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<FaultKind> kindNamed(const std::string& name)
{
    if (name == "wrong-code")
        return FaultKind::WrongCode;
    if (name == "no-code")
        return FaultKind::NoCode;
    if (name == "html")
        return FaultKind::Html;
    if (name == "status-500")
        return FaultKind::Status500;
    if (name == "delay")
        return FaultKind::Delay;
    if (name == "reshape")
        return FaultKind::Reshape;
    return std::nullopt;
}

// Accepts "*" alone, or letters with at most one slash between them: "Recommend" and
// "AppManagement/feedback" pass, "/feedback", "a/b/c" and "get*" do not.
bool isActionPattern(const std::string& action)
{
    if (action == "*")
        return true;
    if (action.empty() || action.size() > 64)
        return false;
    int slashes = 0;
    for (const char c : action)
    {
        if (c == '/')
        {
            ++slashes;
        }
        else if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
        {
            return false;
        }
    }
    return slashes <= 1 && action.front() != '/' && action.back() != '/';
}

} // namespace

std::optional<Json> FaultControl::apply(const Form& form)
{
    const std::string action = form.value("action");
    if (!isActionPattern(action))
        return errorReply(kCodeBadParameter, "action: an action name, Handler/action or *");
    const std::string kindName = form.value("kind");
    if (kindName == "none")
    {
        std::lock_guard lock(mutex_);
        // Removes only the entry stored under exactly this pattern. Clearing "Recommend" while "*"
        // is set leaves that action under the "*" fault.
        faults_.erase(action);
        return std::nullopt;
    }
    const std::optional<FaultKind> kind = kindNamed(kindName);
    if (!kind)
        return errorReply(kCodeBadParameter, "kind: wrong-code, no-code, html, status-500, delay, reshape or none");

    // Starts from the defaults of Fault, so nothing carries over from the fault being replaced;
    // without a "code" field, for example, the code is 501 again.
    Fault fault;
    fault.kind = *kind;
    if (form.has("code"))
    {
        const auto code = integer(form.value("code"));
        // 200 is the success code, so a wrong-code fault carrying it would not look like a
        // failure.
        if (!code || *code == kCodeOk)
            return errorReply(kCodeBadParameter, "code: an integer other than 200");
        fault.code = *code;
    }
    if (form.has("message"))
        fault.message = form.value("message");
    if (form.has("ms"))
    {
        const auto ms = integer(form.value("ms"));
        if (!ms || *ms < 0 || *ms > kLongestDelayMs)
            return errorReply(kCodeBadParameter, "ms: 0 to 60000");
        fault.delayMs = *ms;
    }
    if (fault.kind == FaultKind::Reshape)
    {
        fault.key = form.value("key");
        // With exceptions turned off, bad JSON comes back as a discarded value, which the check
        // below refuses. A literal null is valid JSON and passes.
        fault.value = Json::parse(form.value("json"), nullptr, false);
        if (fault.key.empty() || fault.key == "code" || fault.value.is_discarded())
            return errorReply(kCodeBadParameter, "key: a reply key other than code; json: a JSON value");
    }
    std::lock_guard lock(mutex_);
    faults_[action] = fault;
    return std::nullopt;
}

void FaultControl::reset()
{
    std::lock_guard lock(mutex_);
    faults_.clear();
    fileFaults_.clear();
}

std::optional<Json> FaultControl::applyFileFault(const Form& form)
{
    const std::string path = form.value("path");
    if (path.empty() || path.size() > 128)
        return errorReply(kCodeBadParameter, "path: a static file's path");
    const std::string kind = form.value("kind");
    std::lock_guard lock(mutex_);
    if (kind == "none")
    {
        fileFaults_.erase(path);
        return std::nullopt;
    }
    FileFault fault;
    if (kind == "status-500")
    {
        fault.kind = FileFaultKind::Status500;
    }
    else if (kind == "cut")
    {
        const auto bytes = integer(form.value("bytes"));
        if (!bytes || *bytes < 0)
            return errorReply(kCodeBadParameter, "bytes: a count of bytes");
        fault.kind = FileFaultKind::Cut;
        fault.bytes = static_cast<std::size_t>(*bytes);
    }
    else
    {
        return errorReply(kCodeBadParameter, "kind: cut, status-500 or none");
    }
    fileFaults_[path] = fault;
    return std::nullopt;
}

std::optional<FileFault> FaultControl::fileFaultFor(std::string_view path) const
{
    std::lock_guard lock(mutex_);
    if (const auto it = fileFaults_.find(path); it != fileFaults_.end())
        return it->second;
    return std::nullopt;
}

std::optional<Fault> FaultControl::faultFor(std::string_view handler, std::string_view action) const
{
    std::lock_guard lock(mutex_);
    const std::string qualified = std::string(handler) + "/" + std::string(action);
    // The most specific key wins: for AppManagement and feedback the order is
    // "AppManagement/feedback", "feedback", "*".
    for (const std::string_view key : {std::string_view(qualified), action, std::string_view("*")})
    {
        if (const auto it = faults_.find(key); it != faults_.end())
            return it->second;
    }
    return std::nullopt;
}

void FaultControl::wait(int milliseconds)
{
    std::unique_lock lock(mutex_);
    // The mutex is released while waiting, so a long delay does not hold up other requests or the
    // control forms. The flag is tested first, so a wait begun after shutDown() returns at once.
    wake_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return shuttingDown_; });
}

void FaultControl::shutDown()
{
    {
        // Setting the flag under the mutex keeps a waiter from missing the wake-up between testing
        // the flag and going to sleep. Nothing sets it back, not even reset().
        std::lock_guard lock(mutex_);
        shuttingDown_ = true;
    }
    wake_.notify_all();
}

} // namespace velora::service
