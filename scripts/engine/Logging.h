// KovexEngine.Application, KovexEngine.Debug with its logger and default log
// handler, and KovexEngine.UnhandledExceptionHandler: the application's
// state as the player reports it, the path of every script log line (Debug
// -> the logger's filter -> the log handler -> the engine's log entry), the
// log callbacks the engine calls back into scripts with, and what becomes
// of a managed exception nobody caught.
#pragma once

#include <cstdint>

#include "scripts/engine/Math/Color.h"
#include "scripts/engine/Math/Vector3.h"
#include "scripts/engine/Object.h"

namespace KovexEngine
{
// LogType as the Debug members pass it.
enum LogType : int32_t
{
    kLogTypeError = 0,
    kLogTypeAssert = 1,
    kLogTypeWarning = 2,
    kLogTypeLog = 3,
    kLogTypeException = 4,
};

// Application.LogCallback (condition, stack trace, type).
struct LogCallback : ZarvikDelegate
{
    static inline ZarvikClass* zarvik_class;
};

struct Logger : ZarvikObject
{
    ZarvikObject* m_LogHandler; // an ILogHandler
    bool m_LogEnabled;
    int32_t m_FilterLogType;
    static inline ZarvikClass* zarvik_class;
};

struct DebugLogHandler : ZarvikObject
{
    static inline ZarvikClass* zarvik_class;
};

struct ILogHandler : ZarvikObject
{
    static inline ZarvikClass* zarvik_class;
};

struct ILogger : ZarvikObject
{
    static inline ZarvikClass* zarvik_class;
};

// The two interfaces and their slots.
struct LoggingInterfaces
{
    ZarvikClass* logHandler; // 0 LogFormat, 1 LogException
    ZarvikClass* logger;     // 0 Log(type, message), 1 Log(type, message, context)
};
const LoggingInterfaces& GetLoggingInterfaces();

// The two static handler fields (what the engine's callbacks reach).
LogCallback*& Application_LogCallbackHandler();
LogCallback*& Application_LogCallbackHandlerThreaded();

// A logger over the handler, as Debug's static constructor makes it.
Logger* Logger_New(ZarvikObject* logHandler);

// The texts of the logger's and the handler's fixed literals.
inline constexpr const char* kLoggerNullText = "Null";
inline constexpr const char* kLoggerFormat = "{0}";
inline constexpr const char* kUnhandledExceptionTitle = "Unhandled Exception: ";
inline constexpr const char* kInnerExceptionTitle = "Inner Exception: ";

void RegisterLogging(ZarvikImage* image);
}

#include "scripts/engine/Application.bindings.h"
#include "scripts/engine/Debug.bindings.h"
#include "scripts/engine/DebugLogHandler.bindings.h"
#include "scripts/engine/ILogHandler.bindings.h"
#include "scripts/engine/ILogger.bindings.h"
#include "scripts/engine/LogCallback.bindings.h"
#include "scripts/engine/Logger.bindings.h"
#include "scripts/engine/UnhandledExceptionHandler.bindings.h"
