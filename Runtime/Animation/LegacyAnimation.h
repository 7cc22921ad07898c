// The legacy Animation component: plays, cross-fades and queues the legacy
// clips of its clip list on its GameObject's hierarchy, one AnimationState
// per clip, advanced and blended once per frame (or fixed step).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/PPtr.h"

class Renderer;
class Transform;

enum LegacyPlayMode : int32_t
{
    kPlayStopSameLayer = 0,
    kPlayQueueAfterSameLayer = 1,
    kPlayStopAllLayers = 4,
};

enum LegacyCullingType : int32_t
{
    kCullAnimateAlways = 0,
    kCullAnimateWhenVisible = 1,
};

// One blended target: a Transform channel or a GameObject's active flag.
struct LegacyBoundCurve
{
    enum Kind : uint32_t
    {
        kUnbound = 0,
        kPosition = 1,
        kRotation = 2,
        kScale = 3,
        kFloatField = 5,
        kBoolField = 6,
        kGameObjectActive = 8,
        // A property of the renderer's own copy of the material at an index:
        // a float, one component of a colour or vector, one component of a
        // texture's scale (0, 1) and offset (2, 3).
        kMaterialFloat = 11,
        kMaterialVectorComponent = 12,
        kMaterialScaleOffsetComponent = 13,
    };
    int32_t instanceID = 0;
    // The field written for kinds 5 and 6.
    void* target = nullptr;
    // For the material kinds.
    int32_t materialIndex = 0;
    int32_t propertyID = -1;
    int32_t component = 0;
    Object* targetObject = nullptr;
    uint32_t kind = kUnbound;
};

class Animation final : public Behaviour
{
public:
    static constexpr int kClassID = kClassAnimation;
    explicit Animation(MemLabel label);
    ~Animation() override;
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "Animation"; }

    void AwakeAfterLoad(int mode) override;
    void Deactivate(int mode) override;
    void CleanupBeforeDestroy() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    static void InitializeClass();
    static void CleanupClass();

    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The clip list and the default clip.
    void SetClips(const std::vector<AnimationClip*>& clips);
    void SetDefaultClip(AnimationClip* clip) { m_Animation = clip; }
    int32_t GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int32_t mode) { m_WrapMode = mode; }
    bool GetPlayAutomatically() const { return m_PlayAutomatically; }
    void SetPlayAutomatically(bool play) { m_PlayAutomatically = play; }
    bool GetAnimatePhysics() const { return m_AnimatePhysics; }
    void SetAnimatePhysics(bool physics);
    int32_t GetCullingType() const { return m_CullingType; }
    void SetCullingType(int32_t type);
    bool IsVisible() const { return m_Visible; }
    void SetVisible(bool visible);

    // Culling by visibility: the first renderer of every GameObject of the
    // hierarchy is watched through its event callbacks.
    void InitCulling();
    void ClearCullingRenderers();
    void RecomputeVisibility();
    const std::vector<Renderer*>& GetCullingRenderers() const { return m_CullingRenderers; }

    void BuildAnimationStates();
    AnimationState* GetState(const std::string& name);
    AnimationState* GetStateWithClip(const AnimationClip* clip);
    int GetStateCount();
    AnimationState* GetStateAtIndex(int index);
    const std::vector<AnimationState*>& GetStates() const { return m_States; }

    // Playback commands.
    bool Play(const std::string& name, int32_t mode);
    void CrossFade(const std::string& name, float fadeLength, int32_t mode);
    bool PlayDefaultAnimation(int32_t mode);
    bool IsPlaying(const std::string& name);
    bool IsPlaying() const;
    void Sample();
    void PlayState(AnimationState& state, int32_t mode);
    void CrossFadeState(AnimationState& target, int32_t mode, bool clearQueued, float fadeLength);
    void QueueState(AnimationState& state, int32_t mode, float fadeLength);
    AnimationState* CloneQueuedState(AnimationState& state);
    size_t GetQueueLength() const { return m_Queue.size(); }

    // The per-frame step.
    void UpdateAnimation(double time);
    void SampleInternal();
    void ClearBindings();
    void RebuildBindings();
    const std::vector<LegacyBoundCurve>& GetBoundCurves() const { return m_BoundCurves; }
    const std::vector<Transform*>& GetAnimatedTransforms() const { return m_AnimatedTransforms; }

    // The manager's list link.
    Animation* managerPrevious = nullptr;
    Animation* managerNext = nullptr;
    struct AnimationList* managerList = nullptr;
    bool IsLinkedToManager() const { return managerList != nullptr; }

private:
    struct QueuedAnimation
    {
        int32_t playMode;
        float fadeLength;
        AnimationState* state;
    };
    enum DirtyBits : uint32_t
    {
        kBindingsDirty = 1,
        kStatesUnsorted = 2,
    };

    bool IsInStates(const AnimationState* state) const;
    void ReportNotFound(const std::string& name);
    void ReportNotAttached(const AnimationState& state);
    void DeleteStates();
    void ProcessQueue(bool& needSample);
    void SortStates();
    // Blends every bound curve, then tells the last component whose fields
    // it wrote.
    void Blend();
    void BlendBindings();
    // Fills the active-state list and its per-binding masks; false when more
    // states are active than the list holds.
    bool UpdateActiveStates();
    // The one active state's samples written where its weight comes to 1;
    // false, with nothing written, otherwise.
    bool BlendSoleStateAtFullWeight();
    void BlendBinding(const LegacyBoundCurve& bound, size_t k, const std::vector<AnimationState*>& contributing,
                      const std::vector<float>& weights, bool dropTinyShares);
    static void OnRendererEvent(void* userData, Object* sender, int eventKind);
    void AddCullingRenderers(Transform& transform);
    void ResolveKey(const std::string& path, int32_t classID, const std::string& attribute, LegacyBoundCurve& out);
    // Kinds past the transform channels; true when something was written.
    bool WriteFloatBinding(const LegacyBoundCurve& bound, float value);

    int32_t m_WrapMode = kWrapModeDefault;
    bool m_PlayAutomatically = true;
    bool m_AnimatePhysics = false;
    bool m_Visible = false;
    int32_t m_CullingType = kCullAnimateAlways;
    std::vector<Renderer*> m_CullingRenderers;
    std::vector<Transform*> m_AnimatedTransforms;
    uint32_t m_ChannelMask = 0;
    std::vector<LegacyBoundCurve> m_BoundCurves;
    std::vector<AnimationState*> m_States;
    uint32_t m_DirtyFlags = 0;
    PPtr<AnimationClip> m_Animation;
    std::vector<PPtr<AnimationClip>> m_Animations;
    std::vector<QueuedAnimation> m_Queue;
    // The instance-ID map's removal count at the last check of the bound
    // targets (none yet: the largest value).
    uint64_t m_BindingsCheckedAtRemovals = UINT64_MAX;
    // The states blended by the last sample, at most 32, and per binding the
    // mask of those that feed it; a count of 0 makes the next sample redo both.
    AnimationState* m_ActiveStates[32] = {};
    size_t m_ActiveCount = 0;
    std::vector<uint32_t> m_BindingMasks;
    // Reused by every sample, so that blending does not allocate.
    std::vector<AnimationState*> m_ScratchStates;
    std::vector<float> m_ScratchWeights;
    // The sole state's samples, one per bound curve (a position or scale in
    // x, y and z), taken before any is written.
    std::vector<Quaternionf> m_ScratchSamples;
    // The component whose serialized fields the current sample wrote last:
    // it is told once it is done with.
    Object* m_FieldOwnerWritten = nullptr;
};
