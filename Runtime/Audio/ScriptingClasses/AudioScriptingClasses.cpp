/*
 * Builds one table of managed methods and a class on first request, and registers callbacks that
 * clear and refill it along with the common scripting classes. Clearing deletes the table, so a
 * reference from the getter is good only until the next clear or refill and should be fetched
 * again instead of stored.
 */
#include "Runtime/Audio/ScriptingClasses/AudioScriptingClasses.h"

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Scripting/ScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace
{
AudioScriptingClasses* s_Classes = nullptr;

void ClearAudioScriptingClasses()
{
    KOVEX_DELETE(s_Classes, MemLabel::ScriptManager);
    s_Classes = nullptr;
}

void FillAudioScriptingClasses()
{
    // Drops the table of an earlier fill, which a refill would otherwise leak.
    ClearAudioScriptingClasses();
    s_Classes = KOVEX_NEW(AudioScriptingClasses, MemLabel::ScriptManager)();
    const char* const kAssembly = "KovexEngine.dll";
    const char* const kNamespace = "KovexEngine";
    AudioScriptingClasses& c = *s_Classes;
    c.invokePCMReaderCallback =
        GetScriptingMethodChecked(kAssembly, kNamespace, "AudioClip", "InvokePCMReaderCallback_Internal");
    c.invokePCMSetPositionCallback =
        GetScriptingMethodChecked(kAssembly, kNamespace, "AudioClip", "InvokePCMSetPositionCallback_Internal");
    c.invokeOnAudioConfigurationChanged =
        GetScriptingMethodChecked(kAssembly, kNamespace, "AudioSettings", "InvokeOnAudioConfigurationChanged");
    c.webCamDevice = GetScriptingClass(kAssembly, kNamespace, "WebCamDevice");
}
} // namespace

AudioScriptingClasses& GetAudioScriptingClasses()
{
    if (s_Classes == nullptr)
    {
        RegisterCommonScriptingClassesCallbacks(&FillAudioScriptingClasses, &ClearAudioScriptingClasses);
        // Fills the table directly, so the dereference below has one on the very first call.
        FillAudioScriptingClasses();
    }
    return *s_Classes;
}
