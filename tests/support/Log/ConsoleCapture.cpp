/*
 * A static hook formats each print and appends it to a list shared by the whole process, because a
 * plain function pointer carries no object. The accessors return copies taken under the mutex, so
 * results stay valid while other threads print.
 */
#include "tests/support/Log/ConsoleCapture.h"

#include <cstdio>

namespace
{
std::mutex g_Mutex;
std::vector<CapturedPrint> g_Prints;
int g_HookResult = 0;
}

ConsoleCapture::ConsoleCapture(int hookResult)
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    // Earlier prints and the old result are replaced before the hook is installed.
    g_Prints.clear();
    g_HookResult = hookResult;
    SetConsoleHook(&Hook);
}

ConsoleCapture::~ConsoleCapture()
{
    SetConsoleHook(nullptr);
}

int ConsoleCapture::Hook(int level, const char* format, va_list args)
{
    char buffer[4096];
    // Text beyond 4095 characters is cut off. Formatting happens before the lock is taken, which
    // keeps the locked part short.
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    std::lock_guard<std::mutex> lock(g_Mutex);
    g_Prints.push_back({level, buffer});
    return g_HookResult;
}

std::vector<CapturedPrint> ConsoleCapture::Prints() const
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    return g_Prints;
}

std::vector<std::string> ConsoleCapture::Texts() const
{
    std::vector<std::string> texts;
    for (const CapturedPrint& print : Prints())
        texts.push_back(print.text);
    return texts;
}

std::string ConsoleCapture::Text() const
{
    std::string text;
    for (const CapturedPrint& print : Prints())
        text += print.text;
    return text;
}

size_t ConsoleCapture::Count() const
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    return g_Prints.size();
}

void ConsoleCapture::Clear()
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    g_Prints.clear();
}
