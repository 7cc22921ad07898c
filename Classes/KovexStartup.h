// The process entry's steps before UIKit starts: the uncaught-exception
// hook, the system version flags, where the engine's console lines go, and
// the optional features this system switches off.
#pragma once

#include <cstdarg>

// Each true when the device's system version is not numerically before
// 7.0, 8.0, 8.1 and 9.0; written once by KovexStartupTrampoline.
extern bool iosVersionAtLeast70;
extern bool iosVersionAtLeast80;
extern bool iosVersionAtLeast81;
extern bool iosVersionAtLeast90;
// The motion sensors start the gyroscope only while this is set.
extern bool gyroscopeEnabled;

// The version flags for a system version ("10.0", "8.0.2").
void KovexSetVersionFlags(const char* systemVersion);
// Compares dotted numbers numerically: negative, 0 or positive.
int KovexCompareVersions(const char* a, const char* b);

// The hook, the version flags from the device, then the console hook when
// standard output cannot be positioned (not a file).
void KovexStartupTrampoline();
// An exception nobody catches is logged with its type and text, then the
// handler that was in place before runs.
void InstallUncaughtExceptionHandler();
// Console hook: the line to the system log; 1, so it goes to standard
// output as well.
int KovexLogToNSLog(int level, const char* format, va_list args);
void KovexRegisterScriptModules();
void KovexRegisterFeatures();
