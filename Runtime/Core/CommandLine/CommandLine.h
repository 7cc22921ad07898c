// The process arguments as main received them, and the questions the engine
// asks about them. The argument vector is kept, not copied: it lives as long
// as the process.
#pragma once

#include <string>
#include <vector>

// Stores the arguments and evaluates the options the core itself needs:
// "batchmode", "automated", "runNativeTests" and "stackTraceLogType".
void ParseCommandLine(int argc, const char* const* argv);

// True when some argument is "-" followed by the name (ASCII letters compared
// without case).
bool HasCommandLineArgument(const char* name);

// The arguments after the first "-name", up to the next argument that starts
// with '-'; empty when the option is absent.
std::vector<std::string> GetCommandLineArgumentValues(const char* name);

// The first of those values, or an empty string.
std::string GetFirstCommandLineArgumentValue(const char* name);

bool IsBatchMode();
bool IsAutomated();
bool IsRunningNativeTests();

// True unless batch mode or automated is set.
bool IsInteractiveSession();
