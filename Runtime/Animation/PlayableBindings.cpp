// A script's playable reaches its node through the managed object's first
// field; its identity is the unique id the managed constructor stored in
// the second. A released playable (node cleared) raises
// NullReferenceException "GetRef" on every call that needs the node;
// connecting, disconnecting and releasing take it as no node.
#include "Runtime/Animation/PlayableBindings.h"

#include "Runtime/Animation/AnimationScriptingClasses.h"
#include "Runtime/Animation/Playable.h"
#include "Runtime/Scripting/InternalCallRegistrars.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "platform/zarvik/ObjectCollections.h"

#include <string>

namespace
{
// The managed playable's fields: the node, then the unique id.
struct ScriptPlayableFields
{
    ZarvikObject header;
    Playable* node;
    int32_t uniqueId;
};

ScriptPlayableFields* Fields(ScriptingObjectPtr object)
{
    return reinterpret_cast<ScriptPlayableFields*>(object);
}

Playable& NodeOf(ScriptingObjectPtr object)
{
    Playable* node = object != nullptr ? Fields(object)->node : nullptr;
    if (node == nullptr)
        RaiseNullReferenceException("GetRef");
    return *node;
}

// A released source or target counts as no node at all.
Playable* NodeOrNull(ScriptingObjectPtr object)
{
    return object != nullptr ? Fields(object)->node : nullptr;
}

int32_t Playable_GenerateUniqueId()
{
    return GeneratePlayableUniqueId();
}

void Playable_InstantiateEnginePlayable(ScriptingObjectPtr self)
{
    if (self == nullptr)
        RaiseNullReferenceException("The playable is null");
    if (Fields(self)->node == nullptr)
        Playable::CreateForManagedObject(self);
}

void Playable_ReleaseEnginePlayable(ScriptingObjectPtr self)
{
    if (self != nullptr)
        Playable::Release(Fields(self)->node);
}

int32_t Playable_GetUniqueIDInternal(ScriptingObjectPtr self)
{
    NodeOf(self);
    return Fields(self)->uniqueId;
}

bool Playable_ConnectInternal(ScriptingObjectPtr source, ScriptingObjectPtr target, int32_t sourceOutputPort,
                              int32_t targetInputPort)
{
    return Playable::Connect(NodeOrNull(source), NodeOrNull(target), sourceOutputPort, targetInputPort);
}

// A released target has no inputs to lose: nothing happens.
void Playable_DisconnectInternal(ScriptingObjectPtr target, int32_t port)
{
    Playable::DisconnectInput(NodeOrNull(target), port);
}

float Playable_GetInputWeightInternal(ScriptingObjectPtr self, int32_t port)
{
    return Playable::GetInputWeight(&NodeOf(self), port);
}

// A negative weight or a missing port leaves the weights as they were; the
// answer is true either way.
bool Playable_SetInputWeightInternal(ScriptingObjectPtr self, int32_t port, float weight)
{
    Playable::SetInputWeight(&NodeOf(self), port, weight);
    return true;
}

double Playable_get_time(ScriptingObjectPtr self)
{
    return NodeOf(self).GetTime();
}

void Playable_set_time(ScriptingObjectPtr self, double time)
{
    NodeOf(self).SetTime(time);
}

int32_t Playable_get_state(ScriptingObjectPtr self)
{
    return NodeOf(self).GetPlayState();
}

void Playable_set_state(ScriptingObjectPtr self, int32_t state)
{
    NodeOf(self).SetPlayState(state);
}

int32_t Playable_get_inputCount(ScriptingObjectPtr self)
{
    return NodeOf(self).GetInputCount();
}

int32_t Playable_get_outputCount(ScriptingObjectPtr self)
{
    return NodeOf(self).GetOutputCount();
}

void Playable_ClearInputs(ScriptingObjectPtr self)
{
    Playable::ClearInputs(&NodeOf(self));
}

// A port past the ends, an empty port and a native-only node give null.
ScriptingObjectPtr Playable_GetInput(ScriptingObjectPtr self, int32_t port)
{
    const Playable& node = NodeOf(self);
    if (port < 0 || port >= node.GetInputCount())
        return nullptr;
    return Playable::GetScriptingObject(node.GetInput(port).playable);
}

ScriptingObjectPtr Playable_GetOutput(ScriptingObjectPtr self, int32_t port)
{
    const Playable& node = NodeOf(self);
    if (port < 0 || port >= node.GetOutputCount())
        return nullptr;
    return Playable::GetScriptingObject(node.GetOutput(port).playable);
}

ScriptingArrayPtr PortArray(ScriptingObjectPtr self, bool inputs)
{
    const Playable& node = NodeOf(self);
    const int count = inputs ? node.GetInputCount() : node.GetOutputCount();
    ScriptingClassPtr klass = GetAnimationScriptingClasses().playable;
    if (klass == nullptr)
        klass = scripting_object_get_class(self);
    ScriptingArrayPtr array = scripting_array_new(klass, sizeof(ScriptingObjectPtr), uint32_t(count));
    for (int i = 0; i < count; ++i)
    {
        const PlayablePort& port = inputs ? node.GetInput(i) : node.GetOutput(i);
        scripting_array_set_element(array, i, Playable::GetScriptingObject(port.playable));
    }
    return array;
}

ScriptingArrayPtr Playable_GetInputs(ScriptingObjectPtr self)
{
    return PortArray(self, true);
}

ScriptingArrayPtr Playable_GetOutputs(ScriptingObjectPtr self)
{
    return PortArray(self, false);
}

// Fills a script's List<Playable> with the managed objects of the ports
// (null for empty ones); its backing array is replaced only when too short,
// so slots past the count keep what they held. Any other object is refused
// before anything is written into it.
void FillPortList(ScriptingObjectPtr self, ScriptingObjectPtr results, bool inputs)
{
    if (results == nullptr)
        RaiseArgumentException("The results list cannot be null");
    ScriptingClassPtr element = zarvik::object_list_element(scripting_object_get_class(results));
    ScriptingClassPtr playableClass = GetAnimationScriptingClasses().playable;
    if (playableClass == nullptr)
        playableClass = scripting_object_get_class(self != nullptr ? self : results);
    if (element == nullptr || (element != playableClass && !scripting_class_is_subclass_of(playableClass, element)))
        RaiseArgumentException("The results list must be a list of playables");
    const Playable& node = NodeOf(self);
    const int count = inputs ? node.GetInputCount() : node.GetOutputCount();
    auto* list = reinterpret_cast<zarvik::ListBase*>(results);
    if (list->_items == nullptr || zarvik_array_length32(list->_items) < count)
        list->_items = scripting_array_new(playableClass, sizeof(ScriptingObjectPtr), uint32_t(count));
    for (int i = 0; i < count; ++i)
    {
        const PlayablePort& port = inputs ? node.GetInput(i) : node.GetOutput(i);
        scripting_array_set_element(list->_items, i, Playable::GetScriptingObject(port.playable));
    }
    list->_size = count;
    ++list->_version;
}

void Playable_GetInputsInternal(ScriptingObjectPtr self, ScriptingObjectPtr results)
{
    FillPortList(self, results, true);
}

void Playable_GetOutputsInternal(ScriptingObjectPtr self, ScriptingObjectPtr results)
{
    FillPortList(self, results, false);
}

// The calls of the managed class's table (scripts/engine/Playable.bindings).
#include "Runtime/Animation/PlayableBindings.calls.inc"

void RegisterPlayableInternalCalls()
{
    RegisterModuleCalls(kPlayableBindingsCalls);
}

const bool s_PlayableCallsEntered = AddInternalCallRegistrar(&RegisterPlayableInternalCalls);
} // namespace

bool PlayableInternalCallsEntered()
{
    return s_PlayableCallsEntered;
}
