/*
 * Runs an animator controller as a node of the playable graph. Rebuild turns the controller's
 * constant into input, memory and workspace, resolves the clips and builds a layer mixer with a
 * mixer per layer. Each frame PrepareFrame steps the state machines through Update, which hands
 * this object to them as their graph, so they create and wire state nodes through the methods at
 * the end. PrepareEvaluation then sets up the layers, and Evaluate copies curve-driven floats back
 * into the parameters. The parameter and state queries read the same controller memory, and a null
 * m_Constant means nothing is built.
 */
#include "Runtime/Animation/AnimatorControllerPlayable.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationClipPlayable.h"
#include "Runtime/Animation/ClipBindingSet.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Kinetra/Blob/BlobBuilder.h"
#include "Runtime/Core/Text/FormatString.h"
#include "Runtime/Objects/Lifecycle/CloneObject.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingClasses.h"

namespace
{
::Playable* AsNode(kinetra::Playable* playable)
{
    // The animation core handles nodes as opaque kinetra::Playable pointers. The cast adjusts no
    // address, so the pointer must be one that AsCore produced.
    return reinterpret_cast<::Playable*>(playable);
}
const ::Playable* AsNode(const kinetra::Playable* playable)
{
    return reinterpret_cast<const ::Playable*>(playable);
}
// Takes the ::Playable base, not the derived node, so the compiler converts a derived pointer to
// that base before the reinterpret_cast. AsNode can then recover it exactly.
kinetra::Playable* AsCore(::Playable* playable)
{
    return reinterpret_cast<kinetra::Playable*>(playable);
}
} // namespace

AnimatorControllerPlayable::AnimatorControllerPlayable() = default;

AnimatorControllerPlayable::~AnimatorControllerPlayable()
{
    ReleaseMemory();
    FreeStateTables();
}

// Null until BuildGraph has connected a mixer to input 0. The qualified GetInputCount is needed
// because this class declares its own overload for core playables, which hides the inherited one.
AnimationLayerMixerPlayable* AnimatorControllerPlayable::GetLayerMixer() const
{
    return AnimationPlayable::GetInputCount() > 0 ? dynamic_cast<AnimationLayerMixerPlayable*>(GetAnimationInput(0))
                                                  : nullptr;
}

void AnimatorControllerPlayable::SetController(RuntimeAnimatorController* controller)
{
    // Setting the same controller keeps parameters and states as they are. If that controller's
    // constant has changed meanwhile, PrepareFrame or ReleaseEvaluationMemory notices and
    // rebuilds.
    if (controller == m_Controller)
        return;
    m_Controller = controller;
    Rebuild();
}

// The memory has two forms, told apart by m_MemorySize. Zero means the structure
// AllocControllerMemory made in m_Allocator, which FreeControllerMemory takes apart. Any other
// value means one flat block from m_MemoryAllocator, released in a single call. The fields are
// reset together so that the next memory starts in the first form.
void AnimatorControllerPlayable::FreeControllerMemoryBlock()
{
    if (m_MemorySize != 0)
    {
        if (m_MemoryAllocator != nullptr)
            m_MemoryAllocator->Deallocate(m_ControllerMemory);
    }
    else
        kinetra::FreeControllerMemory(m_ControllerMemory, m_Allocator);
    m_ControllerMemory = nullptr;
    m_MemorySize = 0;
    m_MemoryAllocator = nullptr;
}

// Replaces the controller memory with one contiguous copy of the same content, taken from the
// given allocator. Memory that is already flat is left alone, and if the blob or the block cannot
// be made the existing memory stays in use.
void AnimatorControllerPlayable::CompactMemory(kinetra::memory::Allocator& allocator)
{
    if (m_ControllerMemory == nullptr || m_MemorySize != 0)
        return;
    dynamic_array<uint8_t> blob(MemLabel::TempAlloc);
    if (!kinetra::BuildBlob(*m_ControllerMemory, kinetra::NativeByteOrder(), false, blob) || blob.empty())
        return;
    void* block = allocator.Allocate(blob.size(), 16);
    if (block == nullptr)
        return;
    std::memcpy(block, blob.data(), blob.size());
    // Freed only now, when the copy is complete. From here the non-zero m_MemorySize tells
    // FreeControllerMemoryBlock to use the new allocator.
    kinetra::FreeControllerMemory(m_ControllerMemory, m_Allocator);
    m_ControllerMemory = static_cast<kinetra::ControllerMemory*>(block);
    m_MemorySize = blob.size();
    m_MemoryAllocator = &allocator;
}

// Overwrites the controller memory with a recorded snapshot and puts the controller on hold. A
// snapshot smaller than the ControllerMemory header is ignored, as is one that arrives before any
// memory was built.
void AnimatorControllerPlayable::RestoreMemory(const dynamic_array<uint8_t>& source,
                                               kinetra::memory::Allocator& allocator)
{
    if (m_ControllerMemory == nullptr || source.size() < sizeof(kinetra::ControllerMemory))
        return;
    // The present block is reused only if it is flat, large enough and from the same allocator.
    // With a 512-byte block, a 480-byte snapshot is copied in place and m_MemorySize stays 512,
    // still the capacity, while a 600-byte one gets a new block.
    if (m_MemorySize == 0 || source.size() > m_MemorySize || m_MemoryAllocator != &allocator)
    {
        void* block = allocator.Allocate(source.size(), 16);
        // The old memory is released after this check, so a failed allocation leaves the
        // controller in its previous state.
        if (block == nullptr)
            return;
        FreeControllerMemoryBlock();
        m_ControllerMemory = static_cast<kinetra::ControllerMemory*>(block);
        m_MemorySize = source.size();
        m_MemoryAllocator = &allocator;
    }
    // The copy is relocatable: it works where it lands.
    std::memcpy(static_cast<void*>(m_ControllerMemory), source.data(), source.size());
    // Held: the recorder drives it until playback stops.
    m_ControllerMemory->m_InPlayback = true;
    // The state machines wire their states again from the restored memory.
    for (uint32_t i = 0; i < m_StateTableCount; ++i)
        for (uint32_t j = 0; j < m_StateTables[i].count; ++j)
        {
            // Only the inputs of the mixer are removed. The mixer itself stays connected to the
            // layer mixer and listed in the table, ready for the state machine to attach nodes
            // again.
            auto* mixer = static_cast<AnimationPlayable*>(m_StateTables[i].mixers[j]);
            if (mixer == nullptr)
                continue;
            // Counting down keeps the lower port numbers valid even if a disconnect shortens the
            // list.
            for (int port = mixer->GetInputCount() - 1; port >= 0; --port)
                if (AnimationPlayable* input = mixer->GetAnimationInput(port))
                {
                    DisconnectAnimationPlayable(mixer, port);
                    ReleaseAnimationTree(input);
                    input->Teardown(m_Allocator);
                }
        }
}

// While held, PrepareFrame returns before Update, so time does not advance the state machines. The
// flag lives in the controller memory: a rebuild discards it, and RestoreMemory sets it again
// after its copy has overwritten it.
void AnimatorControllerPlayable::SetHold(bool hold)
{
    if (m_ControllerMemory != nullptr)
        m_ControllerMemory->m_InPlayback = hold;
}

// Returns to the state with nothing built, and also serves Rebuild as the cleanup after a partly
// failed allocation. The graph nodes are not touched here; BuildGraph removes them.
void AnimatorControllerPlayable::ReleaseMemory()
{
    kinetra::FreeControllerInput(m_ControllerInput, m_Allocator);
    FreeControllerMemoryBlock();
    // The mixers pointers in the state tables point into this workspace, so the tables must not be
    // used after this and are dropped below.
    kinetra::FreeControllerWorkspace(m_Workspace, m_Allocator);
    m_ControllerInput = nullptr;
    m_ControllerMemory = nullptr;
    m_Workspace = nullptr;
    m_Constant = nullptr;
    // The table array is sized for this constant's state machines; the
    // next constant may have more.
    FreeStateTables();
}

// Frees the table array only. The mixers lists its entries point to belong to the workspace, and
// the nodes in those lists belong to the graph.
void AnimatorControllerPlayable::FreeStateTables()
{
    m_Allocator.Deallocate(m_StateTables);
    m_StateTables = nullptr;
    m_StateTableCount = 0;
}

// Starts the controller over: parameters return to their defaults, layer weights to their default
// weights, and the state machines to fresh memory. The old memory goes first, then the new is
// filled, and the graph comes last because BuildGraph needs both the constant and the workspace.
void AnimatorControllerPlayable::Rebuild()
{
    ReleaseMemory();
    const kinetra::ControllerConstant* constant =
        m_Controller != nullptr ? m_Controller->GetControllerConstant() : nullptr;
    if (constant != nullptr)
    {
        m_ControllerInput = kinetra::AllocControllerInput(*constant, m_Allocator);
        m_ControllerMemory = kinetra::AllocControllerMemory(*constant, m_Allocator);
        m_Workspace = kinetra::AllocControllerWorkspace(*constant, m_Allocator);
        // All three or none: if one allocation fails the others are released and m_Constant stays
        // null. BuildGraph then removes the old nodes and builds nothing.
        if (m_ControllerInput == nullptr || m_ControllerMemory == nullptr || m_Workspace == nullptr)
            ReleaseMemory();
        else
        {
            m_Constant = constant;
            for (uint32_t i = 0; i < constant->m_LayerArray.count; ++i)
                m_ControllerMemory->m_LayerWeights[i] = constant->m_LayerArray[i]->m_DefaultWeight;
            if (!constant->m_DefaultValues.IsNull() && !m_ControllerMemory->m_Values.IsNull())
                kinetra::CopyValueArray(*constant->m_DefaultValues.Get(), *m_ControllerMemory->m_Values.Get());
        }
    }
    // Both calls also run without a controller or constant. The clip list is then emptied or
    // refreshed, and the nodes of the previous controller are taken down.
    ResolveClips();
    BuildGraph();
}

// Fills the list that Update hands to the state machines, one entry per clip ID and in the same
// order. An ID that does not resolve to a clip still gets an entry, with a null clip, instance ID
// 0 and length 0, so the entries after it keep their positions.
void AnimatorControllerPlayable::ResolveClips()
{
    m_Clips.clear();
    if (m_Controller == nullptr)
        return;
    for (int32_t id : m_Controller->GetAnimationClipIDs())
    {
        kinetra::StateClip clip;
        auto* object = dynamic_cast<AnimationClip*>(PPtrToObject(id));
        clip.clip = object;
        clip.instanceID = object != nullptr ? id : 0;
        clip.length = object != nullptr ? object->GetDuration() : 0.0f;
        m_Clips.push_back(clip);
    }
}

// Creates a node and, when evaluation memory is already bound, binds the node at once. The state
// machines create nodes while the graph is running, after the binding constant was handed over.
// Returns null if the node cannot be created.
template <class T>
T* AnimatorControllerPlayable::MakeNode()
{
    T* node = NewAnimationPlayable<T>(m_Allocator);
    if (node != nullptr && m_Bound && m_BindingConstant != nullptr)
        node->BindEvaluationMemory(*m_BindingConstant);
    return node;
}

// Builds the fixed part of the graph: this node takes the layer mixer as input 0, and the layer
// mixer takes one mixer per layer. What hangs below the layer mixers is added later by the state
// machines. Anything left from an earlier build is disconnected, released and torn down first.
void AnimatorControllerPlayable::BuildGraph()
{
    for (int port = AnimationPlayable::GetInputCount() - 1; port >= 0; --port)
        if (AnimationPlayable* input = GetAnimationInput(port))
        {
            DisconnectAnimationPlayable(this, port);
            ReleaseAnimationTree(input);
            input->Teardown(m_Allocator);
        }
    if (m_Constant == nullptr)
        return;
    auto* layerMixer = NewAnimationPlayable<AnimationLayerMixerPlayable>(m_Allocator);
    if (layerMixer == nullptr)
        return;
    // After an earlier build port 0 already exists and is used again, because GetLayerMixer looks
    // only at input 0. The value -1 is passed when there is no port yet.
    ConnectAnimationPlayables(layerMixer, this, -1, AnimationPlayable::GetInputCount() == 0 ? -1 : 0);

    const uint32_t machines = m_Constant->m_StateMachineArray.count;
    // ReleaseMemory dropped the table of the previous constant, so the new one has exactly one
    // entry per state machine of this constant.
    if (m_StateTables == nullptr && machines != 0)
    {
        m_StateTables = static_cast<StateTable*>(m_Allocator.Allocate(sizeof(StateTable) * machines, 8));
        if (m_StateTables == nullptr)
            return;
        std::memset(static_cast<void*>(m_StateTables), 0, sizeof(StateTable) * machines);
    }
    m_StateTableCount = machines;
    // The mixers of a state machine are its workspace's machine playables.
    for (uint32_t i = 0; i < machines; ++i)
    {
        m_StateTables[i] = StateTable();
        // A machine without an output keeps an empty table entry. Its count of 0 makes the loops
        // here and in RestoreMemory pass over it.
        if (m_Workspace == nullptr || i >= m_Workspace->stateMachineCount || m_Workspace->outputs[i] == nullptr)
            continue;
        kinetra::StateMachineOutput& output = *m_Workspace->outputs[i];
        // This is an alias, not a copy: a mixer written into the table below is at the same time
        // placed in the state machine's output, where the stepping code receives it.
        m_StateTables[i].mixers = reinterpret_cast<::Playable**>(output.machinePlayables);
        m_StateTables[i].count = output.machinePlayables != nullptr ? output.motionSetCount : 0;
        for (uint32_t set = 0; set < m_StateTables[i].count; ++set)
            m_StateTables[i].mixers[set] = nullptr;
    }
    for (uint32_t layer = 0; layer < m_Constant->m_LayerArray.count; ++layer)
    {
        const kinetra::LayerConstant& constant = *m_Constant->m_LayerArray[layer].Get();
        for (uint32_t j = 0; j < machines; ++j)
        {
            // A layer names a single state machine, so it gets at most one mixer, and none if its
            // index is out of range. Several layers may name the same machine and differ in their
            // motion set.
            if (constant.m_StateMachineIndex != j)
                continue;
            auto* mixer = NewAnimationPlayable<AnimationMixerPlayable>(m_Allocator);
            if (mixer == nullptr)
                continue;
            // Layers are connected in ascending order, because Update and PrepareEvaluation use
            // the layer index as the input port of the layer mixer.
            ConnectAnimationPlayables(mixer, layerMixer, -1, -1);
            // Gives the mixer two empty input ports.
            mixer->Playable::SetInputConnection(nullptr, -1);
            mixer->Playable::SetInputConnection(nullptr, -1);
            mixer->ClearChanged();
            // The motion set index picks the slot. With two layers on machine 0 using sets 0 and
            // 1, their mixers land in mixers[0] and mixers[1] of table 0.
            if (constant.m_MotionSetIndex < m_StateTables[j].count)
                m_StateTables[j].mixers[constant.m_MotionSetIndex] = mixer;
        }
    }
    layerMixer->ClearChanged();
}

// Advances the state machines by the time that passed since the previous frame. Nothing happens
// without a controller, a built graph and memory.
void AnimatorControllerPlayable::PrepareFrame(const DirectorFrameData& frame)
{
    if (m_Controller == nullptr || AnimationPlayable::GetInputCount() == 0 || GetAnimationInput(0) == nullptr ||
        m_ControllerMemory == nullptr)
        return;
    // The controller may give another constant than the one the memory was sized for. Stepping
    // with the old memory would use wrong counts and indexes, so everything is rebuilt first, and
    // the rebuild may end without memory.
    if (m_Controller->GetControllerConstant() != m_Constant)
    {
        Rebuild();
        if (m_ControllerMemory == nullptr)
            return;
    }
    if (m_ControllerMemory->m_InPlayback)
        return;
    const float delta = float(frame.time - frame.previousTime);
    // m_FirstEval stays 0 through frames with no elapsed time and becomes 1 on the first frame
    // that has some. AdvanceEvaluationState later moves it to 2. A zero delta still reaches
    // Update.
    if (m_ControllerMemory->m_FirstEval == 0 && delta != 0)
        m_ControllerMemory->m_FirstEval = 1;
    Update(delta);
}

// Steps each state machine once, then clears the consumed triggers and passes the resulting
// weights to the layer mixer. A negative delta is passed on as it is.
void AnimatorControllerPlayable::Update(float deltaTime)
{
    if (m_Controller == nullptr || m_Constant == nullptr || m_ControllerMemory == nullptr || m_Workspace == nullptr)
        return;
    kinetra::ControllerWorkspace& workspace = *m_Workspace;
    // The flags are shared by all machines and gathered over this whole update, so they are
    // cleared once here and not per machine.
    if (workspace.triggerResetFlags != nullptr)
        std::memset(workspace.triggerResetFlags, 0, workspace.boolCount);
    const kinetra::ControllerConstant& constant = *m_Constant;
    const uint32_t layers = constant.m_LayerArray.count;
    for (uint32_t i = 0; i < constant.m_StateMachineArray.count && i < workspace.stateMachineCount; ++i)
    {
        const kinetra::StateMachineConstant& machine = *constant.m_StateMachineArray[i].Get();
        int32_t firstLayer = -1;
        // Each machine's weights start from nothing: a motion set that no
        // layer of this machine uses weighs 0, whatever the last machine had.
        m_MotionSetWeights.resize_uninitialized(machine.m_MotionSetCount);
        std::fill(m_MotionSetWeights.begin(), m_MotionSetWeights.end(), 0.0f);
        for (uint32_t j = 0; j < layers; ++j)
        {
            const kinetra::LayerConstant& layer = *constant.m_LayerArray[j].Get();
            if (layer.m_StateMachineIndex != i || layer.m_MotionSetIndex >= machine.m_MotionSetCount)
                continue;
            // Motion set 0 has full weight and its first layer stands for the machine. Other sets
            // count only if they drive the timing. For a machine with three sets, where layer 0
            // uses set 0 and layer 1 uses set 1 with synced timing at weight 0.6, the weights
            // become 1, 0.6 and 0, and firstLayer is 0.
            if (layer.m_MotionSetIndex == 0)
            {
                m_MotionSetWeights[0] = 1.0f;
                if (firstLayer == -1)
                    firstLayer = int32_t(j);
            }
            else
                m_MotionSetWeights[layer.m_MotionSetIndex] =
                    layer.m_SyncedDrivesTiming ? m_ControllerMemory->m_LayerWeights[j] : 0.0f;
        }
        kinetra::StateMachineInput input;
        input.deltaTime = deltaTime;
        input.clips = m_Clips.data();
        input.clipCount = uint32_t(m_Clips.size());
        input.speed = m_ControllerInput->m_Speed;
        input.values = m_ControllerMemory->m_Values.Get();
        input.motionSetWeights = m_MotionSetWeights.data();
        // Without a layer on motion set 0 the machine is stepped as layer 0. The jump request is
        // set only if the input has an entry for that layer.
        const int32_t layerIndex = firstLayer >= 0 ? firstLayer : 0;
        if (uint32_t(layerIndex) < m_ControllerInput->m_LayerCount)
            input.jumpRequest = m_ControllerInput->m_JumpRequests.Get() + layerIndex;
        input.firstEval = m_ControllerMemory->m_FirstEval;
        input.layerIndex = layerIndex;
        // Through this pointer the state machine calls CreateMixer, CreateClipPlayable, Connect
        // and the related methods below to build its states.
        input.graph = this;
        input.sender = PrepareSender();
        kinetra::StateMachineWorkspace& machineWorkspace = *workspace.workspaces[i];
        machineWorkspace.values = constant.m_Values.Get();
        machineWorkspace.triggerResetFlags = workspace.triggerResetFlags;
        kinetra::StepLayerStateMachine(machine, input, *workspace.outputs[i],
                                       *m_ControllerMemory->m_StateMachineMemory[i].Get(), machineWorkspace);
        // The step was given this object and a message sender, so the controller may no longer be
        // valid when it returns. Nothing may read the memory or the workspace before this check.
        // Leaving here also skips the trigger cleanup and the layer weights.
        if (!IsControllerValid())
            return;
    }
    // Runs after the last machine, so a trigger consumed by one machine can still be seen by the
    // others in the same update.
    kinetra::ClearConsumedTriggers(workspace, *m_ControllerMemory->m_Values.Get());

    AnimationLayerMixerPlayable* layerMixer = GetLayerMixer();
    if (layerMixer == nullptr)
        return;
    for (uint32_t i = 0; i < layers && int(i) < layerMixer->GetInputCount(); ++i)
    {
        const kinetra::LayerConstant& layer = *constant.m_LayerArray[i].Get();
        float weight = 1.0f;
        // The first layer is the base and has weight 1, whatever m_LayerWeights[0] holds.
        if (i != 0)
        {
            const kinetra::StateMachineMemory* memory =
                layer.m_StateMachineIndex < m_ControllerMemory->m_StateMachineMemory.count
                    ? m_ControllerMemory->m_StateMachineMemory[layer.m_StateMachineIndex].Get()
                    : nullptr;
            const float setWeight = memory != nullptr && layer.m_MotionSetIndex < memory->m_MotionSetCount
                                        ? memory->m_MotionSetAutoWeightArray.Get()[layer.m_MotionSetIndex]
                                        : 0.0f;
            // The state machine's own weight for the motion set scales the layer weight: 0.5 from
            // the set and 0.8 for the layer give 0.4. A layer without a valid machine or motion
            // set gets 0 and contributes nothing.
            weight = setWeight * m_ControllerMemory->m_LayerWeights[i];
        }
        Playable::SetInputWeight(layerMixer, int(i), weight);
        layerMixer->GetLayer(i)->additive = layer.m_BlendingMode == 1;
    }
}

// Ends the first evaluation by moving m_FirstEval from 1 to 2. The values 0, no time elapsed yet,
// and 2 are left as they are.
void AnimatorControllerPlayable::AdvanceEvaluationState()
{
    if (m_Controller != nullptr && m_ControllerMemory != nullptr && m_ControllerMemory->m_FirstEval == 1)
        m_ControllerMemory->m_FirstEval = 2;
}

// For a bound node this drops the controller, and the Rebuild with no controller frees the memory
// and takes down the graph below. m_Bound stays set, so it is the null m_BindingConstant that
// keeps MakeNode from binding later nodes.
void AnimatorControllerPlayable::ReleaseGCHandle()
{
    if (m_Bound && m_Controller != nullptr)
    {
        m_Controller = nullptr;
        Rebuild();
    }
    m_BindingConstant = nullptr;
    AnimationPlayable::ReleaseGCHandle();
}

void AnimatorControllerPlayable::BindEvaluationMemory(const AnimationBindingConstant& constant)
{
    // Only the address is kept, so the constant must stay alive until ReleaseGCHandle clears it or
    // another one is bound. Nodes created from now on are bound to it.
    m_BindingConstant = &constant;
    m_Bound = true;
}

// The inputs are evaluated first because the parameter loop reads the output values they have just
// written.
void AnimatorControllerPlayable::Evaluate(const AnimationBindingConstant* constant,
                                          const AnimationEvaluationInput* input, EvaluationOutput* output)
{
    for (int i = 0; i < AnimationPlayable::GetInputCount(); ++i)
        if (AnimationPlayable* node = GetAnimationInput(i))
            node->Evaluate(constant, input, output);
    // Parameters driven by animated floats take the output's value whether or
    // not a clip wrote it: a value no clip animates holds the default the
    // previous frame filled in, so a state without the curve falls back to it.
    const ClipBindingSet* bindings = m_Controller != nullptr ? m_Controller->GetAnimationSetBindings() : nullptr;
    if (bindings == nullptr || m_Constant == nullptr || m_ControllerMemory == nullptr || m_Constant->m_Values.IsNull())
        return;
    const kinetra::ValueArrayConstant& layout = *m_Constant->m_Values.Get();
    kinetra::ValueArray& values = *m_ControllerMemory->m_Values.Get();
    for (uint32_t p = 0; p < layout.m_ValueArray.count && p < bindings->parameterMap.size(); ++p)
    {
        // The map gives, per parameter, the output float that drives it, or a negative number for
        // none. If parameter 3 is a float at slot index 1 and parameterMap[3] is 7, output float 7
        // is copied to m_FloatValues[1]. Parameters of other types are skipped even when mapped.
        const int32_t driver = bindings->parameterMap[p];
        const kinetra::ValueConstant& slot = layout.m_ValueArray[p];
        if (driver < 0 || slot.m_Type != kinetra::kFloatValue || uint32_t(driver) >= output->values->m_FloatCount ||
            slot.m_Index >= values.m_FloatCount)
            continue;
        values.m_FloatValues.Get()[slot.m_Index] = output->values->m_FloatValues.Get()[driver];
    }
}

// Resolves the IDs afresh instead of using m_Clips. An ID that is not a loaded clip adds a null
// entry, so the caller must expect nulls.
void AnimatorControllerPlayable::CollectAnimationClips(dynamic_array<AnimationClip*>& clips)
{
    if (m_Controller == nullptr || m_ControllerMemory == nullptr)
        return;
    for (int32_t id : m_Controller->GetAnimationClipIDs())
        clips.push_back(dynamic_cast<AnimationClip*>(PPtrToObject(id)));
}

void AnimatorControllerPlayable::PrepareEvaluation(const AnimationBindingConstant* constant, EvaluationOutput*)
{
    AnimationLayerMixerPlayable* layerMixer = GetLayerMixer();
    if (m_Controller == nullptr || layerMixer == nullptr)
        return;
    m_Changed = false;
    layerMixer->ClearChanged();
    const uint32_t layers = m_Constant != nullptr ? m_Constant->m_LayerArray.count : 0;
    for (int i = 0; i < layerMixer->GetInputCount(); ++i)
        if (AnimationPlayable* layer = layerMixer->GetAnimationInput(i))
        {
            // Each layer prepares against its own output in the layer mixer rather than the output
            // passed in, which keeps the layers apart until they are mixed.
            layer->PrepareEvaluation(constant, layerMixer->GetLayerOutput(size_t(i)));
            // The mask is a pointer into the constant, not a copy. It is valid only as long as
            // this constant, and is set again at every preparation.
            if (uint32_t(i) < layers)
                layerMixer->GetLayer(unsigned(i))->humanoidMask = &m_Constant->m_LayerArray[uint32_t(i)]->m_BodyMask;
        }
}

namespace
{
// A state-machine behaviour's script class, when the object is one.
ScriptingClassPtr BehaviourClassOf(Object* object)
{
    auto* behaviour = dynamic_cast<MonoBehaviour*>(object);
    return behaviour != nullptr ? behaviour->GetClass() : nullptr;
}

// False for a null class, and also when the attribute class itself is not available. Such a
// behaviour is then treated as not shared and gets copied.
bool IsSharedBetweenAnimators(ScriptingClassPtr klass)
{
    ScriptingClassPtr shared = GetCoreScriptingClasses().sharedBetweenAnimatorsAttribute;
    return klass != nullptr && shared != nullptr && scripting_class_has_attribute(klass, shared);
}
} // namespace

// Creates the behaviour list once: a list that already has entries is kept until DestroyBehaviours
// clears it. The base call runs in either case.
void AnimatorControllerPlayable::CreateBehaviours(void* argument)
{
    if (m_Controller != nullptr && m_Behaviours.empty() && m_Controller->GetControllerConstant() != nullptr)
    {
        const dynamic_array<int32_t>& ids = m_Controller->GetBehaviourIDs();
        m_Behaviours.reserve(ids.size());
        m_MessageArgument = argument;
        for (int32_t id : ids)
        {
            Object* object = PPtrToObject(id);
            ScriptingClassPtr klass = BehaviourClassOf(object);
            // The states name behaviours by their position in the list, so
            // one that cannot be used keeps its place as 0.
            if (klass == nullptr)
            {
                m_Behaviours.push_back(0);
                continue;
            }
            // A shared behaviour serves every Animator as it is; any other is
            // this Animator's own copy.
            if (IsSharedBetweenAnimators(klass))
            {
                m_Behaviours.push_back(id);
                continue;
            }
            Object* clone = CloneObject(object);
            // The list stores instance IDs rather than pointers. A copy that failed or is not a
            // MonoBehaviour keeps its place as 0.
            m_Behaviours.push_back(dynamic_cast<MonoBehaviour*>(clone) != nullptr ? clone->GetInstanceID() : 0);
            if (clone != nullptr)
                clone->SetHideFlags(kBehaviourCopyHideFlags);
        }
    }
    AnimationPlayable::CreateBehaviours(argument);
}

// Destroys only this Animator's own copies, using the same attribute test that CreateBehaviours
// used. Shared behaviours are the controller's originals and must survive, because other Animators
// use them. IDs that no longer resolve are skipped.
void AnimatorControllerPlayable::DestroyBehaviours()
{
    for (int32_t id : m_Behaviours)
    {
        Object* object = PPtrToObject(id);
        if (object != nullptr && !IsSharedBetweenAnimators(BehaviourClassOf(object)))
            DestroyObjectImmediateChecked(object, false);
    }
    m_Behaviours.clear();
    AnimationPlayable::DestroyBehaviours();
}

void AnimatorControllerPlayable::CollectControllerPlayables(dynamic_array<AnimatorControllerPlayable*>& list)
{
    list.push_back(this);
    AnimationPlayable::CollectControllerPlayables(list);
}

void AnimatorControllerPlayable::ReleaseEvaluationMemory()
{
    // A constant that changed, or that the controller gives only now.
    if (m_Controller != nullptr && m_Controller->GetControllerConstant() != m_Constant)
        Rebuild();
    AnimationPlayable::ReleaseEvaluationMemory();
}

// The untyped pointer must really point to a UserList, since the cast is not checked. Linking it
// to the controller's list ties the holder of userList to this asset.
void AnimatorControllerPlayable::RegisterAssetUsers(void* userList)
{
    if (m_Controller != nullptr && userList != nullptr)
        UserList::AddUser(m_Controller->GetUserList(), *static_cast<UserList*>(userList));
    AnimationPlayable::RegisterAssetUsers(userList);
}

Object* AnimatorControllerPlayable::GetAsset() const
{
    return m_Controller;
}

void AnimatorControllerPlayable::DestroySelf(kinetra::memory::Allocator& allocator)
{
    // Freed before the base call, while the pointer and its allocator are still members of a live
    // object. The pointer and count are reset, so a later call finds nothing left to free.
    FreeStateTables();
    AnimationPlayable::DestroySelf(allocator);
}

// Looks up a parameter by ID for all the getters and setters. The slot is written only when the
// result is kParameterDone, so callers must check the status before using it. Its m_Index counts
// within the array of its own type: the third parameter may well be float number 1.
int32_t AnimatorControllerPlayable::FindParameter(uint32_t id, bool setting, const kinetra::ValueConstant** slot) const
{
    if (!IsControllerValid() || m_Constant == nullptr || m_Constant->m_Values.IsNull())
        return kParameterNoController;
    const int32_t index = kinetra::IndexOfValueId(m_Constant->m_Values.Get(), id);
    if (index == -1)
        return kParameterMissing;
    // A parameter driven by an animation curve can be read but not set, because Evaluate would
    // overwrite the value from the curve.
    if (setting)
        if (const ClipBindingSet* bindings = m_Controller->GetAnimationSetBindings())
            if (size_t(index) < bindings->parameterMap.size() && bindings->parameterMap[size_t(index)] != -1)
                return kParameterDrivenByCurve;
    *slot = &m_Constant->m_Values->m_ValueArray[uint32_t(index)];
    return kParameterDone;
}

// The result is cleared first, so every failure leaves 0 in it. The type test must come before the
// index is used, since the index has a meaning only in the array of the slot's type.
int32_t AnimatorControllerPlayable::GetFloat(uint32_t id, float* out) const
{
    *out = 0;
    const kinetra::ValueConstant* slot = nullptr;
    const int32_t status = FindParameter(id, false, &slot);
    if (status != kParameterDone)
        return status;
    const kinetra::ValueArray& values = *m_ControllerMemory->m_Values.Get();
    if (slot->m_Type != kinetra::kFloatValue || slot->m_Index >= values.m_FloatCount)
        return kParameterWrongType;
    *out = values.m_FloatValues.Get()[slot->m_Index];
    return kParameterDone;
}

int32_t AnimatorControllerPlayable::SetFloat(uint32_t id, const float* value)
{
    const kinetra::ValueConstant* slot = nullptr;
    const int32_t status = FindParameter(id, true, &slot);
    if (status != kParameterDone)
        return status;
    kinetra::ValueArray& values = *m_ControllerMemory->m_Values.Get();
    if (slot->m_Type != kinetra::kFloatValue || slot->m_Index >= values.m_FloatCount)
        return kParameterWrongType;
    values.m_FloatValues.Get()[slot->m_Index] = *value;
    return kParameterDone;
}

// Works like GetFloat on the integer array. A float parameter is not converted but answered with
// kParameterWrongType.
int32_t AnimatorControllerPlayable::GetInteger(uint32_t id, int32_t* out) const
{
    *out = 0;
    const kinetra::ValueConstant* slot = nullptr;
    const int32_t status = FindParameter(id, false, &slot);
    if (status != kParameterDone)
        return status;
    const kinetra::ValueArray& values = *m_ControllerMemory->m_Values.Get();
    if (slot->m_Type != kinetra::kIntValue || slot->m_Index >= values.m_IntCount)
        return kParameterWrongType;
    *out = values.m_IntValues.Get()[slot->m_Index];
    return kParameterDone;
}

int32_t AnimatorControllerPlayable::SetInteger(uint32_t id, int32_t value)
{
    const kinetra::ValueConstant* slot = nullptr;
    const int32_t status = FindParameter(id, true, &slot);
    if (status != kParameterDone)
        return status;
    kinetra::ValueArray& values = *m_ControllerMemory->m_Values.Get();
    if (slot->m_Type != kinetra::kIntValue || slot->m_Index >= values.m_IntCount)
        return kParameterWrongType;
    values.m_IntValues.Get()[slot->m_Index] = value;
    return kParameterDone;
}

// Triggers are stored among the bools, so both types are accepted here and in SetBool.
int32_t AnimatorControllerPlayable::GetBool(uint32_t id, bool* out) const
{
    *out = false;
    const kinetra::ValueConstant* slot = nullptr;
    const int32_t status = FindParameter(id, false, &slot);
    if (status != kParameterDone)
        return status;
    const kinetra::ValueArray& values = *m_ControllerMemory->m_Values.Get();
    if ((slot->m_Type != kinetra::kBoolValue && slot->m_Type != kinetra::kTriggerValue) ||
        slot->m_Index >= values.m_BoolCount)
        return kParameterWrongType;
    *out = values.m_BoolValues.Get()[slot->m_Index] != 0;
    return kParameterDone;
}

int32_t AnimatorControllerPlayable::SetBool(uint32_t id, const bool* value)
{
    const kinetra::ValueConstant* slot = nullptr;
    const int32_t status = FindParameter(id, true, &slot);
    if (status != kParameterDone)
        return status;
    kinetra::ValueArray& values = *m_ControllerMemory->m_Values.Get();
    if ((slot->m_Type != kinetra::kBoolValue && slot->m_Type != kinetra::kTriggerValue) ||
        slot->m_Index >= values.m_BoolCount)
        return kParameterWrongType;
    values.m_BoolValues.Get()[slot->m_Index] = *value ? 1 : 0;
    return kParameterDone;
}

// Goes through SetBool, so it returns the same status codes and also accepts a plain bool
// parameter.
int32_t AnimatorControllerPlayable::ResetTrigger(uint32_t id)
{
    const bool value = false;
    return SetBool(id, &value);
}

// Stores true like SetBool. For a trigger the value stays set until Update clears it as consumed
// or ResetTrigger is called, so it can wait over several frames.
int32_t AnimatorControllerPlayable::SetTrigger(uint32_t id)
{
    const bool value = true;
    return SetBool(id, &value);
}

int32_t AnimatorControllerPlayable::GetLayerCount() const
{
    return IsControllerValid() && m_Constant != nullptr ? int32_t(m_Constant->m_LayerArray.count) : 0;
}

// Logs a warning only if the controller is valid and the index is outside its layers. Without a
// valid controller it returns false silently.
bool AnimatorControllerPlayable::ValidateLayerIndex(int32_t index) const
{
    if (!IsControllerValid())
        return false;
    if (index >= 0 && index < GetLayerCount())
        return true;
    WarningStringObject(FormatString("Invalid Layer Index '%d'", index).c_str(), m_Controller);
    return false;
}

// The range test also protects m_Constant: GetLayerCount is 0 when it is null, so no index passes.
// Unlike ValidateLayerIndex it logs nothing.
const kinetra::LayerConstant* AnimatorControllerPlayable::GetLayerConstant(int32_t layer) const
{
    return layer >= 0 && layer < GetLayerCount() ? m_Constant->m_LayerArray[uint32_t(layer)].Get() : nullptr;
}

// The answer belongs to the layer's state machine, so layers that share one machine report the
// same.
bool AnimatorControllerPlayable::IsInTransition(int32_t layer) const
{
    const kinetra::LayerConstant* constant = GetLayerConstant(layer);
    if (constant == nullptr || constant->m_StateMachineIndex >= m_ControllerMemory->m_StateMachineMemory.count)
        return false;
    return m_ControllerMemory->m_StateMachineMemory[constant->m_StateMachineIndex]->m_InTransition;
}

// The argument which selects the state: 0 the current one, 1 the next one and 2 the exit state.
// The next state exists only during a transition, so asking for it at other times returns false,
// as does any other number.
bool AnimatorControllerPlayable::GetStateInfo(int32_t layer, int32_t which, AnimatorStateInfo* out) const
{
    if (!ValidateLayerIndex(layer))
        return false;
    const kinetra::LayerConstant& constant = *GetLayerConstant(layer);
    if (constant.m_StateMachineIndex >= m_ControllerMemory->m_StateMachineMemory.count)
        return false;
    const kinetra::StateMachineMemory& memory =
        *m_ControllerMemory->m_StateMachineMemory[constant.m_StateMachineIndex].Get();
    uint32_t state = 0;
    if (which == 0)
        state = memory.m_CurrentStateIndex;
    else if (which == 1)
    {
        if (!memory.m_InTransition)
            return false;
        state = memory.m_NextStateIndex;
    }
    else if (which == 2)
        state = memory.m_ExitStateIndex;
    else
        return false;
    return FillStateInfo(layer, state, out);
}

// Combines the fixed data of a state, its hashes, speed and loop flag, from the constant with its
// running times from the memory. Returns false without touching the result if the layer, machine
// or state index is out of range.
bool AnimatorControllerPlayable::FillStateInfo(int32_t layer, uint32_t state, AnimatorStateInfo* out) const
{
    const kinetra::LayerConstant* constant = GetLayerConstant(layer);
    if (constant == nullptr || constant->m_StateMachineIndex >= m_Constant->m_StateMachineArray.count ||
        constant->m_StateMachineIndex >= m_ControllerMemory->m_StateMachineMemory.count)
        return false;
    const kinetra::StateMachineConstant& machine =
        *m_Constant->m_StateMachineArray[constant->m_StateMachineIndex].Get();
    if (state >= machine.m_States.count)
        return false;
    const kinetra::StateConstant& stateConstant = *machine.m_States[state].Get();
    const kinetra::StateMachineMemory& memory =
        *m_ControllerMemory->m_StateMachineMemory[constant->m_StateMachineIndex].Get();
    out->fullPathHash = stateConstant.m_FullPathID;
    out->shortNameHash = stateConstant.m_NameID;
    out->pathHash = stateConstant.m_PathID;
    out->tagHash = stateConstant.m_TagID;
    out->speed = stateConstant.m_Speed;
    out->loop = stateConstant.m_StateInfoFlag;
    if (state == memory.m_CurrentStateIndex)
    {
        out->normalizedTime = memory.m_CurrentStatePreviousTime;
        out->length = memory.m_CurrentStateDuration;
        out->speedMultiplier = memory.m_CurrentStateSpeedModifier;
    }
    else if (memory.m_InTransition && state == memory.m_NextStateIndex)
    {
        out->normalizedTime = memory.m_NextStatePreviousTime;
        out->length = memory.m_NextStateDuration;
        out->speedMultiplier = memory.m_NextStateSpeedModifier;
    }
    else
    {
        // Reached for a state that is neither current nor the next one of a running transition. It
        // is reported as finished, at normalized time 1, with the length and speed of the exit
        // state.
        out->normalizedTime = 1.0f;
        out->length = memory.m_ExitStateDuration;
        out->speedMultiplier = memory.m_ExitStateSpeedModifier;
    }
    return true;
}

// Starts from a machine's memory instead of a layer number. The machine is recognised by address,
// and the first layer that uses it is taken. If several layers share the machine, the lowest one
// stands for all. False if no layer uses it or no state has this path hash.
bool AnimatorControllerPlayable::FillStateInfoOfMachine(const kinetra::StateMachineMemory* machine, uint32_t fullPathID,
                                                        AnimatorStateInfo* out) const
{
    if (machine == nullptr)
        return false;
    for (int32_t layer = 0; layer < GetLayerCount(); ++layer)
    {
        const uint32_t index = GetLayerConstant(layer)->m_StateMachineIndex;
        if (index >= m_Constant->m_StateMachineArray.count || index >= m_ControllerMemory->m_StateMachineMemory.count ||
            m_ControllerMemory->m_StateMachineMemory[index].Get() != machine)
            continue;
        const kinetra::StateMachineConstant& constant = *m_Constant->m_StateMachineArray[index].Get();
        for (uint32_t state = 0; state < constant.m_States.count; ++state)
            if (constant.m_States[state]->m_FullPathID == fullPathID)
                return FillStateInfo(layer, state, out);
    }
    return false;
}

kinetra::Playable* AnimatorControllerPlayable::CreateMixer()
{
    return AsCore(MakeNode<AnimationMixerPlayable>());
}

// Makes the leaf node that plays one clip of a state, or returns null if the node cannot be
// created. Evaluation memory is bound last, after the clip and its instance data are set, which is
// why MakeNode is not used.
kinetra::Playable* AnimatorControllerPlayable::CreateClipPlayable(const kinetra::StateClip& clip)
{
    auto* node = NewAnimationPlayable<AnimationClipPlayable>(m_Allocator);
    if (node == nullptr)
        return nullptr;
    // The core carries the clip as an untyped pointer. The cast back is valid because ResolveClips
    // stored it from an AnimationClip pointer; it may be null for a clip that did not load.
    node->SetClip(static_cast<AnimationClip*>(const_cast<void*>(clip.clip)));
    node->GetInstance().clipLength = clip.length;
    node->GetInstance().isAnimationClip = clip.isAnimationClip;
    node->Playable::SetPlayState(kPaused);
    if (m_Bound && m_BindingConstant != nullptr)
        node->BindEvaluationMemory(*m_BindingConstant);
    return AsCore(node);
}

kinetra::Playable* AnimatorControllerPlayable::CreatePoseCapture()
{
    auto* node = MakeNode<AnimationPosePlayable>();
    if (node != nullptr)
        node->SetCapture(true);
    return AsCore(node);
}

bool AnimatorControllerPlayable::Connect(kinetra::Playable* source, kinetra::Playable* destination, int32_t port)
{
    return ConnectAnimationPlayables(AsNode(source), AsNode(destination), -1, port);
}

void AnimatorControllerPlayable::Disconnect(kinetra::Playable* destination, int32_t port)
{
    // The cast is unchecked, so the destination must be an animation node. A null one stays null
    // through both casts and is ignored.
    if (auto* node = static_cast<AnimationPlayable*>(AsNode(destination)))
        DisconnectAnimationPlayable(node, port);
}

// Takes a node and its subtree out of the graph. It is detached from its neighbours first, so that
// none of them still refers to it when it is torn down. The pointer must not be used afterwards.
void AnimatorControllerPlayable::Release(kinetra::Playable* playable)
{
    auto* node = static_cast<AnimationPlayable*>(AsNode(playable));
    if (node == nullptr)
        return;
    node->DisconnectFromNeighbours();
    ReleaseAnimationTree(node);
    node->Teardown(m_Allocator);
}

int32_t AnimatorControllerPlayable::GetInputCount(const kinetra::Playable* playable)
{
    const ::Playable* node = AsNode(playable);
    return node != nullptr ? node->GetInputCount() : 0;
}

kinetra::Playable* AnimatorControllerPlayable::GetInput(const kinetra::Playable* playable, int32_t port)
{
    const ::Playable* node = AsNode(playable);
    if (node == nullptr || port < 0 || port >= node->GetInputCount())
        return nullptr;
    ::Playable* input = node->GetInput(port).playable;
    // A port may be empty or hold something that is not a playable node; the core gets null for
    // both.
    return IsPlayableNode(input) ? AsCore(input) : nullptr;
}

float AnimatorControllerPlayable::GetInputWeight(const kinetra::Playable* playable, int32_t port)
{
    const ::Playable* node = AsNode(playable);
    return node != nullptr ? Playable::GetInputWeight(node, port) : 0.0f;
}

void AnimatorControllerPlayable::SetInputWeight(kinetra::Playable* playable, int32_t port, float weight)
{
    if (::Playable* node = AsNode(playable))
        Playable::SetInputWeight(node, port, weight);
}

// Null for mixers and other nodes that play no clip. The result points into the node itself and is
// gone once the node is released.
kinetra::ClipInstance* AnimatorControllerPlayable::GetClipInstance(kinetra::Playable* playable)
{
    auto* clip = dynamic_cast<AnimationClipPlayable*>(AsNode(playable));
    return clip != nullptr ? &clip->GetInstance() : nullptr;
}
