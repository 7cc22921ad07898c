/*
 * Turns failed kit calls and calls from the wrong thread into logged errors plus a false result,
 * on which callers and the header's macros can branch.
 */
#include "Runtime/Audio/AudioKitCheck.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Text/FormatString.h"
#include "Runtime/Core/Threads/Thread.h"

const char* FMODResultText(FMOD_RESULT result)
{
    return FMOD_ErrorString(result);
}

bool CheckFMODCall(FMOD_RESULT result, const char* file, int line, const char* callText)
{
    // Tested first, so a successful call formats no text.
    if (result == FMOD_OK)
        return true;
    ErrorString(FormatString("%s(%d) : Error executing %s (%s)", file, line, callText, FMODResultText(result)));
    return false;
}

bool CheckAudioMainThread(const char* signature)
{
    if (Thread::IsMainThread())
        return true;
    ErrorString(FormatString("Function %s may only be called from main thread!", signature));
    return false;
}
