// Errors in both directions: native code called from scripts raises managed
// exceptions into the calling script (the raisers never return), and
// exceptions thrown by script code the engine called are logged with the
// instance ID of the engine object concerned.
#pragma once

#include <cstdarg>
#include <string>

#include "Runtime/Scripting/ScriptingTypes.h"

constexpr int kScriptingExceptionBufferSize = 5120;
// Mode of a logged managed exception: filed by the log as an exception entry.
constexpr int kLogManagedExceptionMode = 0x20104;

struct ScriptingExceptionRecord
{
    std::string message;
    std::string stackTrace;
    std::string strippedStackTrace;
    int errorNumber = 0;
    std::string file;
    int line = 0;
};

[[noreturn]] void RaiseManagedExceptionV(const char* nameSpace, const char* className, const char* format,
                                         va_list args);
[[noreturn]] void RaiseManagedException(const char* nameSpace, const char* className, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
[[noreturn]] void RaiseKovexException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseNullReferenceException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseArgumentException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseSecurityException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseNullExceptionForObject(ScriptingObjectPtr wrapper);

template <class T>
T* CheckedPointer(T* pointer)
{
    if (pointer == nullptr)
        RaiseNullReferenceException("(null)");
    return pointer;
}

void LogManagedException(ScriptingExceptionPtr exception, int instanceID, const char* extraText = "");
void ExtractManagedExceptionInfo(ScriptingExceptionPtr exception, ScriptingExceptionRecord& record);
void PostprocessManagedStacktrace(const char* stackTrace, std::string& result);
// The log's message hook: gives messages logged while script code runs on
// the main thread the script's stack trace.
void ExtractStackTraceForLogMessage(const char* message, std::string& stackTrace, std::string& strippedStackTrace,
                                    int errorNumber, std::string& file, int& line, int mode, int instanceID);
void ScriptingObjectInvokeDefaultConstructor(ScriptingObjectPtr object);
// Tests: the project-folder call runs again on the next post-processing.
void ResetManagedStacktraceProjectFolder();
