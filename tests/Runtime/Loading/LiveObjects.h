// The names of the game objects alive now, for the scene-load and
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
    for (Object* object : objects)
        names.insert(object->GetName());
    return names;
}
