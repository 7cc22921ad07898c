// The one log entry: the scripting layer's hook, the listeners and the
// console, in that order. Nothing is locked; a message raised while this
// thread is already reporting one is dropped, so a listener that logs cannot
// recurse forever.
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Log/LogListeners.h"

#include <atomic>
#include <string>

namespace
{
std::atomic<LogMessageHook> g_MessageHook{nullptr};
std::atomic<LogEntryObserver> g_EntryObserver{nullptr};
std::atomic<int> g_StackTraceLogType{kStackTraceLogScriptOnly};

thread_local bool t_Reporting = false;

void ConsolePrintAtLevel(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void ConsolePrintAtLevel(int level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ConsolePrintV(level, format, args);
    va_end(args);
}

// Warnings (0x200) and 0x100 keep their file and line even with no stack
// traces at all.
bool PrintsSourceLocation(int mode)
{
    return g_StackTraceLogType.load(std::memory_order_relaxed) != kStackTraceLogNone || (mode & 0x300) != 0;
}
}

void LogMessageWithStackTrace(const char* message, const char* listenerStackTrace, const char* consoleStackTrace,
                              int errorCode, const char* file, int line, int mode, int instanceID, int64_t identifier,
                              void* reserved)
{
    (void)identifier;
    (void)reserved;
    message = message ? message : "";
    listenerStackTrace = listenerStackTrace ? listenerStackTrace : "";
    consoleStackTrace = consoleStackTrace ? consoleStackTrace : "";
    file = file ? file : "";
    if (t_Reporting)
        return;
    t_Reporting = true;

    if (LogEntryObserver observer = g_EntryObserver.load(std::memory_order_acquire))
        observer(message, mode, instanceID);
    CallLogListeners(message, listenerStackTrace, LogTypeForMode(mode));

    std::string consoleText(message);
    consoleText += '\n';
    consoleText += consoleStackTrace;

    int level = ConsoleLevelForMode(mode);
    if (errorCode != 0)
        ConsolePrintAtLevel(level, "%s \n(Error: %i Filename: %s Line: %i)\n\n", consoleText.c_str(), errorCode, file,
                            line);
    else if (PrintsSourceLocation(mode))
        ConsolePrintAtLevel(level, "%s \n(Filename: %s Line: %i)\n\n", consoleText.c_str(), file, line);
    else
        ConsolePrintAtLevel(level, "%s\n", message);

    t_Reporting = false;
}

int LogTypeForMode(int mode)
{
    if (mode & 0x20000)
        return kLogTypeException;
    if (mode & 0x102951)
        return kLogTypeError;
    if (mode & 0x200002)
        return kLogTypeAssert;
    if (mode & 0x1280)
        return kLogTypeWarning;
    return kLogTypeLog;
}

int ConsoleLevelForMode(int mode)
{
    if (mode & 0x404)
        return kConsoleLevelLog;
    if (mode & 0x280)
        return kConsoleLevelWarning;
    if (mode & 0x200002)
        return kConsoleLevelAssert;
    return kConsoleLevelError;
}

void SetLogMessageHook(LogMessageHook hook)
{
    g_MessageHook.store(hook, std::memory_order_release);
}

void SetStackTraceLogType(int type)
{
    g_StackTraceLogType.store(type, std::memory_order_relaxed);
}

int GetStackTraceLogType()
{
    return g_StackTraceLogType.load(std::memory_order_relaxed);
}

void ReportDebugMessage(const char* message, int errorCode, const char* file, int line, int mode, int instanceID,
                        int64_t identifier, void* reserved)
{
    message = message ? message : "";
    file = file ? file : "";

    std::string listenerStackTrace;
    std::string consoleStackTrace;
    std::string hookFile;
    if (LogMessageHook hook = g_MessageHook.load(std::memory_order_acquire))
    {
        hookFile = file;
        hook(message, listenerStackTrace, consoleStackTrace, errorCode, hookFile, line, mode, instanceID);
        file = hookFile.c_str();
    }
    if (GetStackTraceLogType() == kStackTraceLogNone)
    {
        listenerStackTrace.clear();
        consoleStackTrace.clear();
    }
    LogMessageWithStackTrace(message, listenerStackTrace.c_str(), consoleStackTrace.c_str(), errorCode, file, line,
                             mode, instanceID, identifier, reserved);
}

void SetLogEntryObserver(LogEntryObserver observer)
{
    g_EntryObserver.store(observer, std::memory_order_release);
}
