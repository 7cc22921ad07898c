// Collects the messages reported through the log entry while alive and
// keeps the console quiet.
#pragma once

#include <cstdarg>
#include <string>
#include <vector>

#include "Runtime/Core/Log/Log.h"

// The listener is a plain function with no object to write to, so messages go to one static list.
// Captures therefore must not overlap: a second would clear the first's messages and, when
// destroyed, unregister the shared listener.
class LogCapture
{
public:
    LogCapture()
    {
        Messages().clear();
        RegisterLogListener(Capture);
        SetConsoleHook(Silence);
    }
    ~LogCapture()
    {
        SetConsoleHook(nullptr);
        UnregisterLogListener(Capture);
    }
    // Counts messages containing the text, not occurrences: one message with it twice adds 1.
    size_t Count(const std::string& text) const
    {
        size_t count = 0;
        for (const std::string& message : Messages())
            count += message.find(text) != std::string::npos ? 1 : 0;
        return count;
    }
    size_t Size() const { return Messages().size(); }
    const std::vector<std::string>& All() const { return Messages(); }

private:
    static std::vector<std::string>& Messages()
    {
        static std::vector<std::string> messages;
        return messages;
    }
    static void Capture(const char* message, const char*, int, bool) { Messages().emplace_back(message); }
    static int Silence(int, const char*, va_list) { return 0; }
};

inline const char* const kCorruptedMessage = "[Position out of bounds!]";
