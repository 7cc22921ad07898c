/*
 * Gathers log messages and console lines in two file-level vectors while a LogCapture lives. The
 * constructor empties them and then installs two static callbacks, which the destructor takes out
 * again. The vectors belong to no single object, so constructing another capture clears what an
 * earlier one gathered. One mutex guards both, and readers get copies made under it.
 */
#include "tests/Runtime/Files/Support/LogCapture.h"

#include <cstdio>

namespace
{
std::mutex g_Lock;
std::vector<std::string> g_Messages;
std::vector<std::string> g_Console;
}

LogCapture::LogCapture()
{
    {
        std::lock_guard<std::mutex> lock(g_Lock);
        g_Messages.clear();
        g_Console.clear();
    }
    // The lock is released by now, so a message arriving during registration can take it in
    // Listen.
    RegisterLogListener(&Listen);
    SetConsoleHook(&Console);
}

LogCapture::~LogCapture()
{
    SetConsoleHook(nullptr);
    UnregisterLogListener(&Listen);
}

std::vector<std::string> LogCapture::Messages()
{
    std::lock_guard<std::mutex> lock(g_Lock);
    return g_Messages;
}

std::vector<std::string> LogCapture::ConsoleLines()
{
    std::lock_guard<std::mutex> lock(g_Lock);
    return g_Console;
}

bool LogCapture::ContainsMessage(const std::string& part)
{
    std::lock_guard<std::mutex> lock(g_Lock);
    for (const std::string& message : g_Messages)
    {
        if (message.find(part) != std::string::npos)
            return true;
    }
    return false;
}

void LogCapture::Listen(const char* message, const char*, int, bool)
{
    std::lock_guard<std::mutex> lock(g_Lock);
    g_Messages.push_back(message);
}

int LogCapture::Console(int, const char* format, va_list args)
{
    char line[4096];
    // Output longer than 4095 characters is cut off, and the formatting happens before the lock is
    // taken.
    vsnprintf(line, sizeof(line), format, args);
    std::lock_guard<std::mutex> lock(g_Lock);
    g_Console.push_back(line);
    return 0;
}
