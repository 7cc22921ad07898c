// The engine's one entry for errors, warnings and log messages, the console
// print functions around it and the convenience macros every engine file
// reports through. Nothing here throws or stops the program: a caller that
// must stop after a serious error does so itself.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>

// Mode bits passed with every message. They choose the log type handed to
// listeners, the console level and whether the source location is printed.
enum LogModeBits : int32_t
{
    kLogModeError = 0x1,
    kLogModeAssert = 0x2,
    kLogModeLog = 0x4,
    kLogModeInternalCheck = 0x10,
    kLogModeWarningWithLocation = 0x200,
    kLogModeScript = 0x800,
    kLogModeNoSourceLocation = 0x4000, // read by the scripting layer's stack-trace hook
    kLogModeSerious = 0x8000,
    kLogModeException = 0x20000,
    kLogModeNoStackTrace = 0x40000, // read by the scripting layer's stack-trace hook
};

// The values the engine's callers pass.
enum LogMode : int32_t
{
    kLogError = kLogModeError,                                                  // 0x1
    kLogInternalCheckError = kLogModeInternalCheck | kLogModeError,             // 0x11
    kLogSeriousError = kLogModeSerious | kLogModeInternalCheck | kLogModeError, // 0x8011
    kLogScriptError = kLogModeScript | kLogModeLog,                             // 0x804
    kLogMessage = kLogModeLog,                                                  // 0x4
    kLogWarning = kLogModeWarningWithLocation,                                  // 0x200
    kLogGraphicsNotice = kLogModeNoStackTrace,                                  // 0x40000
};

// What listeners are told a message is.
enum LogType
{
    kLogTypeError = 0,
    kLogTypeAssert = 1,
    kLogTypeWarning = 2,
    kLogTypeLog = 3,
    kLogTypeException = 4,
};

// How much stack trace the scripting layer attaches; only None versus the
// others changes what this system does.
enum StackTraceLogType
{
    kStackTraceLogNone = 0,
    kStackTraceLogScriptOnly = 1,
    kStackTraceLogFull = 2,
};

// Console levels: the message levels 0..3 chosen from the mode, and the level
// of a plain ConsolePrint.
enum ConsoleLevel
{
    kConsoleLevelError = 0,
    kConsoleLevelAssert = 1,
    kConsoleLevelWarning = 2,
    kConsoleLevelLog = 3,
    kConsoleLevelPlain = 5,
};

// Installed by the scripting layer: sees every message first and may fill the
// two stack traces (listeners' and console's) and move the reported location.
typedef void (*LogMessageHook)(const char* message, std::string& listenerStackTrace, std::string& consoleStackTrace,
                               int errorCode, std::string& file, int& line, int mode, int instanceID);

// Installed by the application shell: returns 0 when it has dealt with the text.
typedef int (*ConsoleHook)(int level, const char* format, va_list args);

// A log listener: (message, stack trace, log type, on main thread).
typedef void (*LogListener)(const char* message, const char* stackTrace, int logType, bool onMainThread);

void ReportDebugMessage(const char* message, int errorCode, const char* file, int line, int mode, int instanceID,
                        int64_t identifier = 0, void* reserved = nullptr);
// The dispatch behind ReportDebugMessage, for callers that bring their own
// stack traces (managed exceptions): no hook is offered the message.
void LogMessageWithStackTrace(const char* message, const char* listenerStackTrace, const char* consoleStackTrace,
                              int errorCode, const char* file, int line, int mode, int instanceID,
                              int64_t identifier = 0, void* reserved = nullptr);
void ReportDebugMessageOnce(const char* message, int mode, int instanceID);
void ClearReportOnceSet();

void SetLogMessageHook(LogMessageHook hook);
// Sees every entry with its mode and the instance ID of the object it is
// about (tests and diagnostics; null removes it).
typedef void (*LogEntryObserver)(const char* message, int mode, int instanceID);
void SetLogEntryObserver(LogEntryObserver observer);
void SetStackTraceLogType(int type);
int GetStackTraceLogType();
void SetConsoleHook(ConsoleHook hook);

// Listeners are kept in a callback array of 64; a registration beyond that is
// refused with an error and returns false.
bool RegisterLogListener(LogListener listener);
void UnregisterLogListener(LogListener listener);

// The log type and console level a mode maps to.
int LogTypeForMode(int mode);
int ConsoleLevelForMode(int mode);

void ConsolePrintV(int level, const char* format, va_list args);
void ConsolePrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ConsolePrintLog(const char* format, ...) __attribute__((format(printf, 1, 2)));     // level 3
void ConsolePrintWarning(const char* format, ...) __attribute__((format(printf, 1, 2))); // level 2
void ConsolePrintAssert(const char* format, ...) __attribute__((format(printf, 1, 2)));  // level 1
void ConsolePrintError(const char* format, ...) __attribute__((format(printf, 1, 2)));   // level 0

// Prints a long multi-line text one line at a time; maxLineLength -1 means 1023.
void ConsolePrintLines(const char* text, int maxLineLength = -1);

// Lets the macros take C strings and any string with c_str() alike.
inline const char* LogMessageText(const char* text)
{
    return text ? text : "";
}
template <class String>
inline auto LogMessageText(const String& text) -> decltype(text.c_str())
{
    return text.c_str();
}

// The instance ID an object-bound message is about: an object pointer (any
// type with GetInstanceID) or an instance ID given directly.
inline int LogInstanceIDOf(int instanceID)
{
    return instanceID;
}
inline int LogInstanceIDOf(std::nullptr_t)
{
    return 0;
}
template <class T>
inline int LogInstanceIDOf(const T* object)
{
    return object ? object->GetInstanceID() : 0;
}

#define KOVEX_REPORT(message, mode, instanceID)                                                                        \
    ReportDebugMessage(LogMessageText(message), 0, __FILE__, __LINE__, (mode), (instanceID))

#define ErrorString(message) KOVEX_REPORT(message, kLogError, 0)
#define WarningString(message) KOVEX_REPORT(message, kLogWarning, 0)
#define LogString(message) KOVEX_REPORT(message, kLogMessage, 0)
#define ErrorStringObject(message, object) KOVEX_REPORT(message, kLogError, LogInstanceIDOf(object))
#define WarningStringObject(message, object) KOVEX_REPORT(message, kLogWarning, LogInstanceIDOf(object))
#define LogStringObject(message, object) KOVEX_REPORT(message, kLogMessage, LogInstanceIDOf(object))
#define FatalErrorString(message) KOVEX_REPORT(message, kLogSeriousError, 0)

// Internal checks: report (mode 0x11) when the condition does not hold; the
// program goes on.
#define AssertMsg(condition, message)                                                                                  \
    do                                                                                                                 \
    {                                                                                                                  \
        if (!(condition))                                                                                              \
            KOVEX_REPORT(message, kLogInternalCheckError, 0);                                                          \
    } while (0)
#define AssertString(message) KOVEX_REPORT(message, kLogInternalCheckError, 0)
#define Assert(condition) AssertMsg(condition, "Assertion failed on expression: '" #condition "'")
#define ErrorIf(condition)                                                                                             \
    do                                                                                                                 \
    {                                                                                                                  \
        if (condition)                                                                                                 \
            KOVEX_REPORT("Error: " #condition, kLogError, 0);                                                          \
    } while (0)
