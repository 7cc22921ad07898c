// Keyframe's members and the registration of the three classes; the curve's
// and the gradient's members forward to internal calls, made from their
// tables.
#include "scripts/engine/Math/Curves.h"

#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/ICall.h"

namespace KovexEngine
{
#include "scripts/engine/Math/AnimationCurve.bindings.inc"
#include "scripts/engine/Math/Gradient.bindings.inc"
#include "scripts/engine/Math/Keyframe.bindings.inc"

// Both slopes start at 0, a flat key, until the slope setters or the longer constructor give other
// values.
void Keyframe_ctor(Keyframe* self, float time, float value, const ZarvikMethod*)
{
    *self = {time, value, 0.0f, 0.0f};
}

// The values fill the fields by position, so this relies on the declared order time, value,
// inSlope, outSlope: all four are floats, and a reordered struct would still compile with the
// values swapped.
void Keyframe_ctorSlopes(Keyframe* self, float time, float value, float inSlope, float outSlope, const ZarvikMethod*)
{
    *self = {time, value, inSlope, outSlope};
}

float Keyframe_get_time(Keyframe* self, const ZarvikMethod*)
{
    return self->m_Time;
}

// Writes the one field with no range check and no sorting, so a key can end up out of time order
// with its neighbours.
void Keyframe_set_time(Keyframe* self, float value, const ZarvikMethod*)
{
    self->m_Time = value;
}

float Keyframe_get_value(Keyframe* self, const ZarvikMethod*)
{
    return self->m_Value;
}

void Keyframe_set_value(Keyframe* self, float value, const ZarvikMethod*)
{
    self->m_Value = value;
}

float Keyframe_get_inSlope(Keyframe* self, const ZarvikMethod*)
{
    return self->m_InSlope;
}

void Keyframe_set_inSlope(Keyframe* self, float value, const ZarvikMethod*)
{
    self->m_InSlope = value;
}

float Keyframe_get_outSlope(Keyframe* self, const ZarvikMethod*)
{
    return self->m_OutSlope;
}

void Keyframe_set_outSlope(Keyframe* self, float value, const ZarvikMethod*)
{
    self->m_OutSlope = value;
}

// Constant 0 for every key: no field stands behind it and the instance is not read.
int32_t Keyframe_get_reservedMode(Keyframe*, const ZarvikMethod*)
{
    return 0;
}

void RegisterCurves(ZarvikImage* image)
{
    RegisterKeyframe(image);
    // Gradient and AnimationCurve take two steps. The method step is given no image, so keep it
    // after the declaration that is.
    DeclareGradientClass(image);
    RegisterGradientMethods();
    DeclareAnimationCurveClass(image);
    RegisterAnimationCurveMethods();
}
}
