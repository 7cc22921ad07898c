/*
 * Caches the managed classes and methods the GUI needs in one heap record, built on first request.
 * The same request registers Fill and Clear with the scripting class callbacks, so the record is
 * refilled or dropped along with the other managed caches.
 */
#include "Runtime/IMGUI/Module/IMGUIScriptingClasses.h"

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Scripting/ScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace
{
IMGUIScriptingClasses* g_Classes = nullptr;
const char* const kAssembly = "KovexEngine.dll";
const char* const kNamespace = "KovexEngine";

// Reuses an existing record and overwrites it in place, so a repeated fill neither leaks nor moves
// it.
void Fill()
{
    if (g_Classes == nullptr)
        g_Classes = KOVEX_NEW_ALIGNED(IMGUIScriptingClasses, MemLabel::ScriptManager, 16)();
    IMGUIScriptingClasses& c = *g_Classes;
    c.makeMasterEventCurrent =
        GetScriptingMethodChecked(kAssembly, kNamespace, "Event", "Internal_MakeMasterEventCurrent");
    c.callWindowDelegate = GetScriptingMethodChecked(kAssembly, kNamespace, "GUI", "CallWindowDelegate");
    c.guiSkin = GetScriptingClassChecked(kAssembly, kNamespace, "GUISkin");
    c.guiStyle = GetScriptingClassChecked(kAssembly, kNamespace, "GUIStyle");
    c.getGUITargetAttrValue =
        GetScriptingMethodChecked(kAssembly, kNamespace, "GUITargetAttribute", "GetGUITargetAttrValue");
    c.endGUIFromException = GetScriptingMethodChecked(kAssembly, kNamespace, "GUIUtility", "EndGUIFromException");
    c.beginGUI = GetScriptingMethodChecked(kAssembly, kNamespace, "GUIUtility", "BeginGUI");
    c.endGUI = GetScriptingMethodChecked(kAssembly, kNamespace, "GUIUtility", "EndGUI");
    c.sliderState = GetScriptingClassChecked(kAssembly, kNamespace, "SliderState");
}

// Ends the life of every reference handed out earlier, so callers should fetch the record again
// for each use rather than keep it.
void Clear()
{
    KOVEX_DELETE(g_Classes, MemLabel::ScriptManager);
    g_Classes = nullptr;
}
} // namespace

const IMGUIScriptingClasses& GetIMGUIScriptingClasses()
{
    if (g_Classes == nullptr)
    {
        // The static initialiser registers the callbacks once per process, even when Clear has
        // emptied the pointer and this branch runs again.
        static const bool registered = (RegisterCommonScriptingClassesCallbacks(&Fill, &Clear), true);
        (void)registered;
        Fill();
    }
    return *g_Classes;
}
