// An animation controller as one relocatable blob: layers in blending order
// (layer 0 the base), state machines whose states play one blend tree per
// motion set and move through transitions guarded by conditions on the
// controller's parameters, and the parameters' layout and defaults. The
// byte offsets of every record are part of the stored format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Runtime/Kinetra/Blob/OffsetPtr.h"
#include "Runtime/Kinetra/Human/HumanDescription.h"
#include "Runtime/Kinetra/Math/Float4.h"
#include "Runtime/Kinetra/Values/ValueArray.h"

namespace kinetra
{
constexpr uint32_t kSelectorStateBase = 30000;

enum ConditionMode : uint32_t
{
    kConditionIf = 1,
    kConditionIfNot = 2,
    kConditionGreater = 3,
    kConditionLess = 4,
    kConditionEquals = 6,
    kConditionNotEqual = 7,
};

enum InterruptionSource : uint32_t
{
    kInterruptionNone = 0,
    kInterruptionSource = 1,
    kInterruptionDestination = 2,
    kInterruptionSourceThenDestination = 3,
    kInterruptionDestinationThenSource = 4,
};

enum BlendTreeType : uint32_t
{
    kBlend1D = 0,
    kBlendSimpleDirectional2D = 1,
    kBlendFreeformDirectional2D = 2,
    kBlendFreeformCartesian2D = 3,
    kBlendDirect = 4,
};

struct ConditionConstant
{
    uint32_t m_ConditionMode = 0;
    uint32_t m_EventID = 0;
    float m_EventThreshold = 0;

    template <class V>
    void VisitBlob(V& v)
    {
        v.Value(m_ConditionMode);
        v.Value(m_EventID);
        v.Value(m_EventThreshold);
    }
};

struct TransitionConstant
{
    BlobArray<OffsetPtr<ConditionConstant>> m_Conditions;
    uint32_t m_Destination = 0;
    // Identifiers of the builder's own; not read here.
    uint32_t m_BuilderIDs[3] = {};
    float m_TransitionDuration = 0;
    float m_TransitionOffset = 0;
    float m_ExitTime = 0;
    bool m_HasExitTime = false;
    bool m_HasFixedDuration = false;
    uint32_t m_InterruptionSource = kInterruptionNone;
    bool m_OrderedInterruption = false;
    bool m_CanTransitionToSelf = false;

    template <class V>
    void VisitBlob(V& v)
    {
        v.Array(m_Conditions);
        v.Value(m_Destination);
        for (uint32_t& id : m_BuilderIDs)
            v.Value(id);
        v.Value(m_TransitionDuration);
        v.Value(m_TransitionOffset);
        v.Value(m_ExitTime);
        v.Value(m_HasExitTime);
        v.Value(m_HasFixedDuration);
        v.Value(m_InterruptionSource);
        v.Value(m_OrderedInterruption);
        v.Value(m_CanTransitionToSelf);
    }
};

struct Blend1DConstant
{
    BlobArray<float> m_Thresholds;

    template <class V>
    void VisitBlob(V& v)
    {
        v.Array(m_Thresholds);
    }
};

struct MotionNeighborList
{
    BlobArray<uint32_t> m_NeighborArray;

    template <class V>
    void VisitBlob(V& v)
    {
        v.Array(m_NeighborArray);
    }
};

// Pair arrays are indexed i + j x child count for the ordered pair (i, j).
struct Blend2DConstant
{
    BlobArray<float2> m_ChildPositions;
    BlobArray<float> m_ChildMagnitudes;
    BlobArray<float2> m_PairVectors;
    BlobArray<float> m_PairFactors;
    BlobArray<MotionNeighborList> m_NeighborLists;

    template <class V>
    void VisitBlob(V& v)
    {
        v.Array(m_ChildPositions);
        v.Array(m_ChildMagnitudes);
        v.Array(m_PairVectors);
        v.Array(m_PairFactors);
        v.Array(m_NeighborLists);
    }
};

struct BlendDirectConstant
{
    BlobArray<uint32_t> m_ChildParamIDs;
    bool m_NormalizeWeights = false;

    template <class V>
    void VisitBlob(V& v)
    {
        v.Array(m_ChildParamIDs);
        v.Value(m_NormalizeWeights);
    }
};

struct BlendTreeNodeConstant
{
    uint32_t m_BlendType = kBlend1D;
    uint32_t m_BlendParamID = 0;
    uint32_t m_BlendParamYID = 0;
    uint32_t m_ChildCount = 0;
    OffsetPtr<uint32_t> m_ChildIndices;
    OffsetPtr<Blend1DConstant> m_Blend1D;
    OffsetPtr<Blend2DConstant> m_Blend2D;
    OffsetPtr<BlendDirectConstant> m_BlendDirect;
    uint32_t m_ClipIndex = 0xFFFFFFFFu;
    float m_DurationScale = 1;
    float m_CycleOffset = 0;
    bool m_Mirror = false;

    bool IsLeaf() const { return m_ClipIndex != 0xFFFFFFFFu; }

    template <class V>
    void VisitBlob(V& v)
    {
        v.Value(m_BlendType);
        v.Value(m_BlendParamID);
        v.Value(m_BlendParamYID);
        v.ArrayPair(m_ChildCount, m_ChildIndices);
        v.Pointer(m_Blend1D);
        v.Pointer(m_Blend2D);
        v.Pointer(m_BlendDirect);
        v.Value(m_ClipIndex);
        v.Value(m_DurationScale);
        v.Value(m_CycleOffset);
        v.Value(m_Mirror);
    }
};

// Node 0 is the root; every node comes after its parent.
struct BlendTreeConstant
{
    BlobArray<OffsetPtr<BlendTreeNodeConstant>> m_Nodes;

    template <class V>
    void VisitBlob(V& v)
    {
        v.Array(m_Nodes);
    }
};

struct StateConstant
{
    BlobArray<OffsetPtr<TransitionConstant>> m_Transitions;
    // Per motion set an index into m_BlendTrees, -1 for none.
    BlobArray<int32_t> m_BlendTreeIndices;
    BlobArray<OffsetPtr<BlendTreeConstant>> m_BlendTrees;
    uint32_t m_NameID = 0;
    uint32_t m_PathID = 0;
    uint32_t m_FullPathID = 0;
    uint32_t m_TagID = 0;
    uint32_t m_SpeedParamID = 0;
    uint32_t m_MirrorParamID = 0;
    uint32_t m_CycleOffsetParamID = 0;
    float m_Speed = 1;
    float m_CycleOffset = 0;
    bool m_IKOnFeet = false;
    bool m_WriteDefaultValues = true;
    bool m_StateInfoFlag = false;
    bool m_Mirror = false;

    template <class V>
    void VisitBlob(V& v)
    {
        v.Array(m_Transitions);
        v.Array(m_BlendTreeIndices);
        v.Array(m_BlendTrees);
        v.Value(m_NameID);
        v.Value(m_PathID);
        v.Value(m_FullPathID);
        v.Value(m_TagID);
        v.Value(m_SpeedParamID);
        v.Value(m_MirrorParamID);
        v.Value(m_CycleOffsetParamID);
        v.Value(m_Speed);
        v.Value(m_CycleOffset);
        v.Value(m_IKOnFeet);
        v.Value(m_WriteDefaultValues);
        v.Value(m_StateInfoFlag);
        v.Value(m_Mirror);
    }
};

struct SelectorTransitionConstant
{
    uint32_t m_Destination = 0;
    uint32_t m_ConditionCount = 0;
    OffsetPtr<OffsetPtr<ConditionConstant>> m_Conditions;

    template <class V>
    void VisitBlob(V& v)
    {
        v.Value(m_Destination);
        v.ArrayPair(m_ConditionCount, m_Conditions);
    }
};

// An entry or exit node of a sub-machine.
struct SelectorStateConstant
{
    BlobArray<OffsetPtr<SelectorTransitionConstant>> m_Transitions;
    uint32_t m_FullPathID = 0;
    bool m_IsEntry = false;

    template <class V>
    void VisitBlob(V& v)
    {
        v.Array(m_Transitions);
        v.Value(m_FullPathID);
        v.Value(m_IsEntry);
    }
};

struct StateMachineConstant
{
    BlobArray<OffsetPtr<StateConstant>> m_States;
    BlobArray<OffsetPtr<TransitionConstant>> m_AnyStateTransitions;
    BlobArray<OffsetPtr<SelectorStateConstant>> m_SelectorStates;
    uint32_t m_DefaultState = 0;
    uint32_t m_MotionSetCount = 1;

    template <class V>
    void VisitBlob(V& v)
    {
        v.Array(m_States);
        v.Array(m_AnyStateTransitions);
        v.Array(m_SelectorStates);
        v.Value(m_DefaultState);
        v.Value(m_MotionSetCount);
    }
};

// One transform a layer's skeleton mask lists, by path hash, with the
// layer's weight on it.
struct SkeletonMaskElement
{
    uint32_t m_PathHash = 0;
    float m_Weight = 0;

    template <class V>
    void VisitBlob(V& v)
    {
        v.Value(m_PathHash);
        v.Value(m_Weight);
    }
};

struct SkeletonMask
{
    BlobArray<SkeletonMaskElement> m_Data;

    template <class V>
    void VisitBlob(V& v)
    {
        v.Array(m_Data);
    }
};

struct LayerConstant
{
    uint32_t m_StateMachineIndex = 0;
    uint32_t m_MotionSetIndex = 0;
    // The parts of a human pose the layer animates; every part by default.
    HumanPoseMask m_BodyMask = FullHumanPoseMask();
    uint32_t m_BuilderWord = 0;
    // The transforms the layer animates; null or empty for all of them.
    OffsetPtr<SkeletonMask> m_SkeletonMask;
    // The builder's binding word; not read here.
    uint32_t m_Binding = 0;
    uint32_t m_BlendingMode = 0;
    float m_DefaultWeight = 0;
    // Whether the layer has an IK pass ("OnAnimatorIK" with its index).
    bool m_IKPass = false;
    bool m_SyncedDrivesTiming = false;

    template <class V>
    void VisitBlob(V& v)
    {
        v.Value(m_StateMachineIndex);
        v.Value(m_MotionSetIndex);
        for (uint32_t& word : m_BodyMask.words)
            v.Value(word);
        v.Value(m_BuilderWord);
        v.Pointer(m_SkeletonMask);
        v.Value(m_Binding);
        v.Value(m_BlendingMode);
        v.Value(m_DefaultWeight);
        v.Value(m_IKPass);
        v.Value(m_SyncedDrivesTiming);
    }
};

struct ControllerConstant
{
    BlobArray<OffsetPtr<LayerConstant>> m_LayerArray;
    BlobArray<OffsetPtr<StateMachineConstant>> m_StateMachineArray;
    OffsetPtr<ValueArrayConstant> m_Values;
    OffsetPtr<ValueArray> m_DefaultValues;

    template <class V>
    void VisitBlob(V& v)
    {
        v.Array(m_LayerArray);
        v.Array(m_StateMachineArray);
        v.Pointer(m_Values);
        v.Pointer(m_DefaultValues);
    }
};

// A loaded controller keeps the invariants evaluation relies on: state,
// selector, blend-tree, child and layer indices in range, arrays sized by
// the counts that index them, parameter slots in range, and a parameter
// layout present.
bool ValidateBlobContent(const ControllerConstant& controller, std::string& error);
bool ValidateBlobContent(const BlendTreeConstant& tree, std::string& error);
}
