// Collects the messages reported through the log entry while alive, and
// keeps the console quiet.
#pragma once

#include <cstdarg>
#include <string>
#include <vector>

#include "Runtime/Core/Log/Log.h"

class LogMessages
{
public:
    LogMessages()
    {
        // The list is static and outlives a collector, so it starts with messages of the previous
        // one unless cleared. A second collector made while one is alive would empty the first
        // one's list.
        Captured().clear();
        RegisterLogListener(Capture);
        SetConsoleHook(Silence);
    }
    ~LogMessages()
    {
        SetConsoleHook(nullptr);
        UnregisterLogListener(Capture);
    }
    size_t Count(const std::string& text) const
    {
        size_t count = 0;
        for (const std::string& message : Captured())
            count += message.find(text) != std::string::npos ? 1 : 0;
        return count;
    }
    size_t Size() const { return Captured().size(); }

private:
    // The listener is a plain function with no object to write to, so the messages live in a
    // static that both it and the members reach.
    static std::vector<std::string>& Captured()
    {
        static std::vector<std::string> messages;
        return messages;
    }
    static void Capture(const char* message, const char*, int, bool) { Captured().emplace_back(message); }
    static int Silence(int, const char*, va_list) { return 0; }
};
