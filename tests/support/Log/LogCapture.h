// Collects what the engine reports through its log entry, and what it
// prints to its console, while a capture is alive; the console stays quiet.
// Safe to feed from any thread. One capture at a time.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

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
};
