// The engine's one concrete motion. It carries the legacy curves (per
// transform path and per property) with the sample rate, wrap mode, bounds
// and events, and the compiled muscle clip with the table of what its
// curves bind, placed in the clip's own chained allocator.
#pragma once

#include <cstdint>
#include <utility>

#include "Runtime/Animation/AnimationCurveRecords.h"
#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/Animation/ChainedAllocator.h"
#include "Runtime/Kinetra/Clip/ClipMuscleConstant.h"
#include "Runtime/Animation/GenericBinding.h"
#include "Runtime/Animation/Motion.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Serialize/TransferFlags.h"

struct CompressedAnimationCurve;

// A transfer carrying this option (the unused-asset collector's reference
// walk) leaves out the compressed rotation curves of a compressed clip.
constexpr uint32_t kTransferSkipCompressedCurves = kTransferForUnusedAssetCollection;

// The list node a legacy animation state keeps while it plays a clip.
struct AnimationStateListNode
{
    AnimationStateListNode* previous = nullptr;
    AnimationStateListNode* next = nullptr;
    void Unlink()
    {
        if (previous != nullptr)
            previous->next = next;
        if (next != nullptr)
            next->previous = previous;
        previous = next = nullptr;
    }
};

class AnimationClip final : public Motion
{
public:
    static constexpr int kClassID = kClassAnimationClip;
    typedef dynamic_array<QuaternionCurve> QuaternionCurves;
    typedef dynamic_array<Vector3Curve> Vector3Curves;
    typedef dynamic_array<FloatCurve> FloatCurves;
    typedef dynamic_array<PPtrCurve> PPtrCurves;
    typedef dynamic_array<AnimationEvent> Events;
    // (this clip or null, the head of the states that play it).
    typedef void (*ClipChangedCallback)(AnimationClip* clip, AnimationStateListNode& states);

    explicit AnimationClip(MemLabel label);
    ~AnimationClip() override;
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "AnimationClip"; }
    static void InitializeClass();
    static void CleanupClass() {}

    void AwakeAfterLoad(int mode) override;
    void CleanupBeforeDestroy() override;
    void SetName(const char* name) override;

    float GetDuration() const override;
    float GetAverageAngularSpeed() const override;
    Vector3f GetAverageSpeed() const override;
    bool AnimatesHumanoid() const override;
    bool IsLooping() const override;
    bool IsLegacy() const override { return m_Legacy; }
    dynamic_array<PPtr<AnimationClip>> CollectClips() override;

    // The range of every curve and event; (0, 1) for a clip with none.
    std::pair<float, float> GetTimeRange();
    float GetLength();
    // Null without a compiled clip, or when its stored size is 0.
    kinetra::ClipMuscleConstant* GetMuscleClip() const;
    uint32_t GetMuscleClipSize() const { return m_MuscleClipSize; }
    void SetMuscleClipSize(uint32_t size) { m_MuscleClipSize = size; }
    // The compiled clip, made with its defaults when there is none (null
    // only without memory).
    kinetra::ClipMuscleConstant* GetOrCreateMuscleClip();
    kinetra::memory::ChainedAllocator& GetClipAllocator() { return m_ClipAllocator; }
    void ClearRuntimeData();

    // One packed record per rotation curve; warns once about negative times.
    dynamic_array<CompressedAnimationCurve> CompressRotationCurves();
    void DecompressRotationCurves(const dynamic_array<CompressedAnimationCurve>& compressed);

    static void SetClipChangedCallback(ClipChangedCallback callback);

    QuaternionCurves& GetRotationCurves() { return m_RotationCurves; }
    Vector3Curves& GetEulerCurves() { return m_EulerCurves; }
    Vector3Curves& GetPositionCurves() { return m_PositionCurves; }
    Vector3Curves& GetScaleCurves() { return m_ScaleCurves; }
    FloatCurves& GetFloatCurves() { return m_FloatCurves; }
    PPtrCurves& GetPPtrCurves() { return m_PPtrCurves; }
    Events& GetEvents() { return m_Events; }
    AnimationClipBindingConstant& GetBindingConstant() { return m_ClipBindingConstant; }
    AnimationStateListNode& GetAnimationStates() { return m_AnimationStates; }
    std::pair<float, float> GetCachedRange() const { return m_CachedRange; }

    float GetSampleRate() const { return m_SampleRate; }
    void SetSampleRate(float rate) { m_SampleRate = rate; }
    bool IsCompressed() const { return m_Compressed; }
    void SetCompressed(bool compressed) { m_Compressed = compressed; }
    bool GetUseHighQualityCurve() const { return m_UseHighQualityCurve; }
    void SetLegacy(bool legacy) { m_Legacy = legacy; }
    int32_t GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int32_t mode) { m_WrapMode = mode; }
    const AABB& GetBounds() const { return m_Bounds; }
    void SetBounds(const AABB& bounds) { m_Bounds = bounds; }

    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    template <class TransferFunction>
    void TransferRotationCurves(TransferFunction& transfer);
    template <class TransferFunction>
    void TransferMuscleClip(TransferFunction& transfer);
    // Rebuilds the generic bindings from the compiled clip's value table.
    void RegenerateGenericBindings();
    void RenameOldRootMotionCurves();

    kinetra::memory::ChainedAllocator m_ClipAllocator;
    AnimationStateListNode m_AnimationStates;
    float m_SampleRate = 60;
    bool m_Compressed = false;
    bool m_UseHighQualityCurve = true;
    int32_t m_WrapMode = 0;
    QuaternionCurves m_RotationCurves{MemLabel::Animation};
    Vector3Curves m_EulerCurves{MemLabel::Animation};
    Vector3Curves m_PositionCurves{MemLabel::Animation};
    Vector3Curves m_ScaleCurves{MemLabel::Animation};
    FloatCurves m_FloatCurves{MemLabel::Animation};
    PPtrCurves m_PPtrCurves{MemLabel::Animation};
    Events m_Events{MemLabel::Animation};
    bool m_Legacy = false;
    kinetra::ClipMuscleConstant* m_MuscleClip = nullptr;
    uint32_t m_MuscleClipSize = 0;
    AnimationClipBindingConstant m_ClipBindingConstant;
    std::pair<float, float> m_CachedRange{0.0f, 0.0f};
    AABB m_Bounds;
};
