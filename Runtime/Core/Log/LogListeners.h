// The log listeners' side of the log entry: called by the dispatch with the
// message and its log type.
#pragma once

void CallLogListeners(const char* message, const char* stackTrace, int logType);
