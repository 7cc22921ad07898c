/*
 * Starts a clip with its humanoid curve indices at -1, meaning none, and tests the motion curves.
 */
#include "Runtime/Animation/ClipMuscleConstant.h"

namespace kinetra
{
ClipMuscleConstant::ClipMuscleConstant()
{
    for (int32_t& index : m_IndexArray)
        index = -1;
}

bool ClipHasMotionCurves(const ClipMuscleConstant& clip)
{
    for (int i = 0; i < 7; ++i)
        if (clip.m_IndexArray[i] != -1)
            return true;
    return false;
}
}
