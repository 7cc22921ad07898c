#include "Runtime/Animation/AnimationValues.h"

#include <algorithm>

namespace kinetra
{
int IndexOfValueId(const ValueDescription* description, uint32_t id)
{
    if (description == nullptr)
        return -1;
    for (size_t i = 0; i < description->entries.size(); ++i)
        if (description->entries[i].m_ID == id)
            return int(i);
    return -1;
}

void AllocateValues(const ValueDescription& description, BoundValueArray& values)
{
    size_t counts[11] = {};
    for (const ValueConstant& entry : description.entries)
        if (entry.m_Type < 11)
            counts[entry.m_Type] = std::max<size_t>(counts[entry.m_Type], size_t(entry.m_Index) + 1);
    values.floats.resize_initialized(counts[kFloatValue], 0.0f);
    values.ints.resize_initialized(counts[kIntValue], 0);
    values.positions.resize_initialized(counts[kPositionValue], Vector3f(0, 0, 0));
    values.rotations.resize_initialized(counts[kQuaternionValue], Quaternionf(0, 0, 0, 1));
    values.scales.resize_initialized(counts[kScaleValue], Vector3f(1, 1, 1));
}

int IndexOfSkeletonNode(const Skeleton* skeleton, uint32_t id)
{
    if (skeleton == nullptr)
        return -1;
    for (size_t i = 0; i < skeleton->nodeIDs.size(); ++i)
        if (skeleton->nodeIDs[i] == id)
            return int(i);
    return -1;
}
}
