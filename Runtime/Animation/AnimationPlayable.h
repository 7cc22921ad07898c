// The playables through which an Animator evaluates animation: a shared
// base with the recursive operations that bind clip memory, evaluate a pose
// into an output record, collect clips and clip information and tear a tree
// down; the mixer, which blends its inputs by weight; and the pose playable,
// which replays a pose it captured. They are native-only nodes that live in
// memory their owner allocates and never enter the director's queues.
#pragma once

#include <cstdint>

#include "Runtime/Animation/Playable.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Kinetra/Memory/Allocator.h"
#include "Runtime/Kinetra/Motion/RootMotionFrame.h"
#include "Runtime/Kinetra/Values/ValueArray.h"

class AnimationClip;
class AnimatorControllerPlayable;
class Object;
struct ClipCurveTables;
namespace kinetra
{
struct AvatarConstant;
struct HumanPose;
struct HumanPoseMask;
struct StateMachineMemory;
}

// The root motion of one evaluation: the displacement (or, once divided by
// the delta time, the velocity) of the root, as a vector and as a rotation
// vector, the body transform of a humanoid and the gravity weight.
struct RootMotionRecord
{
    float deltaTime = 0;
    Vector3f linear = Vector3f(0, 0, 0);
    Vector3f angular = Vector3f(0, 0, 0);
    Vector3f bodyPosition = Vector3f(0, 0, 0);
    Quaternionf bodyRotation = Quaternionf(0, 0, 0, 1);
    float gravityWeight = 0;
    // A humanoid clip's feet (their transforms at the previous time and
    // their speeds) and the share of its horizontal motion, which the
    // humanoid core's pivot and foot steps read.
    kinetra::RootMotionFrame human;
};
void ResetRootMotion(RootMotionRecord& motion);

// One evaluated pose: values with the mask of those written, the root
// motion when root motion is evaluated, and for a humanoid avatar the human
// pose (owned by whoever made the output; null where none is evaluated).
// Unless one human pose serves for all, the body pose beside it is the
// human pose of only the layers that animate the body's root, from which
// the avatar's body is placed while the limbs follow every layer.
struct EvaluationOutput
{
    kinetra::ValueArray* values = nullptr;
    kinetra::ValueArrayMask* mask = nullptr;
    RootMotionRecord* motion = nullptr;
    kinetra::HumanPose* humanPose = nullptr;
    kinetra::HumanPose* bodyPose = nullptr;
    bool ownsHumanPose = false;
};

// The clip binding of one clip: the clip and, per value kind, its curve
// numbers in the Animator's value numbering.
struct AnimationClipBinding
{
    AnimationClip* clip = nullptr;
    uint32_t storedCurveCount = 0;
    const ClipCurveTables* tables = nullptr;
};

// What an Animator hands every animation playable it binds and evaluates.
struct AnimationBindingConstant
{
    const kinetra::ValueArrayConstant* values = nullptr;
    const kinetra::ValueArray* defaultValues = nullptr;
    const kinetra::AvatarConstant* avatar = nullptr;
    const dynamic_array<int32_t>* nodeValueMap = nullptr;
    const AnimationClipBinding* clipBindings = nullptr;
    uint32_t clipCount = 0;
    int32_t gravityWeightIndex = -1;
    // The value indexes of the Animator's own transform (-1 none).
    int32_t rootPositionIndex = -1;
    int32_t rootRotationIndex = -1;
    bool useStoredCurveCounts = false;
    bool rootMotion = false;
    bool humanoid = false;
    bool singleHumanPose = false;
};

// The frame input of an Animator, as evaluation reads it.
struct AvatarFrameInput
{
    float deltaTime = 0;
    int32_t targetIndex = 0;
    float targetNormalizedTime = 0;
    float targetEndTime = 1;
    bool singleHumanPose = false;
    bool applyAsVelocity = false;
    bool controllerFootFlag = false;
};

struct AnimationEvaluationInput
{
    const AvatarFrameInput* frame = nullptr;
    bool additive = false;
    // The parts of the human pose evaluated; null for all of them.
    const kinetra::HumanPoseMask* humanoidMask = nullptr;
    // Default values for values a clip leaves unanimated; null for none.
    const kinetra::ValueArray* defaultValues = nullptr;
};

// A clip that may fire events, as the graph gathers them with its weight.
struct AnimationClipInfo
{
    AnimationClip* clip = nullptr;
    float time = 0;
    float previousTime = 0;
    uint32_t stateInfo[8] = {};
    // The state that plays the clip: its full path and the state machine
    // that runs it (null for a clip no state machine plays).
    uint32_t stateFullPathID = 0;
    const kinetra::StateMachineMemory* stateMachine = nullptr;
    int32_t layer = 0;
    int32_t clipInstanceID = 0;
    float weight = 0;
    float cycleSpeed = 1;
};

// Outputs made for a binding constant's values, with a motion record when
// root motion is evaluated and a human pose (and a body pose) of their own
// for a humanoid avatar; all from one allocator.
EvaluationOutput* AllocEvaluationOutput(const kinetra::ValueArrayConstant& values, bool rootMotion,
                                        kinetra::memory::Allocator& allocator, bool humanPose = false,
                                        bool bodyPose = false);
EvaluationOutput* AllocEvaluationOutput(const kinetra::ValueArrayShape& shape, bool rootMotion,
                                        kinetra::memory::Allocator& allocator, bool humanPose = false,
                                        bool bodyPose = false);
// Whether a humanoid's outputs carry a body pose.
inline bool NeedsBodyPose(const AnimationBindingConstant& constant)
{
    return constant.humanoid && !constant.singleHumanPose;
}
void FreeEvaluationOutput(EvaluationOutput* output, kinetra::memory::Allocator& allocator);
// A human pose is copied through the humanoid mask (null: all of it).
void CopyEvaluationOutput(const EvaluationOutput& source, EvaluationOutput& destination, bool rootMotion,
                          const kinetra::HumanPoseMask* humanoidMask = nullptr);
// The input's humanoid mask, the full mask when it names none.
const kinetra::HumanPoseMask& HumanoidMaskOf(const AnimationEvaluationInput* input);
// Nothing written: the mask cleared and the motion reset.
void ClearEvaluationOutput(EvaluationOutput& output, bool rootMotion);

class AnimationPlayable : public Playable
{
public:
    AnimationPlayable();

    bool CanPrepareOffMainThread() const override { return false; }
    void ReleaseGCHandle() override;
    bool SetInputConnection(Playable* source, int port) override;

    virtual void BindEvaluationMemory(const AnimationBindingConstant& constant);
    virtual void Evaluate(const AnimationBindingConstant* constant, const AnimationEvaluationInput* input,
                          EvaluationOutput* output);
    virtual void CollectAnimationClips(dynamic_array<AnimationClip*>& clips);
    virtual void PrepareEvaluation(const AnimationBindingConstant* constant, EvaluationOutput* layerOutput);
    virtual void GatherClipInfos(dynamic_array<AnimationClipInfo>& infos, float weight);
    virtual void CollectControllerPlayables(dynamic_array<AnimatorControllerPlayable*>& list);
    virtual void CreateBehaviours(void* argument);
    virtual void DestroyBehaviours();
    virtual void ReleaseEvaluationMemory();
    virtual void RegisterAssetUsers(void* userList);
    virtual bool HasChanged() const;
    virtual Object* GetAsset() const { return nullptr; }
    virtual void SetClipFlags(int32_t) {}
    // The inputs' trees first, then this node, through the allocator that
    // made them.
    virtual void Teardown(kinetra::memory::Allocator& allocator);
    virtual void DestroySelf(kinetra::memory::Allocator& allocator);

    bool IsBound() const { return m_Bound; }
    void ClearChanged() { m_Changed = false; }
    // The input node of a port, null for an empty one.
    AnimationPlayable* GetAnimationInput(int port) const;

protected:
    bool m_Changed = false;
    kinetra::memory::KinetraAllocator m_Allocator{MemLabel::Animation};
    bool m_Bound = false;
};

// Connects without marking either node changed.
bool ConnectAnimationPlayables(Playable* source, Playable* target, int sourceOutputPort, int targetInputPort);
void DisconnectAnimationPlayable(AnimationPlayable* node, int inputPort);

// Made through an allocator, destroyed by DestroySelf.
template <class T>
T* NewAnimationPlayable(kinetra::memory::Allocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(T), alignof(T));
    return memory != nullptr ? new (memory) T() : nullptr;
}

// ReleaseGCHandle on the inputs' trees first, then on the node.
void ReleaseAnimationTree(AnimationPlayable* node);
// BindEvaluationMemory on the node and, in port order, every input's tree.
void BindAnimationTree(AnimationPlayable* node, const AnimationBindingConstant& constant);

class AnimationMixerPlayable final : public AnimationPlayable
{
public:
    void Evaluate(const AnimationBindingConstant* constant, const AnimationEvaluationInput* input,
                  EvaluationOutput* output) override;
};

class AnimationPosePlayable final : public AnimationPlayable
{
public:
    ~AnimationPosePlayable() override;
    void BindEvaluationMemory(const AnimationBindingConstant& constant) override;
    void Evaluate(const AnimationBindingConstant* constant, const AnimationEvaluationInput* input,
                  EvaluationOutput* output) override;
    void PrepareEvaluation(const AnimationBindingConstant* constant, EvaluationOutput* layerOutput) override;
    void ReleaseGCHandle() override;
    // The stored pose follows the value layout, so a rebind makes it anew.
    void ReleaseEvaluationMemory() override;

    void SetCapture(bool capture) { m_Capture = capture; }
    const EvaluationOutput* GetStoredPose() const { return m_Pose; }

private:
    bool m_Capture = false;
    EvaluationOutput* m_Pose = nullptr;
};
