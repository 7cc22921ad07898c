// Collects what the engine reports while a test runs.
#pragma once

#include "Runtime/Core/Log/Log.h"

#include <mutex>
#include <string>
#include <vector>

// The listener is a static function with no object to write to, so lock and messages are static
// and shared by all captures. A second capture made while one is alive would clear the first one's
// messages.
class LogCapture
{
public:
    LogCapture() { RegisterLogListener(&Listen); Messages().clear(); }
    ~LogCapture() { UnregisterLogListener(&Listen); }

    // Swapping empties the shared list, so the next call returns only newer messages.
    std::vector<std::string> Take()
    {
        std::lock_guard<std::mutex> lock(Lock());
        std::vector<std::string> taken;
        taken.swap(Messages());
        return taken;
    }

    // Searches without removing anything, so it can be polled.
    bool Contains(const std::string& part)
    {
        std::lock_guard<std::mutex> lock(Lock());
        for (const std::string& message : Messages())
            if (message.find(part) != std::string::npos)
                return true;
        return false;
    }

private:
    static void Listen(const char* message, const char*, int, bool)
    {
        std::lock_guard<std::mutex> lock(Lock());
        Messages().push_back(message);
    }
    static std::mutex& Lock()
    {
        static std::mutex s_Lock;
        return s_Lock;
    }
    static std::vector<std::string>& Messages()
    {
        static std::vector<std::string> s_Messages;
        return s_Messages;
    }
};
