/*
 * Prepares the process before UIKit starts. KovexStartupTrampoline() installs the terminate hook
 * first, so that it covers the steps after it, then derives the version flags from the device's
 * version and may send console lines to the system log. The flags are plain globals.
 * KovexRegisterFeatures() clears gyroscopeEnabled, so a later StartMotionSensors() starts neither
 * gyroscope nor device motion.
 */
#include "Classes/KovexStartup.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <execinfo.h>
#include <string>
#include <typeinfo>

#include "Runtime/Platform/iOS/ShellEngineInterface.h"
#include "platform/foundation/DebugLog.h"
#include "platform/uikit/UIDevice.h"

bool iosVersionAtLeast70 = false;
bool iosVersionAtLeast80 = false;
bool iosVersionAtLeast81 = false;
bool iosVersionAtLeast90 = false;
bool gyroscopeEnabled = true;

namespace
{
std::terminate_handler g_PreviousTerminate = nullptr;

// The frames of the call stack, one a line. An exception that no handler
// catches ends here before any unwinding, so the frames reach back to where
// it was thrown.
void WriteCallStackSymbols()
{
    void* frames[64];
    const int count = backtrace(frames, 64);
    backtrace_symbols_fd(frames, count, fileno(stderr));
}

[[noreturn]] void KovexUncaughtExceptionHandler()
{
    // Terminate can also be called with no exception in flight; then nothing is logged here and
    // the earlier handler runs at once.
    if (std::exception_ptr current = std::current_exception())
    {
        try
        {
            std::rethrow_exception(current);
        }
        catch (const std::exception& error)
        {
            std::fprintf(stderr, "Uncaught exception: %s: %s\n", typeid(error).name(), error.what());
        }
        catch (...)
        {
            std::fprintf(stderr, "Uncaught exception: unknown: \n");
        }
        WriteCallStackSymbols();
    }
    if (g_PreviousTerminate != nullptr)
        g_PreviousTerminate();
    // A terminate handler must not return, so the process ends here if the earlier one came back.
    std::abort();
}
}

// Dotted numbers, compared number by number; a missing number counts as 0
// and anything after the numbers is ignored.
int KovexCompareVersions(const char* a, const char* b)
{
    const char* p = a != nullptr ? a : "";
    const char* q = b != nullptr ? b : "";
    // Takes one number and moves the pointer past it and its dot. "10.0" against "9.0" compares 10
    // with 9, not characters; "8" against "8.0" reads the missing part as 0 and is equal.
    auto next = [](const char*& text)
    {
        long value = 0;
        if (*text >= '0' && *text <= '9')
        {
            char* end = nullptr;
            value = std::strtol(text, &end, 10);
            text = end;
        }
        if (*text == '.')
            ++text;
        else if (*text != '\0' && (*text < '0' || *text > '9'))
            text = "";
        return value;
    };
    while (*p != '\0' || *q != '\0')
    {
        const long x = next(p);
        const long y = next(q);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

void KovexSetVersionFlags(const char* systemVersion)
{
    iosVersionAtLeast70 = KovexCompareVersions(systemVersion, "7.0") >= 0;
    iosVersionAtLeast80 = KovexCompareVersions(systemVersion, "8.0") >= 0;
    iosVersionAtLeast81 = KovexCompareVersions(systemVersion, "8.1") >= 0;
    iosVersionAtLeast90 = KovexCompareVersions(systemVersion, "9.0") >= 0;
}

void InstallUncaughtExceptionHandler()
{
    std::terminate_handler previous = std::set_terminate(&KovexUncaughtExceptionHandler);
    // A second installation finds this handler in place; keeping it as the earlier one would make
    // it call itself without end.
    if (previous != &KovexUncaughtExceptionHandler)
        g_PreviousTerminate = previous;
}

int KovexLogToNSLog(int, const char* format, va_list args)
{
    va_list copy;
    // Formatting uses up a va_list, so a copy is consumed and the caller's stays usable. Lines are
    // cut at 4095 characters.
    va_copy(copy, args);
    char line[4096];
    std::vsnprintf(line, sizeof line, format != nullptr ? format : "", copy);
    va_end(copy);
    DLog(line);
    return 1;
}

void KovexStartupTrampoline()
{
    InstallUncaughtExceptionHandler();
    KovexSetVersionFlags(UIDevice::currentDevice()->systemVersion().c_str());
    std::fputc('\n', stdout);
    if (std::ftell(stdout) < 0)
        KovexRegisterLogHandler(&KovexLogToNSLog, 0);
}

void KovexRegisterScriptModules() {}

void KovexRegisterFeatures()
{
    gyroscopeEnabled = false;
}
