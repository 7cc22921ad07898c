// The managed classes and the one managed method the text code uses by
// name, looked up once in the engine assembly and kept until the class
// caches are torn down.
#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

struct TextScriptingClasses
{
    ScriptingClassPtr characterInfo = nullptr;
    ScriptingMethodHandle invokeTextureRebuilt;
    ScriptingClassPtr textGenerator = nullptr;
    ScriptingClassPtr uiCharInfo = nullptr;
    ScriptingClassPtr uiLineInfo = nullptr;
    ScriptingClassPtr uiVertex = nullptr;
};

const TextScriptingClasses& GetTextScriptingClasses();
