// The transfer template of Transform, shared with RectTransform, which
// appends its own fields after these.
#pragma once

#include <type_traits>

#include "Runtime/Objects/ObjectSerialize.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace TransformTransferDetail
{
// True only when both flags are set; the result is passed to InstanceIDToObject for the children
// and the father alike.
template <class TransferFunction>
inline bool ResolvesThreaded(const TransferFunction& transfer)
{
    return (transfer.GetFlags() & kTransferPPtrsAsFileIDs) != 0 &&
           (transfer.GetFlags() & kTransferProduceUnreadReferences) != 0;
}

}

template <class TransferFunction>
void Transform::Transfer(TransferFunction& transfer)
{
    Kovex::Component::Transfer(transfer);
    transfer.Transfer(m_LocalRotation, "m_LocalRotation", 0x800);
    transfer.Transfer(m_LocalPosition, "m_LocalPosition", 0x800);
    transfer.Transfer(m_LocalScale, "m_LocalScale", 0x800);
    // The scale may just have been replaced, so the kind derived from it is computed again.
    if constexpr (TransferFunction::kIsReading)
        RecalculateScaleKind();
    // An object copy ends here with only the local values transferred, leaving m_Children and
    // m_Father as they were.
    if (transfer.GetFlags() & kTransferForObjectCopy)
        return;

    // A remap can change the references in the temporaries below, so like a read it must have them
    // copied back into the raw pointers.
    constexpr bool kRebuilds = TransferFunction::kIsReading || std::is_same_v<TransferFunction, PPtrRemapTransfer>;
    CloseRemovedChildren();
    dynamic_array<PPtr<Transform>> children(MemLabel::TempAlloc);
    for (size_t i = 0; i < m_Children.size(); ++i)
        children.push_back(PPtr<Transform>(m_Children[i]));
    transfer.Transfer(children, "m_Children", 0x10041);
    bool rebuildChildren = kRebuilds;
    // Asked straight after the transfer, because the answer concerns the last field only. If the
    // field was not read, the existing children stay.
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
        rebuildChildren = transfer.DidReadLastField();
    if (rebuildChildren)
    {
        const bool threaded = TransformTransferDetail::ResolvesThreaded(transfer);
        // The list keeps one slot per reference, and a slot stays null when its object is not a
        // Transform. CheckConsistency later removes such slots, along with duplicates.
        m_Children.resize_initialized(children.size(), nullptr);
        for (size_t i = 0; i < children.size(); ++i)
            m_Children[i] = dynamic_cast<Transform*>(InstanceIDToObject(children[i].GetInstanceID(), threaded));
    }

    PPtr<Transform> father(m_Father);
    transfer.Transfer(father, "m_Father", 0x10001);
    bool rebuildFather = kRebuilds;
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
        rebuildFather = transfer.DidReadLastField();
    // The father is resolved in the same way, so a reference to some other kind of object leaves
    // m_Father null.
    if (rebuildFather)
        m_Father = dynamic_cast<Transform*>(
            InstanceIDToObject(father.GetInstanceID(), TransformTransferDetail::ResolvesThreaded(transfer)));
}
