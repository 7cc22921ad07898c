// A realtime light sent to the GI kit as its light record (spot, point or
// directional) through the update manager's command ring.
#pragma once

#include "Runtime/Core/Hash/Hash128.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector4.h"

class Light;
class HLRTManager;

// False without a manager, for a bounce intensity of 0 or a type the kit
// has no kind for.
bool SendLightToGI(const Hash128& hash, const Light& light, HLRTManager* manager);
// (0, 0, 0, 0) for a point light, else (0, 0, 1) rotated by the light's
// world rotation.
Vector4f GetGILightDirection(const Light& light);
// Linear r, g, b of intensity x colour x bounce intensity; alpha not
// converted.
ColorRGBAf GetGILightColour(const Light& light);
// -1 for a type the kit has no kind for.
int GetGILightKind(int lightType);
