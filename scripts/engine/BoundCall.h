// Wrappers bound at build time: a table's line marked "bound" has its
// wrapper defined inline in the class's generated header, calling a native
// body of the scripting bridge directly instead of through the internal
// call's cell, so that a script's call reaches the engine's body with no
// load, test or indirect jump, and vectors travel in registers.
//
//     inline Vector3 Transform_get_position(Transform* self, const ZarvikMethod*)
//     {
//         static_assert(kPassedAlike<Vector3, ::Vector3f>);
//         return BoundCall<Vector3 (*)(Transform*)>(&::Transform_Bound_get_position)(self);
//     }
#pragma once

#include <type_traits>

#include "platform/zarvik/ManagedCode.h"

namespace KovexEngine
{
// The native body called with the wrapper's own types in place of the
// engine's, as the function a cell holds is: an object is a pointer on both
// sides, and a value type has the engine's layout (checked where the value
// types are declared, and by kPassedAlike). The compiler folds the
// conversion into a direct call.
template <class Fn, class Body>
Fn BoundCall(Body* body)
{
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(body));
}

// A value type that a bound call passes by value for the engine's: one
// size and alignment, and both copied as plain bytes, so that both travel
// in the same registers (a type with a copy constructor of its own would be
// passed in memory).
template <class Managed, class Native>
inline constexpr bool kPassedAlike =
    sizeof(Managed) == sizeof(Native) &&
    alignof(Managed) == alignof(Native) && std::is_trivially_copyable_v<Managed>&& std::is_trivially_copyable_v<Native>;
}
