// Objects of a test scene, made and taken apart without the engine's destroy
// path (no scripts, no deferred destruction): what the engine's test
// programs share for the scenes their tests build by hand.
#pragma once

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Objects/BaseObject.h"

namespace Kovex
{
class Component;
class GameObject;
}

// The factory a test registers its own class with.
template <class T>
Object* ProduceTestObject(MemLabel label, ObjectCreationMode)
{
    return KOVEX_NEW(T, label)(label);
}

// The name of the component's game object, "?" without one (a message's
// other party in a test's log).
const char* GameObjectNameOf(const Kovex::Component* component);

// Deactivates every component but the transform, as leaving the scene does.
void DeactivateComponents(Kovex::GameObject& gameObject);

// Frees the game object and every component on it, each component first let
// go of its game object.
void DestroyGameObject(Kovex::GameObject* gameObject);
