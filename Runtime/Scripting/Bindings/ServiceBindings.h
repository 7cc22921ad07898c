// The native bodies of the script classes over the engine's services that
// the bridge itself can reach: the frame's time, the shared random
// generator, and the debug drawing of Debug and Gizmos, which draws nothing
// in the player. The registration list (InternalCallNames.inc) names each
// body for its managed name.
#pragma once

#include <cstdint>

#include "Runtime/Core/Math/Vector3.h"

struct ColorRGBAf;
class Matrix4x4f;

// KovexEngine.Time
float Time_Get_Custom_PropTime();
float Time_Get_Custom_PropDeltaTime();
float Time_Get_Custom_PropUnscaledTime();
float Time_Get_Custom_PropUnscaledDeltaTime();
float Time_Get_Custom_PropTimeScale();
int32_t Time_Get_Custom_PropFrameCount();
float Time_Get_Custom_PropRealtimeSinceStartup();

// KovexEngine.Random: f * min + (1 - f) * max with f from 23 bits in [0, 1];
// integers from min up to max (exclusive), or down from min when max is
// below it.
float Random_CUSTOM_Range(float min, float max);
int32_t Random_CUSTOM_RandomRangeInt(int32_t min, int32_t max);

// KovexEngine.Debug and KovexEngine.Gizmos: nothing is drawn.
void Debug_CUSTOM_INTERNAL_CALL_DrawLine(const Vector3f* start, const Vector3f* end, const ColorRGBAf* color,
                                         float duration, bool depthTest);
void Gizmos_CUSTOM_INTERNAL_CALL_DrawLine(const Vector3f* from, const Vector3f* to);
void Gizmos_CUSTOM_INTERNAL_CALL_DrawWireCube(const Vector3f* center, const Vector3f* size);
void Gizmos_CUSTOM_INTERNAL_CALL_DrawCube(const Vector3f* center, const Vector3f* size);
void Gizmos_Set_Custom_PropColor(const ColorRGBAf* color);
void Gizmos_Set_Custom_PropMatrix(const Matrix4x4f* matrix);
