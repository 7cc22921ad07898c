/*
 * Checks a pointer ray's layers, distance and direction before casting, using plain functions that
 * keep no state.
 */
#include "Runtime/Camera/CameraPointerRay.h"

#include <limits>

#include "Runtime/Camera/Camera.h"

uint32_t CameraPointerLayerMask(const Camera& camera)
{
    return camera.GetCullingMask() & camera.GetEventMask() & ~kPointerIgnoreRaycastLayerBit;
}

bool IsPointerDistanceCastable(float distance)
{
    return distance >= kSmallestPointerDistance;
}

bool NormalisePointerDirection(const Vector3f& direction, Vector3f& unit)
{
    const float length = Magnitude(direction);
    // Both tests are negated so that a NaN length fails too; unit is then left untouched.
    if (!(length > kSmallestPointerDirection) || !(length < std::numeric_limits<float>::infinity()))
        return false;
    unit = direction / length;
    return true;
}
