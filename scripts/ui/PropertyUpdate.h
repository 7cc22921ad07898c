// PropertyUpdate: the compare-and-store step behind the UI's property
// setters. Each returns true only when it stored a new value; the caller
// then marks what the change dirties.
#pragma once

#include <cmath>
#include <type_traits>

#include "scripts/engine/Component.h"
#include "scripts/engine/Math/Color.h"
#include "scripts/engine/Math/Vector2.h"
#include "scripts/engine/Object.h"

namespace KovexEngine::UI
{
// Exact comparison of the four components: a NaN component always counts
// as a change.
inline bool SetColor(Color& current, Color value)
{
    if (current.r == value.r && current.g == value.g && current.b == value.b && current.a == value.a)
        return false;
    current = value;
    return true;
}

// The value type's own equality: floats are equal when the same value or
// both NaN (+0 equals -0); a Vector2 compares its components that way.
inline bool ValueEquals(float a, float b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}
inline bool ValueEquals(Vector2 a, Vector2 b)
{
    return ValueEquals(a.x, b.x) && ValueEquals(a.y, b.y);
}
template <class T>
requires std::is_integral_v<T> || std::is_enum_v<T>
inline bool ValueEquals(T a, T b)
{
    return a == b;
}

template <class T>
bool SetValue(T& current, T value)
{
    if (ValueEquals(current, value))
        return false;
    current = value;
    return true;
}

// Engine objects compare with the engine-object equality: a destroyed
// object equals null, so replacing it by null is no change.
template <class T>
requires std::is_base_of_v<Object, T>
bool SetReference(T*& current, T* value)
{
    if ((current == nullptr && value == nullptr) ||
        (current != nullptr && Object_op_Equality(nullptr, current, value, nullptr)))
        return false;
    current = value;
    return true;
}

// The first live component of type T on the game object, else a new one.
template <class T>
T* GetOrAddComponent(GameObject* gameObject)
{
    T* found = GameObject_GetComponentT<T>(gameObject);
    if (found != nullptr && Object_op_Implicit(nullptr, found, nullptr))
        return found;
    return GameObject_AddComponentT<T>(gameObject);
}
}
