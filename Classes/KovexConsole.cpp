#include "Classes/KovexConsole.h"

#include "Runtime/Core/Log/Log.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_set>

namespace
{

std::mutex g_sinksLock;
std::shared_ptr<const KovexConsoleSinks> g_sinks; // guarded by g_sinksLock
std::unordered_set<std::string> g_told;           // guarded by g_sinksLock
// Enough for every distinct error of a run; beyond it the set starts
// again rather than grow without end.
constexpr std::size_t kToldMost = 1024;

// True the first time an error's text is seen.
bool firstTelling(const std::string& text)
{
    std::lock_guard lock(g_sinksLock);
    if (g_told.size() >= kToldMost)
        g_told.clear();
    return g_told.insert(text).second;
}

std::shared_ptr<const KovexConsoleSinks> currentSinks()
{
    std::lock_guard lock(g_sinksLock);
    return g_sinks;
}

std::string formatted(const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    char small[512];
    const int length = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (length < 0)
        return {};
    if (static_cast<std::size_t>(length) < sizeof small)
        return std::string(small, static_cast<std::size_t>(length));
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

int routeConsole(int level, const char* format, va_list args)
{
    const auto sinks = currentSinks();
    if (!sinks)
        return 1; // not routed: standard output
    // A line begun by one call and ended by a later one, per thread.
    thread_local std::string pending;
    pending += formatted(format, args);
    const bool error = level == kConsoleLevelError || level == kConsoleLevelAssert;
    bool told = false;
    std::size_t start = 0;
    for (std::size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1)
    {
        std::string_view line(pending.data() + start, end - start);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.remove_suffix(1);
        if (line.empty())
            continue;
        const std::string text(line);
        sinks->log(text);
        if (error && !told)
        {
            if (firstTelling(text))
                sinks->error(text);
            told = true;
        }
    }
    pending.erase(0, start);
    return 0;
}

} // namespace

void KovexRouteConsole(KovexConsoleSinks sinks)
{
    const bool routed = sinks.log && sinks.error;
    {
        std::lock_guard lock(g_sinksLock);
        g_sinks = routed ? std::make_shared<const KovexConsoleSinks>(std::move(sinks)) : nullptr;
        g_told.clear();
    }
    SetConsoleHook(routed ? &routeConsole : nullptr);
}
