// The clip's fields in every transfer kind: the type tree, the safe read
// with its conversions of older data, the stream reads of either byte
// order, the stream write and the reference walk. Included by the clip's
// serialization unit and by writers of test data in other byte orders.
#pragma once

#include <type_traits>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Meshes/CompressedQuaternionCurve.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Text/FormatString.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

// Meta flag of the two compression flags.
constexpr uint32_t kMetaClipFlagHidden = 0x10;

// Picks out the six kinds that Transfer sends through the base class; a kind not listed here gets
// only the clip's name in its place.
template <class TransferFunction>
constexpr bool kIsObjectTransferKind =
    std::is_same_v<TransferFunction, StreamWriteTransfer> || std::is_same_v<TransferFunction, StreamReadTransfer> ||
    std::is_same_v<TransferFunction, StreamReadSwappedTransfer> || std::is_same_v<TransferFunction, TypeTreeTransfer> ||
    std::is_same_v<TransferFunction, SafeReadTransfer> || std::is_same_v<TransferFunction, PPtrRemapTransfer>;

// The bytes a read may still draw from: what bounds the sizes it trusts.
template <class TransferFunction>
size_t ReadableBytes(TransferFunction& transfer)
{
    // The comparison comes first because the result is unsigned: a start past the end, say 120
    // against 100, must give 0 and not a huge size that would let every claim through.
    CachedReader& reader = transfer.GetCachedReader();
    return reader.GetRangeEnd() > reader.GetRangeStart() ? reader.GetRangeEnd() - reader.GetRangeStart() : 0;
}

// A compiled clip needs at most its stored bytes plus its fixed records
// and their alignment.
constexpr size_t kMuscleClipFixedSlack = 16384;

template <class TransferFunction>
void AnimationClip::TransferRotationCurves(TransferFunction& transfer)
{
    const bool skipCompressed = (transfer.GetFlags() & kTransferSkipCompressedCurves) != 0;
    // Unless the skip flag applies, both branches pass the same two fields in the same order, so
    // the layout doesn't depend on m_Compressed. The form not in use is written as an empty array,
    // and whatever a read finds there is dropped.
    if (!m_Compressed)
    {
        transfer.Transfer(m_RotationCurves, "m_RotationCurves", kMetaInternalNode);
        dynamic_array<CompressedAnimationCurve> unused(MemLabel::TempAlloc);
        transfer.Transfer(unused, "m_CompressedRotationCurves", kMetaInternalNode);
        return;
    }
    QuaternionCurves unused(MemLabel::TempAlloc);
    transfer.Transfer(unused, "m_RotationCurves", kMetaInternalNode);
    // The second field is left out altogether here, not written empty, so a stream read needs the
    // same flag as the write that made its data.
    if (skipCompressed)
        return;
    dynamic_array<CompressedAnimationCurve> compressed(MemLabel::TempAlloc);
    if constexpr (TransferFunction::kIsWriting)
        compressed = CompressRotationCurves();
    transfer.Transfer(compressed, "m_CompressedRotationCurves", kMetaInternalNode);
    if constexpr (TransferFunction::kIsReading)
    {
        // Data without the field leaves the array empty; returning here keeps m_RotationCurves as
        // it is instead of rebuilding it from nothing.
        if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
            if (!transfer.DidReadLastField())
                return;
        DecompressRotationCurves(compressed);
    }
}

template <class TransferFunction>
void AnimationClip::TransferMuscleClip(TransferFunction& transfer)
{
    TRANSFER(m_MuscleClipSize);
    if constexpr (std::is_same_v<TransferFunction, TypeTreeTransfer>)
    {
        // The layout alone: no clip memory is touched.
        BlobAllocatorScope none(nullptr);
        kinetra::ClipMuscleConstant layout;
        transfer.Transfer(layout, "m_MuscleClip");
        return;
    }
    else
    {
        if (m_MuscleClip == nullptr)
        {
            size_t reserve = m_MuscleClipSize;
            if constexpr (TransferFunction::kIsReading)
            {
                // The size comes from the data itself, so it is checked before memory is reserved
                // for it. With 1000 bytes left, a claim of 17384 passes and 17385 is reported; the
                // read then still goes on, only with a reservation of 0.
                if (reserve > ReadableBytes(transfer) + kMuscleClipFixedSlack)
                {
                    KOVEX_REPORT(FormatString("The compiled clip of '%s' claims %u bytes, more than its data holds",
                                              GetName(), m_MuscleClipSize),
                                 kLogWarning, GetInstanceID());
                    reserve = 0;
                }
            }
            m_ClipAllocator.Reserve(reserve);
            GetOrCreateMuscleClip();
        }
        BlobAllocatorScope scope(&m_ClipAllocator);
        if (m_MuscleClip != nullptr)
        {
            transfer.Transfer(*m_MuscleClip, "m_MuscleClip");
        }
        else
        {
            // With no compiled clip to fill, a scratch one stands in so that the field is still
            // passed over and m_ClipBindingConstant is met at the right position. The inner scope
            // hides the clip's allocator for this block.
            BlobAllocatorScope none(nullptr);
            kinetra::ClipMuscleConstant scratch;
            transfer.Transfer(scratch, "m_MuscleClip");
        }
    }
}

template <class TransferFunction>
void AnimationClip::Transfer(TransferFunction& transfer)
{
    if constexpr (kIsObjectTransferKind<TransferFunction>)
    {
        Motion::Transfer(transfer);
    }
    else
    {
        TempString name(GetName());
        transfer.Transfer(name, KOVEX_COMMON_STRING("m_Name"), kMetaInternalNode);
    }
    transfer.SetVersion(6);

    if constexpr (std::is_same_v<TransferFunction, PPtrRemapTransfer>)
    {
        // Only these hold references.
        transfer.Transfer(m_FloatCurves, "m_FloatCurves", kMetaInternalNode);
        transfer.Transfer(m_PPtrCurves, "m_PPtrCurves", kMetaInternalNode);
        TRANSFER(m_ClipBindingConstant);
        transfer.Transfer(m_Events, "m_Events", kMetaInternalNode);
        // The walk ends here, so a new field that holds references has to be added to this short
        // list as well as to the full one below.
        return;
    }
    else
    {
        TRANSFER(m_Legacy);
        // Has to come before the rotation curves, since TransferRotationCurves branches on the
        // value just read.
        transfer.Transfer(m_Compressed, "m_Compressed", kMetaClipFlagHidden);
        transfer.Transfer(m_UseHighQualityCurve, "m_UseHighQualityCurve", kMetaClipFlagHidden);
        transfer.Align();

        TransferRotationCurves(transfer);
        transfer.Transfer(m_EulerCurves, "m_EulerCurves", kMetaInternalNode);
        transfer.Transfer(m_PositionCurves, "m_PositionCurves", kMetaInternalNode);
        transfer.Transfer(m_ScaleCurves, "m_ScaleCurves", kMetaInternalNode);
        transfer.Transfer(m_FloatCurves, "m_FloatCurves", kMetaInternalNode);
        transfer.Transfer(m_PPtrCurves, "m_PPtrCurves", kMetaInternalNode);
        TRANSFER(m_SampleRate);
        TRANSFER(m_WrapMode);
        TRANSFER(m_Bounds);

        if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
        {
            // Version 4 data meets both version tests, version 5 only the second and version 6
            // neither. The curves have been read by now, so the renaming has them to work on.
            if (transfer.IsVersionSmallerOrEqual(4) && !AnimatesHumanoid())
                RenameOldRootMotionCurves();
            if (transfer.IsVersionSmallerOrEqual(5))
            {
                // Replaces the m_Legacy transferred above. Starting from 1 makes the clip legacy
                // unless the data holds another type.
                int32_t animationType = 1;
                transfer.Transfer(animationType, "m_AnimationType");
                m_Legacy = animationType == 1;
            }
        }

        TransferMuscleClip(transfer);
        TRANSFER(m_ClipBindingConstant);
        // Only the safe read takes this step, after the curves, the compiled clip and the stored
        // bindings have been transferred.
        if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
            RegenerateGenericBindings();
        transfer.Transfer(m_Events, "m_Events", kMetaInternalNode);
    }
}
