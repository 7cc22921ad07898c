// The native side of the script calls that create or destroy engine
// objects: a new GameObject, Destroy with a delay, and shader property
// names to IDs. The bindings convert managed arguments (strings already to
// UTF-8, null kept as null) and results; AddComponent with a managed type
// is among the scripting layer's object-model bindings.
#pragma once

#include "Runtime/Objects/GameObject.h"

// A GameObject with only its Transform; "New Game Object" when name is null.
Kovex::GameObject* CreateGameObjectWithTransform(const char* name);

// Destroys the object (checked, not forced) once the delay has passed.
void ScheduleDelayedDestroy(Object* object, float delay);

// -1 for a null name.
int PropertyNameToID(const char* name);
