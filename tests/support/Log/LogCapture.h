// Collects what the engine reports through its log entry, and what it
// prints to its console, while a capture is alive; the console stays quiet.
// The platform layer's debug-log lines are collected too, and go back where
// they went before once the capture ends. Safe to feed from any thread. One
// capture of the engine's log at a time; debug-log captures may nest.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/DebugLog.h"

class LogCapture
{
public:
    // Whether lines printed plainly to the console, not through the log
    // entry, count as messages too (some systems print their failures so).
    enum PlainLines
    {
        kPlainLinesApart,
        kPlainLinesAsMessages,
    };
    explicit LogCapture(PlainLines plainLines = kPlainLinesApart);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The reported messages, oldest first.
    std::vector<std::string> Messages() const;
    // The console lines, reported or plain.
    std::vector<std::string> ConsoleLines() const;
    // How many messages contain the text; whether one does.
    size_t Count(const std::string& part) const;
    // How many messages are exactly the text.
    size_t CountExactly(const std::string& message) const;
    bool Contains(const std::string& part) const;
    size_t Size() const;
    bool Empty() const { return Size() == 0; }
    // The messages so far, which the capture then forgets.
    std::vector<std::string> Take();
    void Clear();

    // The platform layer's debug-log lines (without their line break),
    // oldest first; and all of them as one text, a line break after each.
    std::vector<std::string> DebugLogLines() const;
    std::string DebugLogText() const;

private:
    mutable std::mutex m_DebugLogMutex;
    std::vector<std::string> m_DebugLogLines;
    DebugLogSink m_PreviousDebugLogSink;
};
