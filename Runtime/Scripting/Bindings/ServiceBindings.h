// The native bodies of the script classes over the engine's services that
// the bridge itself can reach: the frame's time, the shared random
// generator, and the debug drawing of Debug and Gizmos, which draws nothing
// in the player. The registration list (InternalCallNames.inc) names each
// body for its managed name; Time, Random and Debug have their bodies
// declared and named from their tables (scripts/engine/Time.bindings,
// Random.bindings, Debug.bindings), in ManagedNativeEntries.h.
#pragma once

#include <cstdint>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Scripting/ManagedNativeEntries.h"

struct ColorRGBAf;
class Matrix4x4f;

// KovexEngine.Debug and KovexEngine.Gizmos: nothing is drawn.
void Gizmos_CUSTOM_INTERNAL_CALL_DrawLine(const Vector3f* from, const Vector3f* to);
void Gizmos_CUSTOM_INTERNAL_CALL_DrawWireCube(const Vector3f* center, const Vector3f* size);
void Gizmos_CUSTOM_INTERNAL_CALL_DrawCube(const Vector3f* center, const Vector3f* size);
void Gizmos_Set_Custom_PropColor(const ColorRGBAf* color);
void Gizmos_Set_Custom_PropMatrix(const Matrix4x4f* matrix);
