// Collects what the engine reports and prints to its console while a test
// runs.
#pragma once

#include "Runtime/Core/Log/Log.h"

#include <cstdarg>
#include <mutex>
#include <string>
#include <vector>

class LogCapture
{
public:
    LogCapture();
    ~LogCapture();

    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> Messages();
    std::vector<std::string> ConsoleLines();
    bool ContainsMessage(const std::string& part);

private:
    static void Listen(const char* message, const char* stackTrace, int logType, bool onMainThread);
    static int Console(int level, const char* format, va_list args);
};
