/*
 * Turns a layer's skeleton mask into yes-or-no answers about what the layer may drive. Both public
 * functions first reduce a missing or empty mask to null through MaskOf and treat null as no
 * restriction. Otherwise Lists decides, path by path, whether the mask lets a transform through.
 */
#include "Runtime/Animation/AnimatorLayerMasks.h"

#include "Runtime/Kinetra/Avatar/AvatarConstant.h"
#include "Runtime/Kinetra/Controller/ControllerConstant.h"
#include "Runtime/Kinetra/Skeleton/Skeleton.h"

namespace
{
const kinetra::SkeletonMask* MaskOf(const kinetra::LayerConstant& layer)
{
    const kinetra::SkeletonMask* mask = layer.m_SkeletonMask.Get();
    return mask != nullptr && mask->m_Data.count != 0 ? mask : nullptr;
}

bool Lists(const kinetra::SkeletonMask& mask, uint32_t path)
{
    // If a path is listed twice, one entry with a positive weight is enough; a zero-weight entry
    // counts as not listed.
    for (const kinetra::SkeletonMaskElement& element : mask.m_Data)
        if (element.m_PathHash == path && element.m_Weight > 0)
            return true;
    return false;
}
} // namespace

bool LayerTakesRootMotion(const kinetra::LayerConstant& layer, const kinetra::AvatarConstant* avatar)
{
    const kinetra::SkeletonMask* mask = MaskOf(layer);
    if (mask == nullptr)
        return true;
    // The identifier stays 0 when the avatar or skeleton is absent or the index falls outside the
    // skeleton, so the mask must then list path 0.
    uint32_t node = 0;
    if (avatar != nullptr && avatar->m_RootMotionNodeIndex >= 0)
        if (const kinetra::Skeleton* skeleton = avatar->m_AvatarSkeleton.Get())
            if (uint32_t(avatar->m_RootMotionNodeIndex) < skeleton->m_NodeCount)
                node = skeleton->m_NodeIDs.Get()[avatar->m_RootMotionNodeIndex];
    return Lists(*mask, node);
}

bool FillLayerValueMask(const kinetra::LayerConstant& layer, const kinetra::ValueArrayConstant& values,
                        kinetra::ValueArrayMask& mask)
{
    // Everything starts set because the loop rewrites transform values only; values of other types
    // keep their 1.
    kinetra::FillValueArrayMask(mask, true);
    const kinetra::SkeletonMask* skeleton = MaskOf(layer);
    if (skeleton == nullptr)
        return false;
    for (const kinetra::ValueConstant& value : values.m_ValueArray)
    {
        uint8_t* flags = nullptr;
        uint32_t count = 0;
        if (value.m_Type == kinetra::kPositionValue)
        {
            flags = mask.m_PositionValues.Get();
            count = mask.m_PositionCount;
        }
        else if (value.m_Type == kinetra::kQuaternionValue)
        {
            flags = mask.m_QuaternionValues.Get();
            count = mask.m_QuaternionCount;
        }
        else if (value.m_Type == kinetra::kScaleValue)
        {
            flags = mask.m_ScaleValues.Get();
            count = mask.m_ScaleCount;
        }
        // Null flags mean the value is of another type, and an index past the mask's count is
        // skipped rather than written out of bounds.
        if (flags != nullptr && value.m_Index < count)
            flags[value.m_Index] = Lists(*skeleton, value.m_ID) ? 1 : 0;
    }
    return true;
}
