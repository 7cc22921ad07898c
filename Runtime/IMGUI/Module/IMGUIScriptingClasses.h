// The managed classes and methods the GUI calls by name, looked up once in
// the engine's assembly and looked up again whenever the managed class
// caches are rebuilt. An entry the assembly lacks stays null and is not
// called.
#pragma once

#include "Runtime/Objects/ScriptingTypes.h"

struct IMGUIScriptingClasses
{
    ScriptingMethodPtr makeMasterEventCurrent = nullptr; // Event.Internal_MakeMasterEventCurrent
    ScriptingMethodPtr callWindowDelegate = nullptr;     // GUI.CallWindowDelegate
    ScriptingClassPtr guiSkin = nullptr;
    ScriptingClassPtr guiStyle = nullptr;
    ScriptingMethodPtr getGUITargetAttrValue = nullptr; // GUITargetAttribute.GetGUITargetAttrValue
    ScriptingMethodPtr endGUIFromException = nullptr;   // GUIUtility.EndGUIFromException
    ScriptingMethodPtr beginGUI = nullptr;              // GUIUtility.BeginGUI
    ScriptingMethodPtr endGUI = nullptr;                // GUIUtility.EndGUI
    ScriptingClassPtr sliderState = nullptr;
};

const IMGUIScriptingClasses& GetIMGUIScriptingClasses();
