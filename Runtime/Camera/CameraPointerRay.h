// What the camera's pointer ray tests share in 3D and 2D: the layers they
// test and the ray's checked, normalised direction.
#pragma once

#include <cstdint>

#include "Runtime/Core/Math/Vector3.h"

class Camera;

// Layer 2 ("Ignore Raycast") never takes pointer events.
constexpr uint32_t kPointerIgnoreRaycastLayerBit = 1u << 2;
// Distances below this cast nothing.
constexpr float kSmallestPointerDistance = 1.1920929e-7f;
// Directions this short or shorter give no ray.
constexpr float kSmallestPointerDirection = 1e-5f;

// The layers the camera both draws and sends events to, without layer 2.
uint32_t CameraPointerLayerMask(const Camera& camera);

// Whether the distance is long enough to cast (false too for NaN).
bool IsPointerDistanceCastable(float distance);

// The direction scaled to unit length; false when it is too short to give a
// direction (or not finite).
bool NormalisePointerDirection(const Vector3f& direction, Vector3f& unit);
