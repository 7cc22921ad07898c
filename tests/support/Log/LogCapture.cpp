/*
 * Gathers log messages, console output and debug-log lines into vectors that a test reads back as
 * copies. The log listener and console hook are plain functions, so what they collect sits in
 * file-level vectors behind g_CaptureLock, while debug-log lines belong to the capture object and
 * its own mutex. Construction empties the shared vectors before hooking up; destruction unhooks
 * but leaves them filled until a later Clear.
 */
#include "tests/support/Log/LogCapture.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "Runtime/Core/Log/Log.h"

namespace
{
std::mutex g_CaptureLock;
std::vector<std::string> g_CapturedMessages;
std::vector<std::string> g_CapturedConsole;
bool g_PlainLinesAsMessages = false;

void ListenToLog(const char* message, const char*, int, bool)
{
    std::lock_guard<std::mutex> lock(g_CaptureLock);
    g_CapturedMessages.emplace_back(message != nullptr ? message : "");
}

int RecordConsole(int level, const char* format, va_list args)
{
    char line[4096];
    // A line is cut at 4095 characters plus the terminator, so longer output is stored shortened.
    vsnprintf(line, sizeof(line), format, args);
    std::lock_guard<std::mutex> lock(g_CaptureLock);
    g_CapturedConsole.emplace_back(line);
    // The lock is already held, so the line is added directly; ListenToLog would lock the same
    // non-recursive mutex again.
    if (g_PlainLinesAsMessages && level == kConsoleLevelPlain)
        g_CapturedMessages.emplace_back(line);
    return 0;
}
}

LogCapture::LogCapture(PlainLines plainLines)
{
    Clear();
    {
        std::lock_guard<std::mutex> lock(g_CaptureLock);
        g_PlainLinesAsMessages = plainLines == kPlainLinesAsMessages;
    }
    RegisterLogListener(&ListenToLog);
    SetConsoleHook(&RecordConsole);
    m_PreviousDebugLogSink = setDebugLogSink(
        [this](const std::string& line)
        {
            std::lock_guard<std::mutex> lock(m_DebugLogMutex);
            m_DebugLogLines.push_back(line);
        });
}

LogCapture::~LogCapture()
{
    // The sink captured this, so it has to be replaced before the mutex and vector it writes to
    // are destroyed.
    setDebugLogSink(std::move(m_PreviousDebugLogSink));
    SetConsoleHook(nullptr);
    UnregisterLogListener(&ListenToLog);
}

std::vector<std::string> LogCapture::DebugLogLines() const
{
    std::lock_guard<std::mutex> lock(m_DebugLogMutex);
    return m_DebugLogLines;
}

std::string LogCapture::DebugLogText() const
{
    std::string text;
    for (const std::string& line : DebugLogLines())
        text += line + "\n";
    return text;
}

std::vector<std::string> LogCapture::Messages() const
{
    std::lock_guard<std::mutex> lock(g_CaptureLock);
    return g_CapturedMessages;
}

std::vector<std::string> LogCapture::ConsoleLines() const
{
    std::lock_guard<std::mutex> lock(g_CaptureLock);
    return g_CapturedConsole;
}

size_t LogCapture::Count(const std::string& part) const
{
    std::lock_guard<std::mutex> lock(g_CaptureLock);
    size_t count = 0;
    // A message counts once however often it holds the part: "a" in "banana" adds 1. An empty part
    // matches every message.
    for (const std::string& message : g_CapturedMessages)
        count += message.find(part) != std::string::npos ? 1 : 0;
    return count;
}

size_t LogCapture::CountExactly(const std::string& message) const
{
    std::lock_guard<std::mutex> lock(g_CaptureLock);
    size_t count = 0;
    for (const std::string& captured : g_CapturedMessages)
        count += captured == message ? 1 : 0;
    return count;
}

bool LogCapture::Contains(const std::string& part) const
{
    return Count(part) != 0;
}

size_t LogCapture::Size() const
{
    std::lock_guard<std::mutex> lock(g_CaptureLock);
    return g_CapturedMessages.size();
}

std::vector<std::string> LogCapture::Take()
{
    std::lock_guard<std::mutex> lock(g_CaptureLock);
    std::vector<std::string> taken;
    taken.swap(g_CapturedMessages);
    return taken;
}

void LogCapture::Clear()
{
    // Debug-log lines stay; the two shared vectors are what gets emptied.
    std::lock_guard<std::mutex> lock(g_CaptureLock);
    g_CapturedMessages.clear();
    g_CapturedConsole.clear();
}
