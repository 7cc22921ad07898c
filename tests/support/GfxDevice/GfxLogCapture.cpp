/*
 * Gathers reported log messages and plain console lines into one list that is global to the
 * process. The constructor empties the list and installs both hooks; the destructor removes them
 * and leaves the list as it is. Because hooks and list are shared, captures must not overlap: the
 * end of one stops the other.
 */
#include "tests/support/GfxDevice/GfxLogCapture.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "Runtime/Core/Log/Log.h"

namespace
{
std::mutex g_GfxLogMutex;
std::vector<std::string> g_GfxLogMessages;

void ListenGfxLog(const char* message, const char*, int, bool)
{
    std::lock_guard<std::mutex> lock(g_GfxLogMutex);
    g_GfxLogMessages.emplace_back(message != nullptr ? message : "");
}

// Plain console lines count as messages too (the upload manager prints its
// failures); reported messages, which the listener already has, and plain
// lines alike stay off the terminal.
int GfxConsole(int level, const char* format, va_list args)
{
    if (level != kConsoleLevelPlain)
        return 0;
    // A longer line is cut to 1023 characters plus the terminator.
    char text[1024];
    vsnprintf(text, sizeof(text), format, args);
    std::lock_guard<std::mutex> lock(g_GfxLogMutex);
    g_GfxLogMessages.emplace_back(text);
    return 0;
}
}

GfxLogCapture::GfxLogCapture()
{
    Clear();
    RegisterLogListener(ListenGfxLog);
    SetConsoleHook(GfxConsole);
}

GfxLogCapture::~GfxLogCapture()
{
    UnregisterLogListener(ListenGfxLog);
    SetConsoleHook(nullptr);
}

const std::vector<std::string>& GfxLogCapture::Messages() const
{
    return g_GfxLogMessages;
}

int GfxLogCapture::Count(const std::string& part) const
{
    std::lock_guard<std::mutex> lock(g_GfxLogMutex);
    int count = 0;
    // A message counts once, however often it contains the part.
    for (const std::string& message : g_GfxLogMessages)
        if (message.find(part) != std::string::npos)
            ++count;
    return count;
}

void GfxLogCapture::Clear()
{
    std::lock_guard<std::mutex> lock(g_GfxLogMutex);
    g_GfxLogMessages.clear();
}
