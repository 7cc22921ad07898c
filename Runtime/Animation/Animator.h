// The component that animates a GameObject hierarchy from an Avatar (the
// skeleton description) and a RuntimeAnimatorController (layered state
// machines run by its controller playable). It is a director player: each
// frame it evaluates the root playable of its graph (its own controller
// playable, or a tree a script plays on it) in job batches, moves its root
// by the root motion and writes the pose back to the transforms and
// properties it is bound to.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Animation/AnimationPlayable.h"
#include "Runtime/Animation/AnimationValues.h"
#include "Runtime/Animation/AvatarPlayback.h"
#include "Runtime/Animation/ScriptAnimatorStateInfo.h"
#include "Runtime/Animation/Director.h"
#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Objects/UserList.h"

namespace kinetra
{
struct AvatarInput;
struct AvatarMemory;
struct AvatarWorkspace;
struct AvatarOutput;
}

class Avatar;
class AnimatorControllerPlayable;
class RuntimeAnimatorController;
class Renderer;
class Transform;
struct AnimatorBoundSet;
struct ClipBindingSet;
struct SkeletonTransformBinding;

// Where an Animator's pose comes from: its controller; the recorder's kept
// frames; or its controller with every frame kept.
enum AnimatorRecorderMode : int32_t
{
    kRecorderOffline = 0,
    kRecorderPlayback = 1,
    kRecorderRecord = 2
};

enum AnimatorCullingMode : int32_t
{
    kCullNone = 0,
    kCullPoseWrites = 1,
    kCullAll = 2,
};

enum AnimatorUpdateMode : int32_t
{
    kUpdateWithFrame = 0,
    kUpdateWithPhysics = 1,
    kUpdateUnscaled = 2,
};

// The root transform, the pivot and the per-frame flags of evaluation.
struct AvatarPoseWorkspace
{
    Vector3f rootPosition = Vector3f(0, 0, 0);
    Quaternionf rootRotation = Quaternionf(0, 0, 0, 1);
    Vector3f rootScale = Vector3f(1, 1, 1);
    Vector3f pivot = Vector3f(0, 0, 0);
    bool forceEvaluation = true;
    bool poseReady = false;
};

struct AvatarPoseOutput
{
    bool ikPass = false;
    bool ikActive = false;
    bool writePending = false;
};

// What one evaluation leaves: the blended values, the values in the form
// the write-back reads, and, for a stripped hierarchy, the global pose of
// the avatar skeleton that skinning reads.
struct AvatarEvaluationMemory
{
    EvaluationOutput* output = nullptr;
    kinetra::ValueArrayConstant* valueConstant = nullptr;
    kinetra::ValueArray* defaultValues = nullptr;
    kinetra::BoundValueArray written;
    bool hasSkeletonPose = false;
    dynamic_array<Matrix4x4f> skeletonPose{MemLabel::Animation};
    // Per controller layer the values it may write, null for all of them.
    dynamic_array<kinetra::ValueArrayMask*> layerMasks{MemLabel::Animation};
};

// The humanoid core's records of one human Animator: its frame input,
// memory across frames, work poses and output (the evaluated human pose and
// the avatar skeleton pose it is retargeted into), and the avatar pose in
// the form the transform write-back reads.
struct HumanEvaluationRecords
{
    kinetra::AvatarInput* input = nullptr;
    kinetra::AvatarMemory* memory = nullptr;
    kinetra::AvatarWorkspace* workspace = nullptr;
    kinetra::AvatarOutput* output = nullptr;
    dynamic_array<kinetra::SkeletonNodePose> pose{MemLabel::Animation};
};

struct AvatarEvaluationSet
{
    const kinetra::AvatarConstant* avatar = nullptr;
    HumanEvaluationRecords human;
    AvatarFrameInput input;
    AvatarEvaluationMemory memory;
    AvatarPoseWorkspace workspace;
    AvatarPoseOutput output;
    SkeletonTransformBinding* skeleton = nullptr;
    bool ownsConstant = false;
    bool initialized = false;
    kinetra::memory::KinetraAllocator allocator{MemLabel::Animation};
};

// What an event fired by an Animator tells its script of the clip.
struct AnimatorClipInfo
{
    int32_t clipInstanceID = 0;
    float weight = 0;
};

// A clip whose events may fire this frame, gathered with the pose: its
// clip times of the previous and this evaluation, the state that played it
// (zero for a clip no state plays), and the sign of the speed it plays at
// (negative: backwards).
struct PendingClipEvent
{
    AnimationClip* clip = nullptr;
    float previousTime = 0;
    float time = 0;
    ScriptAnimatorStateInfo stateInfo;
    int32_t clipInstanceID = 0;
    float weight = 0;
    float speed = 1;
};

class Animator final : public DirectorPlayer
{
public:
    static constexpr int kClassID = kClassAnimator;
    explicit Animator(MemLabel label);
    ~Animator() override;
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "Animator"; }

    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    static void InitializeClass();
    static void CleanupClass();

    // Object, Behaviour and director player operations.
    void Reset() override;
    void AwakeAfterLoad(int mode) override;
    void CleanupBeforeDestroy() override;
    void Deactivate(int mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void GetProcessCallbacks(std::vector<DirectorProcessCallback>& callbacks) override;
    void OnGraphTopologyChanged(DirectorFrame* frame, Playable* root, int outputPort) override;
    DirectorTimeUpdateMode GetTimeUpdateMode() const override;
    void ApplyUpdateStage() override;
    void OnTransformChanged(int mask);

    // Serialized settings.
    void SetAvatar(Avatar* avatar);
    Avatar* GetAvatar() const;
    void SetController(RuntimeAnimatorController* controller);
    RuntimeAnimatorController* GetController() const;
    void SetCullingMode(AnimatorCullingMode mode) { m_CullingMode = mode; }
    AnimatorCullingMode GetCullingMode() const { return AnimatorCullingMode(m_CullingMode); }
    void SetUpdateMode(AnimatorUpdateMode mode) { m_UpdateMode = mode; }
    AnimatorUpdateMode GetUpdateMode() const { return AnimatorUpdateMode(m_UpdateMode); }
    void SetApplyRootMotion(bool apply) { m_ApplyRootMotion = apply; }
    bool GetApplyRootMotion() const { return m_ApplyRootMotion; }
    void SetLinearVelocityBlending(bool on) { m_LinearVelocityBlending = on; }
    bool GetLinearVelocityBlending() const { return m_LinearVelocityBlending; }
    void SetHasTransformHierarchy(bool kept) { m_HasTransformHierarchy = kept; }
    bool GetHasTransformHierarchy() const { return m_HasTransformHierarchy; }
    bool GetAllowConstantClipSamplingOptimization() const { return m_AllowConstantClipSamplingOptimization; }

    // The binding life cycle.
    void RebuildBindings();
    void ReleaseBindings();
    bool EnsureBound();
    void SyncRootPlayable(Playable* root);
    bool IsBound() const;
    bool IsInitialized() const { return m_EvaluationSet.initialized; }

    // Parameters of the first controller playable of the played tree.
    int32_t SetTrigger(uint32_t id);
    int32_t ResetTrigger(uint32_t id);
    int32_t SetFloat(uint32_t id, float value);
    int32_t GetFloat(uint32_t id, float* value);
    int32_t SetBool(uint32_t id, bool value);
    int32_t GetBool(uint32_t id, bool* value);
    int32_t SetInteger(uint32_t id, int32_t value);
    int32_t GetInteger(uint32_t id, int32_t* value);

    // Root motion of the last evaluation, in world space.
    const Vector3f& GetDeltaPosition() const { return m_DeltaPosition; }
    const Quaternionf& GetDeltaRotation() const { return m_DeltaRotation; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    const Vector3f& GetAngularVelocity() const { return m_AngularVelocity; }

    // Visibility of the tracked renderers.
    void RefreshVisibilityTracking();
    bool IsVisible() const { return m_Visible; }
    size_t GetTrackedRendererCount() const { return m_TrackedRenderers.size(); }
    void OnVisibilityChanged(bool visible);

    AnimatorControllerPlayable* GetOwnControllerPlayable() const { return m_ControllerPlayable; }
    Playable* GetCurrentRoot() const { return m_CurrentRoot; }
    const AvatarEvaluationSet& GetEvaluationSet() const { return m_EvaluationSet; }
    const AnimatorBoundSet* GetBoundSet() const { return m_BoundSet; }
    const AnimationBindingConstant& GetBindingConstant() const { return m_BindingConstant; }
    JobFence& GetJobFence() { return m_JobFence; }
    AvatarPlayback& GetRecorder() { return m_Recorder; }
    const dynamic_array<int32_t>* GetBehaviourInstanceList() const;

    // The director's batches of one stage: the prepare stage evaluates and
    // runs the main thread's events and root motion, the process stage
    // writes the poses.
    static void PrepareAnimatorsBatch(std::vector<DirectorGraphEntry>& entries);
    static void ProcessAnimatorsBatch(std::vector<DirectorGraphEntry>& entries);
    // How many animators a batch writes back and announces together (0:
    // the whole batch at once, the order the tests compare it with).
    static void SetWriteBackGroupSize(size_t size);
    static size_t GetWriteBackGroupSize();
    void WriteEvaluatedValues(float graphDelta, float unscaledDelta);

    // Jobs and main-thread steps of a batch.
    static void EvaluateJob(void* animator);
    static void HumanPoseJob(void* animator);
    static void IKJob(void* animator);
    static void WriteBackJob(void* animator);
    void FirePendingClipEvents();
    bool DispatchBehaviourMessages(uint32_t mask);
    void ApplyRootMotionPhase();
    void ApplyBuiltinRootMotion();
    void RunIKPass(int32_t layer);
    // Inside an IK pass ("OnAnimatorIK") of a human Animator: goal 0..3
    // (left foot, right foot, left hand, right hand) placed at a world
    // position and rotation with its weights (clamped to 0..1), for the goal
    // pass that follows. False outside an IK pass, for another goal index
    // or when the Animator is not human.
    bool SetIKGoal(int goal, const Vector3f& position, const Quaternionf& rotation, float positionWeight,
                   float rotationWeight);
    // Inside an IK pass: the head turns towards a world position, with the
    // weights (each clamped to 0..1) of the clamp towards the current look,
    // the body, the head and the eyes. False outside an IK pass or when the
    // Animator is not human.
    bool SetLookAt(const Vector3f& position, float clampWeight, float bodyWeight, float headWeight, float eyesWeight);
    // Inside an IK pass: the knee or elbow of goal 0..3 swings towards a
    // world position with a weight (clamped to 0..1).
    bool SetIKHint(int goal, const Vector3f& position, float weight);
    // Whether feet pinned by a state's foot IK move from where they were
    // only as fast as the avatar and the clip's feet move.
    void SetFootStabilization(bool on) { m_StabilizeFeet = on; }
    bool GetFootStabilization() const { return m_StabilizeFeet; }
    // Target matching for a human Animator playing its controller: while
    // layer 0's current state runs from `startTime` to `endTime` (normalized
    // state times), its root motion is bent so that the part (0 the root,
    // 1 the body, 2..5 left foot, right foot, left hand, right hand, as the
    // evaluated pose places them) arrives at the world target by the end;
    // `positionWeight` weighs each axis, `rotationWeight` the rotation
    // (both 0..1). A transition on layer 0 or another state completes it at
    // once. False, and nothing changed, for a target index outside 0..5,
    // times that are not 0 <= start <= end, or an Animator that is not a
    // bound human playing a controller with a layer.
    bool MatchTarget(const Vector3f& position, const Quaternionf& rotation, int32_t target,
                     const Vector3f& positionWeight, float rotationWeight, float startTime, float endTime);
    bool IsMatchingTarget() const { return m_MatchStartTime >= 0; }
    // A human's body and pivot in world space, as the last evaluation left them.
    Vector3f GetBodyPosition() const { return m_BodyPosition; }
    Quaternionf GetBodyRotation() const { return m_BodyRotation; }
    Vector3f GetPivotPosition() const { return m_PivotPosition; }
    void SetFrameDelta(float delta);
    void UpdateOwnController(float delta);
    void RecordFrame(float delta);
    void PlayBackAt(float time);
    // An AnimatorRecorderMode: in playback the frames are chosen by
    // PlayBackAt; in record mode they are kept up to the recorder's
    // capacity, and played back by time instead while the speed is
    // negative. Other values are ignored.
    void SetRecorderMode(int32_t mode);
    AnimatorRecorderMode GetRecorderMode() const { return m_RecorderMode; }
    void SetSpeed(float speed) { m_Speed = speed; }
    float GetSpeed() const { return m_Speed; }
    float GetLastPlaybackTime() const { return m_LastPlaybackTime; }

private:
    friend struct AnimatorAccess;
    // A batch of a director stage, or the one Animator that came into view
    // (run whether enabled or not, its own controller updated by the batch).
    enum class BatchKind
    {
        Stage,
        BecameVisible
    };
    struct BatchFrame;
    static void PrepareBatch(BatchFrame& frame, BatchKind kind);
    static void ProcessBatch(BatchFrame& frame, BatchKind kind);
    static void RunHumanPasses(JobFunctionAndData* jobs, const dynamic_array<Animator*>& human, int32_t maxLayers);
    static bool WritesInGroups(const dynamic_array<Animator*>& selected);
    // The pose comes from the recorder's frames, not from the controller.
    bool PosesFromRecorder() const { return m_RecorderMode == kRecorderPlayback || PlaysBackByTime(); }
    bool PlaysBackByTime() const { return m_RecorderMode == kRecorderRecord && m_Speed < 0; }
    // Life cycle steps.
    void CreateAvatarEvaluationSet(const kinetra::AvatarConstant* constant);
    void CreateHumanRecords();
    void FreeHumanRecords();
    void FreeAvatarEvaluationSet();
    Transform* FindAvatarRoot() const;
    void BindClips();
    void CreateBoundSet(const ClipBindingSet& clipSet);
    void FreeBoundSet();
    void FillBindingConstant();
    void CreateControllerGraph();
    void ReleaseControllerGraph();
    void WriteDefaultValues();
    void CollectPropertyBlockRenderers();
    void ClearAnimatedPropertyBlocks();
    void BindingWalk();
    void CollectControllerPlayables();
    bool IsInUpdateManager() const { return IsAddedToManager(); }
    // Plays the own controller playable unless the graph already does.
    void PlayOwnController();
    // Evaluation steps.
    void EvaluatePose();
    // The state info of the state that plays the gathered clip, zero when
    // no controller of this Animator plays it.
    ScriptAnimatorStateInfo StateInfoOfClip(const AnimationClipInfo& clip) const;
    void EvaluateHumanPose();
    void SolveHumanIK();
    void WriteHumanSkeleton();
    void MatchTargetStep();
    kinetra::HumanPose* PoseOfIKPass();
    void WorldToAvatar(const Vector3f& position, const Quaternionf& rotation, kinetra::xform& out) const;
    void CorrectMotionTowardsTarget(float d);
    void WriteBack();
    void CopyWrittenValues();
    float GetFrameDeltaFor(float graphDelta, float unscaledDelta) const;

    // Renderers.
    void TrackRenderers(Transform& transform);
    void StopTrackingRenderers();
    bool AnyRendererVisible() const;
    static void RendererEventHandler(void* userData, Object* sender, int event);
    void SetVisible(bool visible);

    // The record every animation playable reads.
    AnimationBindingConstant m_BindingConstant;
    dynamic_array<AnimationClipBinding> m_ClipBindings{MemLabel::Animation};
    bool m_Visible = true;
    int32_t m_CullingMode = kCullNone;
    int32_t m_UpdateMode = kUpdateWithFrame;
    uint32_t m_PhaseFlags = 0;
    PPtr<Avatar> m_Avatar;
    PPtr<RuntimeAnimatorController> m_Controller;
    kinetra::memory::KinetraAllocator m_ControllerAllocator{MemLabel::Animation};
    AvatarEvaluationSet m_EvaluationSet;
    AnimatorBoundSet* m_BoundSet = nullptr;
    const ClipBindingSet* m_ClipSet = nullptr;
    bool m_OwnsClipSet = false;
    JobFence m_JobFence;

    // Root motion and target matching.
    Vector3f m_DeltaPosition = Vector3f(0, 0, 0);
    Quaternionf m_DeltaRotation = Quaternionf(0, 0, 0, 1);
    Vector3f m_Velocity = Vector3f(0, 0, 0);
    Vector3f m_AngularVelocity = Vector3f(0, 0, 0);
    Vector3f m_PivotPosition = Vector3f(0, 0, 0);
    Vector3f m_BodyPosition = Vector3f(0, 0, 0);
    Quaternionf m_BodyRotation = Quaternionf(0, 0, 0, 1);
    float m_MatchStartTime = -1;
    int32_t m_MatchStateHash = -1;
    bool m_MatchInterrupted = false;
    Vector3f m_MatchTargetPosition = Vector3f(0, 0, 0);
    Quaternionf m_MatchTargetRotation = Quaternionf(0, 0, 0, 1);
    Vector3f m_MatchPositionWeight = Vector3f(1, 1, 1);
    float m_MatchRotationWeight = 0;
    float m_Speed = 1;
    bool m_FireEvents = true;
    bool m_StabilizeFeet = false;

    dynamic_array<int32_t> m_TrackedRenderers{MemLabel::DynamicArray};
    dynamic_array<int32_t> m_PropertyBlockRenderers{MemLabel::DynamicArray};
    UserList m_AvatarLink;
    UserList m_AssetLinks;

    AvatarPlayback m_Recorder;
    AnimatorRecorderMode m_RecorderMode = kRecorderOffline;
    float m_PendingPlaybackDelta = 0;
    float m_LastPlaybackTime = 0;

    bool m_ApplyRootMotion = false;
    bool m_LinearVelocityBlending = false;
    bool m_HasTransformHierarchy = true;
    bool m_AllowConstantClipSamplingOptimization = true;

    dynamic_array<PendingClipEvent> m_PendingEvents{MemLabel::TempJobAlloc};
    dynamic_array<AnimatorControllerPlayable*> m_ControllerPlayables{MemLabel::Animation};
    dynamic_array<AnimationClip*> m_Clips{MemLabel::DynamicArray};
    AnimatorControllerPlayable* m_ControllerPlayable = nullptr;
    Playable* m_CurrentRoot = nullptr;
    Playable* m_PlayedRoot = nullptr;
};
