// Console output: every engine text ends here, offered first to the shell's
// hook, then written to standard output.
#include "Runtime/Core/Log/Log.h"

#include <atomic>
#include <cstdio>

namespace
{
std::atomic<ConsoleHook> g_ConsoleHook{nullptr};

FILE* ConsoleStream()
{
    // Taken once so a later redirection of stdout by the shell does not
    // split one run's output over two streams.
    static FILE* stream = stdout;
    return stream;
}
}

void SetConsoleHook(ConsoleHook hook)
{
    g_ConsoleHook.store(hook, std::memory_order_release);
}

void ConsolePrintV(int level, const char* format, va_list args)
{
    if (format == nullptr)
        return;
    if (ConsoleHook hook = g_ConsoleHook.load(std::memory_order_acquire))
    {
        va_list copy;
        va_copy(copy, args);
        int handled = hook(level, format, copy);
        va_end(copy);
        if (handled == 0)
            return;
    }
    FILE* stream = ConsoleStream();
    std::vfprintf(stream, format, args);
    std::fflush(stream);
}

#define KOVEX_CONSOLE_PRINT_AT(name, level)                                                                            \
    void name(const char* format, ...)                                                                                 \
    {                                                                                                                  \
        va_list args;                                                                                                  \
        va_start(args, format);                                                                                        \
        ConsolePrintV(level, format, args);                                                                            \
        va_end(args);                                                                                                  \
    }

KOVEX_CONSOLE_PRINT_AT(ConsolePrint, kConsoleLevelPlain)
KOVEX_CONSOLE_PRINT_AT(ConsolePrintLog, kConsoleLevelLog)
KOVEX_CONSOLE_PRINT_AT(ConsolePrintWarning, kConsoleLevelWarning)
KOVEX_CONSOLE_PRINT_AT(ConsolePrintAssert, kConsoleLevelAssert)
KOVEX_CONSOLE_PRINT_AT(ConsolePrintError, kConsoleLevelError)

#undef KOVEX_CONSOLE_PRINT_AT
