// What the scene's components read off the engine's script API again and
// again: a managed string's text, and whether an engine object is still
// there (a reference whose native object is gone counts as none).
#pragma once

#include <string>

#include "platform/zarvik/Zarvik.h"
#include "scripts/engine/Object.h"

namespace AppScripts
{
inline std::string Utf8(ZarvikString* text)
{
    if (text == nullptr)
        return {};
    char* utf8 = zarvik_string_to_utf8(text);
    std::string copy = utf8 != nullptr ? utf8 : "";
    zarvik_free_utf8(utf8);
    return copy;
}

inline bool IsAlive(KovexEngine::Object* object)
{
    return object != nullptr && KovexEngine::Object_op_Implicit(nullptr, object, nullptr);
}
}
