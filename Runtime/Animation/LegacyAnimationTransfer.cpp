// The Animation component's stored form (class version 3). Version 2 kept
// the culling choice as a bool after the wrap mode; culling types 2 and 3
// of older data mean "when visible".
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/LegacyAnimation.h"
#include "Runtime/Objects/ObjectSerialize.h"

namespace
{
constexpr int kMetaAnimationField = 0x800;
}

template <class TransferFunction>
void Animation::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Animation, "m_Animation", kMetaAnimationField);
    transfer.Transfer(m_Animations, "m_Animations", kMetaAnimationField);
    TRANSFER(m_WrapMode);
    if (transfer.IsOldVersion(2))
    {
        bool animateOnlyIfVisible = false;
        transfer.Transfer(animateOnlyIfVisible, "m_AnimateOnlyIfVisible");
        m_CullingType = animateOnlyIfVisible ? kCullAnimateWhenVisible : kCullAnimateAlways;
    }
    transfer.Transfer(m_PlayAutomatically, "m_PlayAutomatically", kMetaAnimationField);
    TRANSFER(m_AnimatePhysics);
    transfer.Align();
    TRANSFER(m_CullingType);
    if constexpr (TransferFunction::kIsReading)
        if (m_CullingType == 2 || m_CullingType == 3)
            m_CullingType = kCullAnimateWhenVisible;
}

IMPLEMENT_OBJECT_SERIALIZE(Animation)
