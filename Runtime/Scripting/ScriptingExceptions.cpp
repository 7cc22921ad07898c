/*
 * Turns native errors into managed exceptions, and managed exceptions into log entries with stack
 * traces. The raisers format a message, build an exception object by class name and hand it to the
 * runtime, which does not return. In the other direction, logging asks script helpers for the
 * message and trace, post-processes the trace and passes the result to the log. These helpers come
 * mostly from the core scripting record and can themselves throw, so each call collects its
 * exception and deals with it locally.
 */
#include "Runtime/Scripting/ScriptingExceptions.h"

#include <cstdio>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace
{
// True once the project folder call has been attempted, whether or not it succeeded or its method
// was found.
bool g_ProjectFolderSet = false;

[[noreturn]] void RaiseFromImage(ScriptingImagePtr image, const char* nameSpace, const char* className,
                                 const char* format, va_list args)
{
    // Longer messages are cut: at most 5119 bytes of text fit, plus the terminator.
    char buffer[kScriptingExceptionBufferSize];
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    zarvik_raise_exception(zarvik_exception_from_name_msg(image, nameSpace, className, buffer));
}

std::string ToUTF8(ScriptingStringPtr string)
{
    // The text is copied into the returned string before the temporary conversion result is
    // destroyed. A null managed string becomes an empty one.
    return string != nullptr ? std::string(ScriptingStringToUTF8(string).c_str()) : std::string();
}
}

void RaiseManagedExceptionV(const char* nameSpace, const char* className, const char* format, va_list args)
{
    // The class is searched in the core library's image only, so engine exception types need
    // RaiseKovexException instead.
    RaiseFromImage(scripting_get_corlib(), nameSpace, className, format, args);
}

void RaiseManagedException(const char* nameSpace, const char* className, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    RaiseManagedExceptionV(nameSpace, className, format, args);
}

void RaiseNullReferenceException(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    RaiseManagedExceptionV("System", "NullReferenceException", format, args);
}

void RaiseArgumentException(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    RaiseManagedExceptionV("System", "ArgumentException", format, args);
}

void RaiseSecurityException(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    RaiseManagedExceptionV("System.Security", "SecurityException", format, args);
}

void RaiseKovexException(const char* format, ...)
{
    // The engine assembly is the first of the script manager's images.
    MonoManager* manager = GetMonoManagerPtr();
    // The count is checked before image 0 is requested; without a manager or a loaded assembly the
    // image stays null.
    ScriptingImagePtr image =
        manager != nullptr && manager->GetAssemblyCount() > 0 ? manager->GetAssemblyImage(0) : nullptr;
    va_list args;
    va_start(args, format);
    RaiseFromImage(image, "KovexEngine", "KovexException", format, args);
}

void RaiseNullExceptionForObject(ScriptingObjectPtr)
{
    // The object argument is ignored, and the empty message needs no formatting, so the shared
    // buffer path is bypassed.
    zarvik_raise_exception(
        zarvik_exception_from_name_msg(scripting_get_corlib(), "System", "NullReferenceException", ""));
}

void ExtractManagedExceptionInfo(ScriptingExceptionPtr exception, ScriptingExceptionRecord& record)
{
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    if (core.extractStringFromExceptionInternal != nullptr)
    {
        ScriptingStringPtr message = nullptr;
        ScriptingStringPtr stackTrace = nullptr;
        // The exception is passed as the object itself, while the two strings are passed by
        // address so that the managed method can write them back.
        void* arguments[3] = {exception, &message, &stackTrace};
        ScriptingExceptionPtr thrown = nullptr;
        scripting_method_invoke(core.extractStringFromExceptionInternal, nullptr, arguments, &thrown);
        if (thrown != nullptr)
        {
            const std::string text =
                std::string("Couldn't extract exception string from exception (another exception of class '") +
                scripting_class_get_name(scripting_object_get_class(reinterpret_cast<ScriptingObjectPtr>(thrown))) +
                "' was thrown while processing the stack trace)";
            ErrorString(text.c_str());
            return;
        }
        if (message != nullptr)
            record.message = ToUTF8(message);
        if (stackTrace != nullptr)
            record.strippedStackTrace = ToUTF8(stackTrace);
    }
    // Also reached when the extraction method is missing; the stripped trace is then whatever the
    // record already held.
    PostprocessManagedStacktrace(record.strippedStackTrace.c_str(), record.stackTrace);
    // The runtime reports no source location of its own for an exception:
    // the frames' files and lines are in the stack trace.
    record.errorNumber = 0;
    record.file = "currently not available on zarvik";
    record.line = -1;
}

void LogManagedException(ScriptingExceptionPtr exception, int instanceID, const char* extraText)
{
    ScriptingExceptionRecord record;
    ExtractManagedExceptionInfo(exception, record);
    // Extra text goes in front with no separator added: "Load: " and "bad data" give "Load: bad
    // data".
    if (extraText != nullptr && extraText[0] != '\0')
        record.message = extraText + record.message;
    LogMessageWithStackTrace(record.message.c_str(), record.stackTrace.c_str(), record.strippedStackTrace.c_str(),
                             record.errorNumber, record.file.c_str(), record.line, kLogManagedExceptionMode,
                             instanceID);
}

void PostprocessManagedStacktrace(const char* stackTrace, std::string& result)
{
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    if (!g_ProjectFolderSet)
    {
        // Set before the call because a failure is logged through LogManagedException, which comes
        // back into this function; setting it afterwards would repeat the failing call without
        // end.
        g_ProjectFolderSet = true;
        if (core.setProjectFolder != nullptr)
        {
            void* arguments[1] = {scripting_string_new("ZARVIKTOBEIMPLEMENTED")};
            ScriptingExceptionPtr thrown = nullptr;
            scripting_method_invoke(core.setProjectFolder, nullptr, arguments, &thrown);
            if (thrown != nullptr)
                LogManagedException(thrown, 0, "");
        }
    }
    // Without the managed helper the result keeps its earlier contents; the unprocessed trace is
    // not copied into it.
    if (core.postprocessStacktrace == nullptr)
        return;
    bool flag = true;
    // A null trace is sent as an empty string. The bool is a value type, so the runtime expects
    // its address in the argument array.
    void* arguments[2] = {scripting_string_new(stackTrace != nullptr ? stackTrace : ""), &flag};
    ScriptingExceptionPtr thrown = nullptr;
    ScriptingObjectPtr processed = scripting_method_invoke(core.postprocessStacktrace, nullptr, arguments, &thrown);
    if (thrown != nullptr)
    {
        // Printed plainly because LogManagedException would post-process another trace here and
        // could fail the same way again.
        ConsolePrint("Failed to postprocess stacktrace\n");
        return;
    }
    result = ToUTF8(reinterpret_cast<ScriptingStringPtr>(processed));
}

void ExtractStackTraceForLogMessage(const char*, std::string& stackTrace, std::string& strippedStackTrace, int,
                                    std::string& file, int& line, int mode, int)
{
    // These checks come before any managed call: the invocation below needs the main thread,
    // attached to the runtime, and a mode that allows traces.
    if (!Thread::IsMainThread() || scripting_thread_current() == nullptr || (mode & kLogModeNoStackTrace) != 0)
        return;
    ScriptingClassPtr klass = FindScriptingClassInAssemblies("KovexEngine.dll", "KovexEngine", "StackTraceUtility");
    ScriptingMethodPtr method =
        klass != nullptr ? scripting_class_get_method_from_name(klass, "ExtractStackTrace", 0) : nullptr;
    // With no engine assembly or no such method, the message is logged with both trace strings as
    // they came in.
    if (method == nullptr)
        return;
    ScriptingExceptionPtr thrown = nullptr;
    ScriptingObjectPtr trace = scripting_method_invoke(method, nullptr, nullptr, &thrown);
    if (thrown != nullptr)
    {
        ConsolePrint("Failed to extract zarvik stacktrace from Log message\n");
        return;
    }
    strippedStackTrace = ToUTF8(reinterpret_cast<ScriptingStringPtr>(trace));
    if (strippedStackTrace.empty())
        return;
    // Appended rather than formatted into a buffer: a deep script stack is
    // longer than any fixed buffer, and its outer frames must not be cut.
    if ((mode & kLogModeNoSourceLocation) == 0)
        strippedStackTrace += "\n[" + file + " line " + std::to_string(line) + "]";
    // The location line is part of the text being post-processed, while strippedStackTrace keeps
    // the unprocessed form.
    PostprocessManagedStacktrace(strippedStackTrace.c_str(), stackTrace);
}

void ScriptingObjectInvokeDefaultConstructor(ScriptingObjectPtr object)
{
    if (object == nullptr)
        return;
    // A throwing constructor does not reach the caller: the exception is logged with instance ID 0
    // and this function returns normally.
    ScriptingExceptionPtr thrown = nullptr;
    scripting_object_init_exception(object, &thrown);
    if (thrown != nullptr)
        LogManagedException(thrown, 0, "");
}

void ResetManagedStacktraceProjectFolder()
{
    g_ProjectFolderSet = false;
}
