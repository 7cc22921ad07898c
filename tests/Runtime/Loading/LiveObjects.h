// The names of the scene's game objects alive now, for the scene-load and
// start-up tests.
#pragma once

#include <set>
#include <string>

#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/ClassIDs.h"

inline std::set<std::string> LiveGameObjectNames()
{
    dynamic_array<Object*> objects(MemLabel::TempAlloc);
    Object::FindObjectsOfType(kClassGameObject, objects);
    std::set<std::string> names;
    // Not the engine's own hidden objects (hide flags 61), made at start-up.
    for (Object* object : objects)
        if (object->GetHideFlags() != 61)
            names.insert(object->GetName());
    return names;
}
