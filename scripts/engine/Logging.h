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
void LogCallback_ctor(LogCallback* self, ZarvikObject* target, void* method, const ZarvikMethod*);
void LogCallback_Invoke(LogCallback* self, ZarvikString* condition, ZarvikString* stackTrace, int32_t type,
                        const ZarvikMethod*);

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

// The two interfaces and their slots.
struct LoggingInterfaces
{
    ZarvikClass* logHandler; // 0 LogFormat, 1 LogException
    ZarvikClass* logger;     // 0 Log(type, message), 1 Log(type, message, context)
};
const LoggingInterfaces& GetLoggingInterfaces();

// Application.
void Application_Quit(ZarvikObject*, const ZarvikMethod*);
bool Application_get_isPlaying(ZarvikObject*, const ZarvikMethod*);
bool Application_get_isEditor(ZarvikObject*, const ZarvikMethod*);
int32_t Application_get_platform(ZarvikObject*, const ZarvikMethod*);
bool Application_get_isMobilePlatform(ZarvikObject*, const ZarvikMethod*);
void Application_set_runInBackground(ZarvikObject*, bool value, const ZarvikMethod*);
ZarvikString* Application_get_dataPath(ZarvikObject*, const ZarvikMethod*);
ZarvikString* Application_get_streamingAssetsPath(ZarvikObject*, const ZarvikMethod*);
ZarvikString* Application_get_persistentDataPath(ZarvikObject*, const ZarvikMethod*);
ZarvikString* Application_get_kovexVersion(ZarvikObject*, const ZarvikMethod*);
void Application_LoadLevel(ZarvikObject*, int32_t index, const ZarvikMethod*);
void Application_LoadLevelByName(ZarvikObject*, ZarvikString* name, const ZarvikMethod*);
void Application_CallLogCallback(ZarvikObject*, ZarvikString* logString, ZarvikString* stackTrace, int32_t type,
                                 bool invokedOnMainThread, const ZarvikMethod*);
// The two static handler fields (what the engine's callbacks reach).
LogCallback*& Application_LogCallbackHandler();
LogCallback*& Application_LogCallbackHandlerThreaded();

// Debug.
ZarvikObject* Debug_get_logger(ZarvikObject*, const ZarvikMethod*);
void Debug_DrawLine(ZarvikObject*, Vector3 start, Vector3 end, Color color, const ZarvikMethod*);
void Debug_Log(ZarvikObject*, ZarvikObject* message, const ZarvikMethod*);
void Debug_LogError(ZarvikObject*, ZarvikObject* message, const ZarvikMethod*);
void Debug_LogErrorContext(ZarvikObject*, ZarvikObject* message, Object* context, const ZarvikMethod*);
void Debug_LogWarning(ZarvikObject*, ZarvikObject* message, const ZarvikMethod*);
void Debug_LogWarningContext(ZarvikObject*, ZarvikObject* message, Object* context, const ZarvikMethod*);
void Debug_LogException(ZarvikObject*, ZarvikException* exception, const ZarvikMethod*);
void Debug_LogExceptionContext(ZarvikObject*, ZarvikException* exception, Object* context, const ZarvikMethod*);

// Logger.
void Logger_ctor(Logger* self, ZarvikObject* logHandler, const ZarvikMethod*);
Logger* Logger_New(ZarvikObject* logHandler);
ZarvikObject* Logger_get_logHandler(Logger* self, const ZarvikMethod*);
void Logger_set_logHandler(Logger* self, ZarvikObject* value, const ZarvikMethod*);
bool Logger_get_logEnabled(Logger* self, const ZarvikMethod*);
void Logger_set_logEnabled(Logger* self, bool value, const ZarvikMethod*);
int32_t Logger_get_filterLogType(Logger* self, const ZarvikMethod*);
void Logger_set_filterLogType(Logger* self, int32_t value, const ZarvikMethod*);
bool Logger_IsLogTypeAllowed(Logger* self, int32_t type, const ZarvikMethod*);
ZarvikString* Logger_GetString(ZarvikObject*, ZarvikObject* message, const ZarvikMethod*);
void Logger_Log(Logger* self, int32_t type, ZarvikObject* message, const ZarvikMethod*);
void Logger_LogContext(Logger* self, int32_t type, ZarvikObject* message, Object* context, const ZarvikMethod*);
void Logger_LogFormat(Logger* self, int32_t type, Object* context, ZarvikString* format, ZarvikArray* args,
                      const ZarvikMethod*);
void Logger_LogException(Logger* self, ZarvikException* exception, Object* context, const ZarvikMethod*);

// DebugLogHandler.
void DebugLogHandler_LogFormat(DebugLogHandler* self, int32_t type, Object* context, ZarvikString* format,
                               ZarvikArray* args, const ZarvikMethod*);
void DebugLogHandler_LogException(DebugLogHandler* self, ZarvikException* exception, Object* context,
                                  const ZarvikMethod*);

// UnhandledExceptionHandler.
void UnhandledExceptionHandler_RegisterUECatcher(ZarvikObject*, const ZarvikMethod*);
void UnhandledExceptionHandler_HandleUnhandledException(ZarvikObject*, ZarvikObject* sender, ZarvikObject* args,
                                                        const ZarvikMethod*);
void UnhandledExceptionHandler_PrintException(ZarvikObject*, ZarvikString* title, ZarvikException* exception,
                                              const ZarvikMethod*);

// The texts of the logger's and the handler's fixed literals.
inline constexpr const char* kLoggerNullText = "Null";
inline constexpr const char* kLoggerFormat = "{0}";
inline constexpr const char* kUnhandledExceptionTitle = "Unhandled Exception: ";
inline constexpr const char* kInnerExceptionTitle = "Inner Exception: ";

void RegisterLogging(ZarvikImage* image);
}
