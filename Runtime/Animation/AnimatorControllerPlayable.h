// Runs an animator controller inside an Animator's playable tree: holds the
// controller's compiled constant and its run-time memory (parameters, layer
// weights, one state machine per layer group), builds the sub-tree through
// which the state machines feed poses (one layer mixer, one two-input mixer
// per state machine and layer), steps the state machines once per frame
// and sets the layer weights, and answers parameter, layer and state
// queries. The evaluation core sees it as the state machines' graph.
#pragma once

#include "Runtime/Animation/AnimationLayerMixerPlayable.h"
#include "Runtime/Kinetra/StateMachine/StateMachine.h"

class RuntimeAnimatorController;

// The hide flags of a behaviour copy made for one controller playable.
constexpr uint32_t kBehaviourCopyHideFlags = 61;

// Results of parameter access.
enum AnimatorParameterStatus : int32_t
{
    kParameterDone = 1,
    kParameterWrongType = 2,
    kParameterMissing = 4,
    kParameterNoController = 8,
    kParameterDrivenByCurve = 16,
    kParameterNoControllerPlayable = 64,
};

// What the Animator reads of a state: its identity, times and speeds.
struct AnimatorStateInfo
{
    uint32_t fullPathHash = 0;
    uint32_t shortNameHash = 0;
    uint32_t pathHash = 0;
    float normalizedTime = 0;
    float length = 0;
    float speed = 1;
    float speedMultiplier = 1;
    uint32_t tagHash = 0;
    bool loop = false;
};

// Which state a layer's pending message set refers to.
enum StateMessageSide : int32_t
{
    kStateMessagesOfCurrent = 0,
    kStateMessagesOfNext = 1,
};

class AnimatorControllerPlayable final : public AnimationPlayable,
                                         public kinetra::StatePlayableGraph,
                                         public kinetra::IStateMachineBehaviourSender,
                                         public kinetra::BehaviourScripts
{
public:
    AnimatorControllerPlayable();
    ~AnimatorControllerPlayable() override;

    void SetController(RuntimeAnimatorController* controller);
    RuntimeAnimatorController* GetController() const { return m_Controller; }
    void Rebuild();
    void Update(float deltaTime);
    void AdvanceEvaluationState();
    bool IsControllerValid() const { return m_ControllerMemory != nullptr; }
    bool IsControllerValid() override { return m_ControllerMemory != nullptr; }
    kinetra::ControllerMemory* GetControllerMemory() const { return m_ControllerMemory; }
    kinetra::ControllerInput* GetControllerInput() const { return m_ControllerInput; }
    kinetra::ControllerWorkspace* GetWorkspace() const { return m_Workspace; }
    const kinetra::ControllerConstant* GetConstant() const { return m_Constant; }
    // The controller memory as one relocatable block from `allocator`, for
    // the recorder to copy frames into; nothing when it already is one.
    void CompactMemory(kinetra::memory::Allocator& allocator);
    size_t GetMemorySize() const { return m_MemorySize; }
    // A recorded memory copied in (in place when it fits), the memory held
    // so that the frame's clock does not advance it, and the states' trees
    // dropped for the state machines to wire again.
    void RestoreMemory(const dynamic_array<uint8_t>& source, kinetra::memory::Allocator& allocator);
    void SetHold(bool hold);
    bool IsHeld() const { return m_ControllerMemory != nullptr && m_ControllerMemory->m_InPlayback; }
    AnimationLayerMixerPlayable* GetLayerMixer() const;

    // Playable and AnimationPlayable operations.
    void PrepareFrame(const DirectorFrameData& frame) override;
    void ReleaseGCHandle() override;
    void BindEvaluationMemory(const AnimationBindingConstant& constant) override;
    void Evaluate(const AnimationBindingConstant* constant, const AnimationEvaluationInput* input,
                  EvaluationOutput* output) override;
    void CollectAnimationClips(dynamic_array<AnimationClip*>& clips) override;
    void PrepareEvaluation(const AnimationBindingConstant* constant, EvaluationOutput* layerOutput) override;
    void CollectControllerPlayables(dynamic_array<AnimatorControllerPlayable*>& list) override;
    // The controller's state-machine behaviours for this playable: shared
    // ones as they are, every other one copied (the copy hidden), once.
    void CreateBehaviours(void* argument) override;
    // The copies destroyed at once; shared behaviours stay.
    void DestroyBehaviours() override;
    void* GetMessageArgument() const { return m_MessageArgument; }
    void ReleaseEvaluationMemory() override;
    void RegisterAssetUsers(void* userList) override;
    Object* GetAsset() const override;
    void DestroySelf(kinetra::memory::Allocator& allocator) override;

    // Parameters by name hash.
    int32_t GetFloat(uint32_t id, float* out) const;
    int32_t SetFloat(uint32_t id, const float* value);
    int32_t GetInteger(uint32_t id, int32_t* out) const;
    int32_t SetInteger(uint32_t id, int32_t value);
    int32_t GetBool(uint32_t id, bool* out) const;
    int32_t SetBool(uint32_t id, const bool* value);
    int32_t ResetTrigger(uint32_t id);
    int32_t SetTrigger(uint32_t id);
    bool HasBehaviourInstances() const { return !m_Behaviours.empty(); }
    const dynamic_array<int32_t>& GetBehaviourInstances() const { return m_Behaviours; }
    // The behaviours of a layer's current or next state receive the
    // messages of that side's last step that are also in `mask`; true when
    // any method ran without an exception.
    bool SendStateMessages(int32_t layer, StateMessageSide side, uint32_t mask);

    // The evaluation core's view of the behaviours and their scripts.
    bool HasBehaviours() override { return HasBehaviourInstances(); }
    kinetra::BehaviourList GetBehaviours() override;
    kinetra::BehaviourDescription GetBehaviourDescription() override;
    bool IsReady(int32_t instanceID) override;
    int32_t GetMethodParameterCount(int32_t instanceID, int32_t slot) override;
    bool Invoke(int32_t instanceID, const kinetra::BehaviourCall& call, std::string& exception) override;

    // Layers and states.
    int32_t GetLayerCount() const;
    bool ValidateLayerIndex(int32_t index) const;
    bool IsInTransition(int32_t layer) const;
    const kinetra::LayerConstant* GetLayerConstant(int32_t layer) const;
    // which: 0 current, 1 next (only while in transition), 2 interrupted
    // (the state the memory holds for it, in a transition or not).
    bool GetStateInfo(int32_t layer, int32_t which, AnimatorStateInfo* out) const;
    bool FillStateInfo(int32_t layer, uint32_t state, AnimatorStateInfo* out) const;
    // The info of the state with that full path in the layer whose state
    // machine runs `machine`; false when no layer of this controller does.
    bool FillStateInfoOfMachine(const kinetra::StateMachineMemory* machine, uint32_t fullPathID,
                                AnimatorStateInfo* out) const;

    // The state machines' graph.
    kinetra::Playable* CreateMixer() override;
    kinetra::Playable* CreateClipPlayable(const kinetra::StateClip& clip) override;
    kinetra::Playable* CreatePoseCapture() override;
    bool Connect(kinetra::Playable* source, kinetra::Playable* destination, int32_t port) override;
    void Disconnect(kinetra::Playable* destination, int32_t port) override;
    void Release(kinetra::Playable* playable) override;
    int32_t GetInputCount(const kinetra::Playable* playable) override;
    kinetra::Playable* GetInput(const kinetra::Playable* playable, int32_t port) override;
    float GetInputWeight(const kinetra::Playable* playable, int32_t port) override;
    void SetInputWeight(kinetra::Playable* playable, int32_t port, float weight) override;
    kinetra::ClipInstance* GetClipInstance(kinetra::Playable* playable) override;

    using AnimationPlayable::GetInput;
    using AnimationPlayable::GetInputCount;

private:
    struct StateTable
    {
        ::Playable** mixers = nullptr;
        uint32_t count = 0;
    };
    void ReleaseMemory();
    void FreeControllerMemoryBlock();
    void BuildGraph();
    void FreeStateTables();
    void ResolveClips();
    // The sender's script objects, current for the next message.
    kinetra::BehaviourSender* PrepareSender();
    // A parameter's slot, or a status other than done.
    int32_t FindParameter(uint32_t id, bool setting, const kinetra::ValueConstant** slot) const;
    // A node made for the state machines, bound at once when the tree is.
    template <class T>
    T* MakeNode();

    RuntimeAnimatorController* m_Controller = nullptr;
    const kinetra::ControllerConstant* m_Constant = nullptr;
    kinetra::ControllerInput* m_ControllerInput = nullptr;
    kinetra::ControllerMemory* m_ControllerMemory = nullptr;
    kinetra::ControllerWorkspace* m_Workspace = nullptr;
    // Not 0 when the memory is a compact block of this size from
    // m_MemoryAllocator.
    size_t m_MemorySize = 0;
    kinetra::memory::Allocator* m_MemoryAllocator = nullptr;
    dynamic_array<int32_t> m_Behaviours{MemLabel::DynamicArray};
    void* m_MessageArgument = nullptr;
    kinetra::BehaviourSender m_Sender;
    StateTable* m_StateTables = nullptr;
    uint32_t m_StateTableCount = 0;
    dynamic_array<kinetra::StateClip> m_Clips{MemLabel::Animation};
    dynamic_array<float> m_MotionSetWeights{MemLabel::Animation};
    const AnimationBindingConstant* m_BindingConstant = nullptr;
};
