/*
 * Carries script log calls and uncaught managed exceptions to the logger and its handler, and
 * passes the engine's log lines back to script callbacks. The Debug members fetch one shared
 * logger from Debug's static fields and call it through interface slots, so a logger or handler of
 * another class can stand in for the default pair. Logger applies the enabled switch and the type
 * filter before it forwards anything. RegisterLogging has to run first, as it fills the class,
 * method and interface pointers that the rest reads.
 */
#include "scripts/engine/Logging.h"

#include <atomic>
#include <cstdlib>
#include <string>

#include "platform/zarvik/ClassDef.h"
#include "platform/zarvik/StringText.h"
#include "scripts/engine/ICall.h"
#include "scripts/engine/Services.h"

namespace KovexEngine
{
namespace
{
// Laid over the static field block of the Application class by a cast, so the order and types here
// must match the static fields that class is registered with.
struct ApplicationStatics
{
    // Invoked only for lines reported as coming from the main thread.
    LogCallback* s_LogCallbackHandler;
    // Invoked for lines from whichever thread, main thread included, so a delegate stored here has
    // to cope with being called off the main thread.
    LogCallback* s_LogCallbackHandlerThreaded;
};
struct DebugStatics
{
    ZarvikObject* s_Logger;
};

ZarvikClass* g_Application = nullptr;
ZarvikClass* g_Debug = nullptr;
// Kept from registration so that RegisterUECatcher can build its delegate without another lookup.
const ZarvikMethod* g_HandleUnhandledException = nullptr;
LoggingInterfaces g_Interfaces{};

// Interface calls by slot, as managed code makes them.
void CallLogFormat(ZarvikObject* handler, int32_t type, Object* context, ZarvikString* format, ZarvikArray* args)
{
    // The slot is resolved against the handler's own class, which is how a handler written in
    // script gets its implementation called.
    const ZarvikMethod* method = zarvik_interface_method(g_Interfaces.logHandler, 0, handler);
    // The cast has to spell out the exact native signature: receiver first, then the arguments,
    // and the method itself last. The compiler can't check it against the slot, so a change to the
    // interface must be repeated here.
    reinterpret_cast<void (*)(ZarvikObject*, int32_t, Object*, ZarvikString*, ZarvikArray*, const ZarvikMethod*)>(
        method->code)(handler, type, context, format, args, method);
}
void CallLogException(ZarvikObject* handler, ZarvikException* exception, Object* context)
{
    const ZarvikMethod* method = zarvik_interface_method(g_Interfaces.logHandler, 1, handler);
    reinterpret_cast<void (*)(ZarvikObject*, ZarvikException*, Object*, const ZarvikMethod*)>(method->code)(
        handler, exception, context, method);
}
void CallLog(ZarvikObject* logger, int32_t type, ZarvikObject* message)
{
    // Both ILogger methods used here are overloads of Log, so the slot number alone tells them
    // apart: 0 takes no context, 1 takes one.
    const ZarvikMethod* method = zarvik_interface_method(g_Interfaces.logger, 0, logger);
    reinterpret_cast<void (*)(ZarvikObject*, int32_t, ZarvikObject*, const ZarvikMethod*)>(method->code)(
        logger, type, message, method);
}
void CallLogWithContext(ZarvikObject* logger, int32_t type, ZarvikObject* message, Object* context)
{
    const ZarvikMethod* method = zarvik_interface_method(g_Interfaces.logger, 1, logger);
    reinterpret_cast<void (*)(ZarvikObject*, int32_t, ZarvikObject*, Object*, const ZarvikMethod*)>(method->code)(
        logger, type, message, context, method);
}

ApplicationStatics* AppStatics()
{
    return zarvik::Statics<ApplicationStatics>(g_Application);
}

ZarvikObject* LoggerOrNull()
{
    // Going through Statics lets Debug's static constructor finish first, so even the first log
    // call finds the default logger.
    return zarvik::Statics<DebugStatics>(g_Debug)->s_Logger;
}
}

#include "scripts/engine/Application.bindings.inc"
#include "scripts/engine/Debug.bindings.inc"
#include "scripts/engine/DebugLogHandler.bindings.inc"
#include "scripts/engine/ILogHandler.bindings.inc"
#include "scripts/engine/ILogger.bindings.inc"
#include "scripts/engine/LogCallback.bindings.inc"
#include "scripts/engine/Logger.bindings.inc"
#include "scripts/engine/UnhandledExceptionHandler.bindings.inc"

void Debug_cctor(ZarvikObject*, const ZarvikMethod*)
{
    // The block directly: asking for the statics here would wait for this
    // very constructor.
    auto* statics = static_cast<DebugStatics*>(g_Debug->static_fields);
    auto* handler = reinterpret_cast<DebugLogHandler*>(zarvik_object_new(DebugLogHandler::zarvik_class));
    statics->s_Logger = Logger_New(handler);
}

const LoggingInterfaces& GetLoggingInterfaces()
{
    return g_Interfaces;
}

bool Application_get_isMobilePlatform(ZarvikObject*, const ZarvikMethod*)
{
    // A value outside the list counts as not mobile, so a new mobile platform has to be added
    // here: 8 gives true, 9 gives false.
    switch (Application_get_platform(nullptr, nullptr))
    {
    case 8:
    case 11:
    case 21:
    case 22:
    case 23:
    case 26:
    case 30:
    case 31:
        return true;
    default:
        return false;
    }
}

void Application_LoadLevel(ZarvikObject*, int32_t index, const ZarvikMethod*)
{
    SceneManager_LoadSceneByIndex(nullptr, index, 0, nullptr);
}

void Application_LoadLevelByName(ZarvikObject*, ZarvikString* name, const ZarvikMethod*)
{
    SceneManager_LoadScene(nullptr, name, 0, nullptr);
}

void Application_CallLogCallback(ZarvikObject*, ZarvikString* logString, ZarvikString* stackTrace, int32_t type,
                                 bool invokedOnMainThread, const ZarvikMethod*)
{
    // A main-thread line reaches both handlers, this one first; a line from another thread reaches
    // only the threaded one. Each field is read once into a local, so the delegate tested for null
    // is the one invoked even if the field changes in between.
    if (invokedOnMainThread)
        if (LogCallback* handler = AppStatics()->s_LogCallbackHandler)
            LogCallback_Invoke(handler, logString, stackTrace, type, nullptr);
    if (LogCallback* threaded = AppStatics()->s_LogCallbackHandlerThreaded)
        LogCallback_Invoke(threaded, logString, stackTrace, type, nullptr);
}

// Returns a reference to the static field itself, so callers can replace the handler as well as
// read it.
LogCallback*& Application_LogCallbackHandler()
{
    return AppStatics()->s_LogCallbackHandler;
}

LogCallback*& Application_LogCallbackHandlerThreaded()
{
    return AppStatics()->s_LogCallbackHandlerThreaded;
}

ZarvikObject* Debug_get_logger(ZarvikObject*, const ZarvikMethod*)
{
    return LoggerOrNull();
}

void Debug_Log(ZarvikObject*, ZarvikObject* message, const ZarvikMethod*)
{
    CallLog(zarvik::NullCheck(LoggerOrNull()), kLogTypeLog, message);
}
void Debug_LogError(ZarvikObject*, ZarvikObject* message, const ZarvikMethod*)
{
    CallLog(zarvik::NullCheck(LoggerOrNull()), kLogTypeError, message);
}
void Debug_LogErrorContext(ZarvikObject*, ZarvikObject* message, Object* context, const ZarvikMethod*)
{
    CallLogWithContext(zarvik::NullCheck(LoggerOrNull()), kLogTypeError, message, context);
}
void Debug_LogWarning(ZarvikObject*, ZarvikObject* message, const ZarvikMethod*)
{
    CallLog(zarvik::NullCheck(LoggerOrNull()), kLogTypeWarning, message);
}
void Debug_LogWarningContext(ZarvikObject*, ZarvikObject* message, Object* context, const ZarvikMethod*)
{
    CallLogWithContext(zarvik::NullCheck(LoggerOrNull()), kLogTypeWarning, message, context);
}
void Debug_LogException(ZarvikObject*, ZarvikException* exception, const ZarvikMethod*)
{
    // The logger is called here as an ILogHandler, not as an ILogger, so whatever sits in s_Logger
    // has to implement both interfaces. No log type is passed along.
    CallLogException(zarvik::NullCheck(LoggerOrNull()), exception, nullptr);
}
void Debug_LogExceptionContext(ZarvikObject*, ZarvikException* exception, Object* context, const ZarvikMethod*)
{
    CallLogException(zarvik::NullCheck(LoggerOrNull()), exception, context);
}

void Logger_ctor(Logger* self, ZarvikObject* logHandler, const ZarvikMethod*)
{
    Logger_set_logHandler(self, logHandler, nullptr);
    Logger_set_logEnabled(self, true, nullptr);
    // kLogTypeLog is 3, the highest value below exceptions, so a new logger lets types 0 to 3
    // through and exceptions by their own rule.
    Logger_set_filterLogType(self, kLogTypeLog, nullptr);
}

Logger* Logger_New(ZarvikObject* logHandler)
{
    auto* logger = reinterpret_cast<Logger*>(zarvik_object_new(Logger::zarvik_class));
    // Allocating the object doesn't run its constructor; without this call the logger would have
    // no handler and no filter setting.
    Logger_ctor(logger, logHandler, nullptr);
    return logger;
}

ZarvikObject* Logger_get_logHandler(Logger* self, const ZarvikMethod*)
{
    return zarvik::NullCheck(self)->m_LogHandler;
}
void Logger_set_logHandler(Logger* self, ZarvikObject* value, const ZarvikMethod*)
{
    zarvik::NullCheck(self)->m_LogHandler = value;
}
bool Logger_get_logEnabled(Logger* self, const ZarvikMethod*)
{
    return zarvik::NullCheck(self)->m_LogEnabled;
}
void Logger_set_logEnabled(Logger* self, bool value, const ZarvikMethod*)
{
    zarvik::NullCheck(self)->m_LogEnabled = value;
}
int32_t Logger_get_filterLogType(Logger* self, const ZarvikMethod*)
{
    return zarvik::NullCheck(self)->m_FilterLogType;
}
void Logger_set_filterLogType(Logger* self, int32_t value, const ZarvikMethod*)
{
    zarvik::NullCheck(self)->m_FilterLogType = value;
}

bool Logger_IsLogTypeAllowed(Logger* self, int32_t type, const ZarvikMethod*)
{
    if (!Logger_get_logEnabled(self, nullptr))
        return false;
    // Lower values are more severe, so the filter is an upper limit. With the filter at
    // kLogTypeWarning (2), errors (0), asserts (1) and warnings (2) pass and plain logs (3) are
    // dropped. Exceptions (4) would fail the comparison, hence the second test; only the enabled
    // switch stops them.
    return type <= Logger_get_filterLogType(self, nullptr) || type == kLogTypeException;
}

ZarvikString* Logger_GetString(ZarvikObject*, ZarvikObject* message, const ZarvikMethod*)
{
    return message != nullptr ? zarvik_object_to_string(message) : zarvik_string_new(kLoggerNullText);
}

void Logger_LogContext(Logger* self, int32_t type, ZarvikObject* message, Object* context, const ZarvikMethod*)
{
    // Tested before the message is turned into text, so a dropped line never runs the message's
    // own string conversion.
    if (!Logger_IsLogTypeAllowed(self, type, nullptr))
        return;
    // The message travels as the single argument of the fixed format and not as the format itself,
    // so braces in it stay literal: a message "a{1}" is logged as it stands instead of asking for
    // a second argument.
    ZarvikArray* args = zarvik_array_new_specific(zarvik_array_class_get(zarvik::corlib().object, 1), 1);
    zarvik::ArrayStore(args, 0, reinterpret_cast<ZarvikObject*>(Logger_GetString(nullptr, message, nullptr)));
    CallLogFormat(Logger_get_logHandler(self, nullptr), type, context, zarvik_string_new(kLoggerFormat), args);
}

void Logger_Log(Logger* self, int32_t type, ZarvikObject* message, const ZarvikMethod*)
{
    Logger_LogContext(self, type, message, nullptr, nullptr);
}

void Logger_LogFormat(Logger* self, int32_t type, Object* context, ZarvikString* format, ZarvikArray* args,
                      const ZarvikMethod*)
{
    // Format and arguments are forwarded unjoined; producing the text is left to the handler.
    if (Logger_IsLogTypeAllowed(self, type, nullptr))
        CallLogFormat(Logger_get_logHandler(self, nullptr), type, context, format, args);
}

void Logger_LogException(Logger* self, ZarvikException* exception, Object* context, const ZarvikMethod*)
{
    // Only the switch is consulted, since the type filter never holds exceptions back.
    if (Logger_get_logEnabled(self, nullptr))
        CallLogException(Logger_get_logHandler(self, nullptr), exception, context);
}

void DebugLogHandler_LogFormat(DebugLogHandler*, int32_t type, Object* context, ZarvikString* format, ZarvikArray* args,
                               const ZarvikMethod*)
{
    DebugLogHandler_Internal_Log(type, zarvik_string_format(format, args), context);
}

// Once per process: the engine calls it each time it opens the assemblies,
// and a second subscription would log every unhandled exception twice.
void UnhandledExceptionHandler_RegisterUECatcher(ZarvikObject*, const ZarvikMethod*)
{
    static std::atomic<bool> subscribed{false};
    // exchange returns the previous value, so just the first caller sees false and goes on, even
    // when two threads arrive together. The flag is set before the subscription is made, so a
    // later caller may return while the first is still subscribing.
    if (subscribed.exchange(true))
        return;
    const ZarvikMethod* current = zarvik_class_get_method_from_name(zarvik::app_domain_class(), "get_CurrentDomain", 0);
    // CurrentDomain is a static property, hence the null receiver; the domain it returns is the
    // receiver of the add call below.
    ZarvikObject* domain =
        reinterpret_cast<ZarvikObject* (*)(ZarvikObject*, const ZarvikMethod*)>(current->code)(nullptr, current);
    // The handler method is static, so the delegate has no target. Its method pointer comes from
    // RegisterLogging.
    ZarvikDelegate* handler =
        zarvik::NewDelegate(zarvik::unhandled_exception_event_handler_class(), nullptr, g_HandleUnhandledException);
    const ZarvikMethod* add =
        zarvik_class_get_method_from_name(zarvik::app_domain_class(), "add_UnhandledException", 1);
    reinterpret_cast<void (*)(ZarvikObject*, ZarvikDelegate*, const ZarvikMethod*)>(add->code)(domain, handler, add);
}

void UnhandledExceptionHandler_HandleUnhandledException(ZarvikObject*, ZarvikObject*, ZarvikObject* args,
                                                        const ZarvikMethod*)
{
    const ZarvikMethod* get =
        zarvik_class_get_method_from_name(zarvik::unhandled_exception_event_args_class(), "get_ExceptionObject", 0);
    ZarvikObject* thrown = reinterpret_cast<ZarvikObject* (*)(ZarvikObject*, const ZarvikMethod*)>(get->code)(
        zarvik::NullCheck(args), get);
    // The event hands over a plain object, so its type is checked before the cast; anything that
    // is not an exception is left unprinted.
    if (ZarvikIsInstClass(thrown, zarvik::corlib().exception) != nullptr)
        UnhandledExceptionHandler_PrintException(nullptr, zarvik_string_new(kUnhandledExceptionTitle),
                                                 reinterpret_cast<ZarvikException*>(thrown), nullptr);
    // Comes last so that the text is logged before the native handler takes over, and runs even
    // when nothing was printed.
    UnhandledExceptionHandler_NativeUnhandledExceptionHandler(nullptr, nullptr);
}

void UnhandledExceptionHandler_PrintException(ZarvikObject*, ZarvikString* title, ZarvikException* exception,
                                              const ZarvikMethod*)
{
    // Walks from the outermost exception inwards and logs each as a separate error. An exception A
    // with inner B gives A's text under the unhandled title, then B's under the inner title.
    for (;;)
    {
        char* exceptionText = zarvik_object_text(reinterpret_cast<ZarvikObject*>(zarvik::NullCheck(exception)));
        std::string joined = zarvik::Utf8Of(title) + exceptionText;
        // The text is a heap copy owned by this function; joined already holds its characters, so
        // it can go before the next round.
        std::free(exceptionText);
        // Takes the ordinary Debug path, so a disabled logger silences these lines too.
        Debug_LogError(nullptr, reinterpret_cast<ZarvikObject*>(zarvik_string_new(joined.c_str())), nullptr);
        exception = exception->inner;
        if (exception == nullptr)
            return;
        title = zarvik_string_new(kInnerExceptionTitle);
    }
}

void RegisterLogging(ZarvikImage* image)
{
    zarvik::register_enum(image, "KovexEngine", "LogType", zarvik::corlib().int32);
    zarvik::register_enum(image, "KovexEngine", "RuntimePlatform", zarvik::corlib().int32);

    // The interfaces come before Logger and DebugLogHandler, the classes called through them.
    g_Interfaces.logHandler = DeclareILogHandlerClass(image);
    g_Interfaces.logger = DeclareILoggerClass(image);
    DeclareLoggerClass(image);
    RegisterLoggerMethods();
    DeclareDebugLogHandlerClass(image);
    RegisterDebugLogHandlerMethods();
    g_Debug = DeclareDebugClass(image);
    // The delegate first: the handler fields name it.
    DeclareLogCallbackClass(image);
    g_Application = DeclareApplicationClass(image);
    // Found by name and argument count (sender and event arguments), so a rename in the class's
    // table has to be repeated here.
    g_HandleUnhandledException =
        zarvik_class_get_method_from_name(DeclareUnhandledExceptionHandlerClass(image), "HandleUnhandledException", 2);
}
}
