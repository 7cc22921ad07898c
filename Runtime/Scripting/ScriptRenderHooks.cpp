#include "Runtime/Scripting/ScriptRenderHooks.h"

ScriptRenderHooks& GetScriptRenderHooks()
{
    static ScriptRenderHooks hooks;
    return hooks;
}
