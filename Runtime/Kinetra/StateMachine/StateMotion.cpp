// A state's motion as playables: its mixer per motion set, the leaf weights
// and clip parameters of its blend trees, its blended length and its time.
#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Kinetra/StateMachine/StateMachine.h"

namespace kinetra
{
namespace
{
int32_t PortOf(StateSide side)
{
    return side == kCurrentState ? 0 : 1;
}

// Null means this motion set has nothing for the side, and the callers skip it. The input count is
// compared with the port first, since a machine playable may have only one input or none.
Playable* SideMixer(const StateMachineOutput& output, uint32_t motionSet, StateSide side, StatePlayableGraph& graph)
{
    if (output.machinePlayables == nullptr || motionSet >= output.motionSetCount ||
        output.machinePlayables[motionSet] == nullptr)
        return nullptr;
    Playable* machine = output.machinePlayables[motionSet];
    return graph.GetInputCount(machine) > PortOf(side) ? graph.GetInput(machine, PortOf(side)) : nullptr;
}

// The lookup takes two steps, from motion set to tree index and from index to tree. With indices
// {0, -1}, set 0 uses tree 0 and set 1 has no tree, which callers treat as a set without motion.
const BlendTreeConstant* TreeOf(const StateConstant& state, uint32_t motionSet)
{
    if (motionSet >= state.m_BlendTreeIndices.count)
        return nullptr;
    const int32_t index = state.m_BlendTreeIndices[motionSet];
    return index >= 0 && uint32_t(index) < state.m_BlendTrees.count ? state.m_BlendTrees[uint32_t(index)].Get()
                                                                    : nullptr;
}

// The first override that names the clip's instance ID and resolves wins. An override with a null
// clip is passed over and the scan goes on, so the original clip is the fallback. The result
// points into the arrays of the input and lives only as long as they do.
const StateClip* ResolveClip(const StateMachineInput& input, uint32_t clipIndex)
{
    if (clipIndex >= input.clipCount || input.clips[clipIndex].clip == nullptr)
        return nullptr;
    const StateClip& clip = input.clips[clipIndex];
    for (uint32_t i = 0; i < input.overrideCount; ++i)
        if (input.overrides[i].replacedInstanceID == clip.instanceID && input.overrides[i].clip.clip != nullptr)
            return &input.overrides[i].clip;
    return &clip;
}

// Without weights from the controller, the owning layer's set counts alone.
float MotionSetWeight(const StateMachineInput& input, uint32_t motionSet)
{
    if (input.motionSetWeights == nullptr)
        return motionSet == 0 ? 1.0f : 0.0f;
    // There is no bound here, so a weight array must have an entry for each motion set the caller
    // asks about.
    return input.motionSetWeights[motionSet];
}

// On failure the value is left as it was, so the caller puts its default there first and may
// ignore the result. Triggers are read like bools because both kinds live in m_BoolValues.
bool ReadBoolParameter(const ValueArrayConstant& layout, const ValueArray& values, uint32_t id, bool& value)
{
    const int32_t slot = IndexOfValueId(&layout, id);
    if (slot < 0)
        return false;
    const ValueConstant& constant = layout.m_ValueArray[uint32_t(slot)];
    if ((constant.m_Type != kBoolValue && constant.m_Type != kTriggerValue) || constant.m_Index >= values.m_BoolCount)
        return false;
    value = values.m_BoolValues.Get()[constant.m_Index] != 0;
    return true;
}
}

// A motion set without a tree still gets a mixer, with no inputs; UpdateStateTime recognises it by
// that when it decides whether to attach a captured pose.
Playable* BuildStateMixer(const StateConstant& state, uint32_t motionSet, const StateMachineInput& input)
{
    StatePlayableGraph& graph = *input.graph;
    Playable* mixer = graph.CreateMixer();
    const BlendTreeConstant* tree = TreeOf(state, motionSet);
    if (mixer == nullptr || tree == nullptr)
        return mixer;
    for (const OffsetPtr<BlendTreeNodeConstant>& entry : tree->m_Nodes)
    {
        const BlendTreeNodeConstant& node = *entry.Get();
        if (!node.IsLeaf())
            continue;
        if (const StateClip* clip = ResolveClip(input, node.m_ClipIndex))
            if (Playable* playable = graph.CreateClipPlayable(*clip))
                graph.Connect(playable, mixer, -1);
    }
    return mixer;
}

// Evaluates the tree of each motion set, writes the leaf weights and clip parameters into that
// side's mixers and returns the blended length in seconds. The result is 0 when no set
// contributes, which UpdateStateTime has to replace before dividing.
float EvaluateStateMotions(const StateConstant& state, StateMachineOutput& output, BlendTreeWorkspaceSet& trees,
                           const ValueArrayConstant& layout, const StateMachineInput& input, StateSide side)
{
    StatePlayableGraph& graph = *input.graph;
    bool mirror = state.m_Mirror;
    if (state.m_MirrorParamID != 0)
        ReadBoolParameter(layout, *input.values, state.m_MirrorParamID, mirror);
    float cycleOffset = state.m_CycleOffset;
    if (state.m_CycleOffsetParamID != 0)
        ReadFloatParameter(&layout, input.values, state.m_CycleOffsetParamID, cycleOffset);
    // The smaller count bounds both the tree arrays and the machine playables indexed below.
    const uint32_t motionSets = std::min(trees.motionSetCount, output.motionSetCount);
    float length = 0;
    for (uint32_t i = 0; i < motionSets; ++i)
    {
        const BlendTreeConstant* tree = TreeOf(state, i);
        Playable* mixer = SideMixer(output, i, side, graph);
        // A missing mixer is no reason to skip the set: its tree must still be evaluated, because
        // the length sum below reads the result.
        if (tree == nullptr || trees.outputs[i] == nullptr || trees.workspaces[i] == nullptr)
            continue;
        BlendTreeOutput& leaves = *trees.outputs[i];
        trees.inputs[i] = BlendTreeInput{&layout, input.values};
        EvaluateBlendTree(*tree, trees.inputs[i], leaves, *trees.workspaces[i], input.clips, input.clipCount);
        if (mixer != nullptr)
        {
            const int32_t inputCount = graph.GetInputCount(mixer);
            // The leaf list names only the leaves it holds, so a port that has dropped out of it
            // would keep its weight from the last evaluation without this reset.
            for (int32_t port = 0; port < inputCount; ++port)
                graph.SetInputWeight(mixer, port, 0);
            // An entry with clipIndex -1 ends the list early; a full list ends at its capacity.
            for (uint32_t e = 0; e < leaves.capacity && leaves.leaves[e].clipIndex != -1; ++e)
            {
                const BlendTreeLeaf& leaf = leaves.leaves[e];
                if (leaf.leafNumber >= inputCount)
                    continue;
                graph.SetInputWeight(mixer, leaf.leafNumber, leaf.weight);
                ClipInstance* clip = graph.GetClipInstance(graph.GetInput(mixer, leaf.leafNumber));
                if (clip == nullptr)
                    continue;
                // Only the constant speeds are multiplied here, so a state at 2 with a leaf at 0.5
                // plays at 1. The speed parameter travels separately as speedModifier.
                clip->speed = state.m_Speed * leaf.speed;
                // Two mirrors cancel out: a mirrored leaf in a mirrored state plays unmirrored.
                clip->mirror = mirror != leaf.mirror;
                // A mirrored state adds half a cycle, whatever the leaf's own mirror flag is. Only
                // the state's offset is clamped, so the sum may pass 1: mirrored, 0.75 and a leaf
                // offset of 0.1 give 0.5 + 0.75 + 0.1 = 1.35.
                clip->cycleOffset =
                    (mirror ? 0.5f : 0.0f) + std::min(std::max(cycleOffset, 0.0f), 1.0f) + leaf.cycleOffset;
                clip->nameID = state.m_NameID;
                clip->pathID = state.m_PathID;
                clip->fullPathID = state.m_FullPathID;
                clip->tagID = state.m_TagID;
                clip->stateInfoFlag = state.m_StateInfoFlag;
            }
        }
    }
    // Each motion set's length counts as far as the later sets with a tree
    // leave room: summed from the last set back, in one pass.
    float cover = 1;
    // With lengths 2 and 4 and weights 1 and 0.25, set 1 adds 4 * 0.25 = 1 and leaves a cover of
    // 0.75, then set 0 adds 2 * 1 * 0.75 = 1.5, giving 2.5. The decrement sits in the condition
    // because the index is unsigned.
    for (uint32_t i = motionSets; i-- > 0;)
    {
        if (TreeOf(state, i) == nullptr || trees.outputs[i] == nullptr || trees.workspaces[i] == nullptr)
            continue;
        const float weight = MotionSetWeight(input, i);
        length += trees.outputs[i]->length * weight * cover;
        cover *= 1 - weight;
    }
    return length;
}

// Advances one side's normalized time by one step and hands it to the clips. The trees are
// evaluated first, as their length sets the duration and the step. A call stores the new time and
// may use up the jump request, so a repeated call moves the state again.
void UpdateStateTime(const ValueArrayConstant& layout, const StateConstant& state, StateMachineInput& input,
                     StateMachineMemory& memory, StateMachineOutput& output, BlendTreeWorkspaceSet& trees,
                     StateSide side, bool startFromPending)
{
    StatePlayableGraph& graph = *input.graph;
    float length = EvaluateStateMotions(state, output, trees, layout, input, side);
    // A state without motion counts as one second long, which keeps the divisions by length below
    // defined.
    if (length == 0)
        length = 1;
    float modifier = 1;
    if (state.m_SpeedParamID != 0)
        ReadFloatParameter(&layout, input.values, state.m_SpeedParamID, modifier);
    const bool current = side == kCurrentState;
    (current ? memory.m_CurrentStateSpeedModifier : memory.m_NextStateSpeedModifier) = modifier;
    // The sign of the state's own speed is dropped, so only the modifier and the input speed can
    // turn time backwards. A state speed of -2 with modifier 0.5 and input speed 1 gives 1; the
    // signed speed reaches the clips as stateSpeed.
    const float h = modifier * std::fabs(state.m_Speed) * input.speed;
    const float duration = h == 0 ? std::numeric_limits<float>::infinity() : length / std::fabs(h);
    (current ? memory.m_CurrentStateDuration : memory.m_NextStateDuration) = duration;
    // In normalized time: at h = 2, a delta of 0.1 s and a length of 4 s the step is 0.05. It is
    // negative when h is.
    const float step = h * input.deltaTime / length;
    float& previousSlot = current ? memory.m_CurrentStatePreviousTime : memory.m_NextStatePreviousTime;
    LayerJumpRequest* request = input.jumpRequest;
    const float secondsAsTime =
        request != nullptr && std::isfinite(duration) && duration != 0 ? request->m_Seconds / duration : 0;
    // A pending start belongs to the next state while a transition runs, to
    // the current state otherwise.
    const bool pendingHere =
        memory.m_ActiveGotoState && request != nullptr && request->m_StateID == 0 && memory.m_InTransition == !current;
    float time, previous;
    if (pendingHere)
    {
        // Seconds are added as a share of the duration: a start at 0.5 plus 0.5 s of a 2 s state
        // begins at 0.75. The previous time is set one step back so that the clips see an ordinary
        // step, and clearing the flag and the seconds keeps the jump from being applied again.
        time = request->m_StartTime + secondsAsTime;
        previous = time - step;
        memory.m_ActiveGotoState = false;
        request->m_Seconds = 0;
    }
    else if (startFromPending)
    {
        // The start is read from the next state's slot whichever side is updated, while the result
        // goes to the side's own slot at the end.
        time = memory.m_NextStatePreviousTime + secondsAsTime;
        previous = time - step;
        if (request != nullptr)
            request->m_Seconds = 0;
    }
    else
    {
        previous = previousSlot;
        time = previous + step;
    }
    uint32_t& sideCode = current ? output.currentEventCode : output.nextEventCode;
    const uint32_t playingCode = input.firstEval == 1 ? kClipEventEntered : kClipEventPlaying;
    for (uint32_t i = 0; i < output.motionSetCount; ++i)
    {
        Playable* mixer = SideMixer(output, i, side, graph);
        if (mixer == nullptr)
            continue;
        // This must come before the tree test, since a state without a tree is a usual case of an
        // empty mixer. Once a pose is connected the mixer has an input, so later updates do not
        // add another.
        if (graph.GetInputCount(mixer) == 0 && !state.m_WriteDefaultValues)
            if (Playable* pose = graph.CreatePoseCapture())
                graph.Connect(pose, mixer, -1);
        if (TreeOf(state, i) == nullptr)
            continue;
        const int32_t inputs = graph.GetInputCount(mixer);
        for (int32_t port = 0; port < inputs; ++port)
        {
            ClipInstance* clip = graph.GetClipInstance(graph.GetInput(mixer, port));
            if (clip == nullptr || !clip->isAnimationClip)
                continue;
            // A code that is already set is kept, and an input without weight gets none.
            if (clip->eventCode == kClipEventNone && graph.GetInputWeight(mixer, port) > 0)
                clip->eventCode = playingCode;
            // The state's time is shared, but each clip scales it by its own length: 1.25 is 2.5 s
            // in a 2 s clip. Nothing is wrapped here, so looping time runs on past 1.
            clip->time = time * clip->clipLength;
            clip->previousTime = previous * clip->clipLength;
            clip->memory = &memory;
            clip->writeDefaultValues = state.m_WriteDefaultValues;
            clip->normalizedTime = time;
            clip->duration = duration;
            clip->stateSpeed = state.m_Speed;
            clip->speedModifier = modifier;
        }
    }
    if (sideCode == kClipEventNone)
        sideCode = playingCode;
    // This writes through to the memory record, and the next ordinary update starts from it.
    previousSlot = time;
}

// An interrupted transition counts as one input for the current side without looking at its mixer.
// Otherwise the inputs with a nonzero weight are counted, so the weights must have been set by
// EvaluateStateMotions.
uint32_t CountActiveStateInputs(const StateMachineOutput& output, const StateMachineMemory& memory, uint32_t motionSet,
                                StateSide side, StatePlayableGraph& graph)
{
    if (side == kCurrentState && memory.m_InInterruptedTransition)
        return 1;
    Playable* mixer = SideMixer(output, motionSet, side, graph);
    if (mixer == nullptr)
        return 0;
    uint32_t active = 0;
    const int32_t inputs = graph.GetInputCount(mixer);
    for (int32_t port = 0; port < inputs; ++port)
        if (graph.GetInputWeight(mixer, port) != 0)
            ++active;
    return active;
}

namespace
{
// Every clip of a side's mixers, with the weight of its mixer input.
template <class Visit>
void ForEachSideClip(const StateMachineOutput& output, StateSide side, StatePlayableGraph& graph, Visit visit)
{
    for (uint32_t i = 0; i < output.motionSetCount; ++i)
    {
        Playable* mixer = SideMixer(output, i, side, graph);
        if (mixer == nullptr)
            continue;
        const int32_t inputs = graph.GetInputCount(mixer);
        for (int32_t port = 0; port < inputs; ++port)
            if (ClipInstance* clip = graph.GetClipInstance(graph.GetInput(mixer, port)))
                visit(*clip, graph.GetInputWeight(mixer, port));
    }
}
} // namespace

// Unlike UpdateStateTime, this overwrites a code that is already set, and it resets clips without
// weight to kClipEventNone.
void SendStateEventCode(uint32_t code, const StateMachineOutput& output, StateSide side, StatePlayableGraph& graph)
{
    ForEachSideClip(output, side, graph,
                    [code](ClipInstance& clip, float weight)
                    { clip.eventCode = weight > 0 ? code : uint32_t(kClipEventNone); });
}

// The length is turned into seconds for each clip separately: 0.25 is 1 s in a 4 s clip and 0.5 s
// in a 2 s clip. Clips without weight are written too.
void SendStateTransitionExit(float startTime, float normalizedLength, const StateMachineOutput& output, StateSide side,
                             StatePlayableGraph& graph)
{
    ForEachSideClip(output, side, graph,
                    [=](ClipInstance& clip, float)
                    {
                        clip.transitionStartTime = startTime;
                        clip.transitionClipSeconds = normalizedLength * clip.clipLength;
                    });
}

// Rebuilds one side's mixers from the state index held in memory, so that index must be set before
// the call. An index outside the state list leaves the existing mixers in place.
void BuildStateMixers(const StateMachineConstant& machine, const StateMachineInput& input, StateMachineOutput& output,
                      const StateMachineMemory& memory, StateSide side)
{
    StatePlayableGraph& graph = *input.graph;
    const uint32_t stateIndex = side == kCurrentState ? memory.m_CurrentStateIndex : memory.m_NextStateIndex;
    if (stateIndex >= machine.m_States.count || output.machinePlayables == nullptr)
        return;
    const StateConstant& state = *machine.m_States[stateIndex].Get();
    const int32_t port = PortOf(side);
    for (uint32_t i = 0; i < output.motionSetCount; ++i)
    {
        Playable* owner = output.machinePlayables[i];
        if (owner == nullptr)
            continue;
        if (Playable* old = graph.GetInputCount(owner) > port ? graph.GetInput(owner, port) : nullptr)
        {
            // The old mixer is detached before its release so that the machine playable does not
            // keep an input to a released playable, and the port is free for the new one.
            graph.Disconnect(owner, port);
            graph.Release(old);
        }
        if (Playable* mixer = BuildStateMixer(state, i, input))
            graph.Connect(mixer, owner, port);
    }
}

// Moves the next state's mixers to the current side with their clips and weights intact instead of
// rebuilding them. Only the playables and m_SwapPending change here; state indices and times are
// not touched.
void PromoteNextStateMixers(StateMachineOutput& output, StateMachineMemory& memory, StatePlayableGraph& graph)
{
    for (uint32_t i = 0; output.machinePlayables != nullptr && i < output.motionSetCount; ++i)
    {
        Playable* owner = output.machinePlayables[i];
        if (owner == nullptr || graph.GetInputCount(owner) < 2)
            continue;
        // Both inputs are fetched before either is disconnected, because these pointers are the
        // only hold on the mixers afterwards. Input 1 ends up empty.
        Playable* current = graph.GetInput(owner, 0);
        Playable* next = graph.GetInput(owner, 1);
        graph.Disconnect(owner, 0);
        graph.Disconnect(owner, 1);
        if (current != nullptr)
            graph.Release(current);
        if (next != nullptr)
            graph.Connect(next, owner, 0);
    }
    memory.m_SwapPending = 0;
}
}
