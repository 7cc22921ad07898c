// The error check of audio kit calls: a failing call is logged with the
// calling file and line, the call's text and the kit's result text, and the
// caller carries on with what it has.
#pragma once

#include "platform/audiokit/AudioKit.h"

// "Unknown error." for codes outside the kit's table.
const char* FMODResultText(FMOD_RESULT result);
// Logs "%s(%d) : Error executing %s (%s)" as an error; false for a failure.
bool CheckFMODCall(FMOD_RESULT result, const char* file, int line, const char* callText);

#define FMOD_CHECKED(call) CheckFMODCall((call), __FILE__, __LINE__, #call)
// For calls whose text is given by hand (the result was taken earlier).
#define FMOD_CHECKED_TEXT(result, text) CheckFMODCall((result), __FILE__, __LINE__, text)

// Main-thread-only operations report a call from another thread as
// "Function %s may only be called from main thread!" and refuse it.
bool CheckAudioMainThread(const char* signature);
#define AUDIO_MAIN_THREAD_ONLY(signature, ...)                                                                         \
    do                                                                                                                 \
    {                                                                                                                  \
        if (!CheckAudioMainThread(signature))                                                                          \
            return __VA_ARGS__;                                                                                        \
    } while (0)
