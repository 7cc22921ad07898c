// The native bodies of the script classes over the engine's services that
// the bridge itself can reach: the frame's time, the shared random
// generator, and the debug drawing of Debug and Gizmos, which draws nothing
// in the player. The registration list (InternalCallNames.inc) names each
// body for its managed name; Time, Random, Debug and Gizmos have their
// bodies declared and named from their tables (scripts/engine/Time.bindings,
// Random.bindings, Debug.bindings, Gizmos.bindings), in ManagedNativeEntries.h.
#pragma once

#include <cstdint>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Scripting/ManagedNativeEntries.h"

struct ColorRGBAf;
class Matrix4x4f;
