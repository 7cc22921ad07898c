// A booted level's objects as the UI scene tests look them up: a game
// object by name (an inactive one too, which the engine's own lookups
// skip), the managed behaviour of a class on it, and the engine behaviour
// that carries a managed one.
#pragma once

#include <string>

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "platform/zarvik/ManagedCode.h"

namespace KovexEngine::UI::Testing
{
inline Kovex::GameObject* Named(const char* name)
{
    dynamic_array<::Object*> found(MemLabel::DynamicArray);
    ::Object::FindObjectsOfType(kClassGameObject, found);
    for (::Object* object : found)
        if (std::string(static_cast<Kovex::GameObject*>(object)->GetName()) == name)
            return static_cast<Kovex::GameObject*>(object);
    return nullptr;
}

// The managed instance of the behaviour of that class on the object.
inline ZarvikObject* BehaviourOn(const char* objectName, ZarvikClass* klass)
{
    Kovex::GameObject* object = Named(objectName);
    if (object == nullptr)
        return nullptr;
    for (int i = 0; i < object->GetComponentCount(); ++i)
        if (auto* behaviour = dynamic_cast<::MonoBehaviour*>(&object->GetComponentAtIndex(i)))
            if (ZarvikObject* instance = behaviour->GetInstance(); instance != nullptr && ZarvikIsInst(instance, klass))
                return instance;
    return nullptr;
}

// The stored behaviour of the managed class T on the object.
template <class T>
T* Stored(const char* name)
{
    return reinterpret_cast<T*>(BehaviourOn(name, T::zarvik_class));
}

// The engine behaviour on the object whose managed instance is the one
// given, to enable and disable it as the engine does.
inline ::MonoBehaviour* EngineBehaviourOf(const char* objectName, const void* instance)
{
    Kovex::GameObject* object = Named(objectName);
    if (object == nullptr)
        return nullptr;
    for (int i = 0; i < object->GetComponentCount(); ++i)
        if (auto* behaviour = dynamic_cast<::MonoBehaviour*>(&object->GetComponentAtIndex(i)))
            if (behaviour->GetInstance() == instance)
                return behaviour;
    return nullptr;
}
}
