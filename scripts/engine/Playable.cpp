#include "scripts/engine/Playable.h"

#include <optional>
#include <string>

#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/ICall.h"

namespace KovexEngine
{
namespace
{
#define PLAYABLE_KEY(name, args) "KovexEngine.Experimental.Director.Playable::" name "(" args ")"
#define PLAYABLE_ARG "KovexEngine.Experimental.Director.Playable"
KOVEX_ICALL(kPlayableGenerateUniqueId, PLAYABLE_KEY("GenerateUniqueId", ""), int32_t (*)());
KOVEX_ICALL(kPlayableInstantiate, PLAYABLE_KEY("InstantiateEnginePlayable", ""), void (*)(Playable*));
KOVEX_ICALL(kPlayableRelease, PLAYABLE_KEY("ReleaseEnginePlayable", ""), void (*)(Playable*));
KOVEX_ICALL(kPlayableUniqueId, PLAYABLE_KEY("GetUniqueIDInternal", ""), int32_t (*)(Playable*));
KOVEX_ICALL(kPlayableConnect,
            PLAYABLE_KEY("ConnectInternal", PLAYABLE_ARG "," PLAYABLE_ARG ",System.Int32,System.Int32"),
            bool (*)(Playable*, Playable*, int32_t, int32_t));
KOVEX_ICALL(kPlayableDisconnect, PLAYABLE_KEY("DisconnectInternal", PLAYABLE_ARG ",System.Int32"),
            void (*)(Playable*, int32_t));
KOVEX_ICALL(kPlayableGetWeight, PLAYABLE_KEY("GetInputWeightInternal", "System.Int32"), float (*)(Playable*, int32_t));
KOVEX_ICALL(kPlayableSetWeight, PLAYABLE_KEY("SetInputWeightInternal", "System.Int32,System.Single"),
            void (*)(Playable*, int32_t, float));
KOVEX_ICALL(kPlayableGetTime, PLAYABLE_KEY("get_time", ""), double (*)(Playable*));
KOVEX_ICALL(kPlayableSetTime, PLAYABLE_KEY("set_time", "System.Double"), void (*)(Playable*, double));
KOVEX_ICALL(kPlayableGetState, PLAYABLE_KEY("get_state", ""), int32_t (*)(Playable*));
KOVEX_ICALL(kPlayableSetState, PLAYABLE_KEY("set_state", "KovexEngine.Experimental.Director.PlayState"),
            void (*)(Playable*, int32_t));
KOVEX_ICALL(kPlayableGetInput, PLAYABLE_KEY("GetInput", "System.Int32"), Playable* (*)(Playable*, int32_t));
KOVEX_ICALL(kPlayableGetInputs, PLAYABLE_KEY("GetInputs", ""), ZarvikArray* (*)(Playable*));
KOVEX_ICALL(kPlayableInputCount, PLAYABLE_KEY("get_inputCount", ""), int32_t (*)(Playable*));
KOVEX_ICALL(kPlayableOutputCount, PLAYABLE_KEY("get_outputCount", ""), int32_t (*)(Playable*));
KOVEX_ICALL(kPlayableClearInputs, PLAYABLE_KEY("ClearInputs", ""), void (*)(Playable*));
KOVEX_ICALL(kPlayableGetOutput, PLAYABLE_KEY("GetOutput", "System.Int32"), Playable* (*)(Playable*, int32_t));
KOVEX_ICALL(kPlayableGetOutputs, PLAYABLE_KEY("GetOutputs", ""), ZarvikArray* (*)(Playable*));
KOVEX_ICALL(kPlayableGetInputsInternal, PLAYABLE_KEY("GetInputsInternal", "System.Object"),
            void (*)(Playable*, ZarvikObject*));
KOVEX_ICALL(kPlayableGetOutputsInternal, PLAYABLE_KEY("GetOutputsInternal", "System.Object"),
            void (*)(Playable*, ZarvikObject*));
#undef PLAYABLE_ARG
#undef PLAYABLE_KEY

[[noreturn]] void RaisePlayableError(const char* name, const std::string& message)
{
    ZarvikRaiseException(zarvik_exception_from_name_msg(zarvik_get_corlib(), "System", name, message.c_str()));
}

bool IsNone(Playable* playable)
{
    return playable == nullptr || playable->m_Ptr == nullptr;
}

void CheckPlayableValidity(Playable* playable, const char* argumentName)
{
    if (IsNone(playable))
        RaisePlayableError("NullReferenceException",
                           std::string(kPlayableNullPrefix) + argumentName + kPlayableNullSuffix);
}

// Port -1 stands for "any port" where the caller accepts it.
void CheckInputBounds(Playable* self, int32_t port, bool acceptAny)
{
    if (port == -1 && acceptAny)
        return;
    if (port < 0)
        RaisePlayableError("IndexOutOfRangeException", kPlayableNegativePortMessage);
    ZarvikArray* inputs = zarvik::NullCheck(kPlayableGetInputs.Get()(self));
    const int32_t count = static_cast<int32_t>(inputs->max_length);
    if (port < count)
        return;
    RaisePlayableError("IndexOutOfRangeException", "Input port " + std::to_string(port) +
                                                       " is out of range: the playable has " + std::to_string(count) +
                                                       " inputs");
}
}

void Playable_ctor_create(Playable* self, bool createNative, const ZarvikMethod*)
{
    zarvik::NullCheck(self)->m_Ptr = nullptr;
    self->m_UniqueId = kPlayableGenerateUniqueId.Get()();
    if (createNative)
        kPlayableInstantiate.Get()(self);
}

void Playable_ctor(Playable* self, const ZarvikMethod*)
{
    Playable_ctor_create(self, true, nullptr);
}

void Playable_ReleaseNative(Playable* self, const ZarvikMethod*)
{
    kPlayableRelease.Get()(zarvik::NullCheck(self));
    self->m_Ptr = nullptr;
}

void Playable_Dispose(Playable* self, const ZarvikMethod*)
{
    Playable_ReleaseNative(self, nullptr);
    zarvik_gc_suppress_finalize(self);
}

void Playable_Finalize(Playable* self, const ZarvikMethod*)
{
    std::optional<zarvik::ManagedException> raised;
    try
    {
        Playable_ReleaseNative(self, nullptr);
    }
    catch (const zarvik::ManagedException& exception)
    {
        raised.emplace(exception);
    }
    // System.Object's finaliser does nothing; then the region's exception.
    if (raised)
        throw *raised;
}

bool Playable_IsValid(ZarvikObject*, Playable* playable, const ZarvikMethod*)
{
    return zarvik::NullCheck(playable)->m_Ptr != nullptr;
}

bool Playable_CompareIntern(ZarvikObject*, Playable* lhs, Playable* rhs, const ZarvikMethod*)
{
    const bool lhsNone = IsNone(lhs);
    const bool rhsNone = IsNone(rhs);
    if (lhsNone || rhsNone)
        return lhsNone && rhsNone;
    return kPlayableUniqueId.Get()(lhs) == kPlayableUniqueId.Get()(rhs);
}

bool Playable_op_Equality(ZarvikObject*, Playable* lhs, Playable* rhs, const ZarvikMethod*)
{
    return Playable_CompareIntern(nullptr, lhs, rhs, nullptr);
}

bool Playable_op_Inequality(ZarvikObject*, Playable* lhs, Playable* rhs, const ZarvikMethod*)
{
    return !Playable_CompareIntern(nullptr, lhs, rhs, nullptr);
}

bool Playable_op_Implicit(ZarvikObject*, Playable* playable, const ZarvikMethod*)
{
    return !Playable_CompareIntern(nullptr, playable, nullptr, nullptr);
}

bool Playable_Equals(Playable* self, ZarvikObject* other, const ZarvikMethod*)
{
    auto* playable = reinterpret_cast<Playable*>(ZarvikIsInst(other, Playable::zarvik_class));
    return Playable_CompareIntern(nullptr, self, playable, nullptr);
}

int32_t Playable_GetHashCode(Playable* self, const ZarvikMethod*)
{
    return zarvik::NullCheck(self)->m_UniqueId;
}

bool Playable_Connect(ZarvikObject*, Playable* source, Playable* target, int32_t sourceOutputPort,
                      int32_t targetInputPort, const ZarvikMethod*)
{
    CheckPlayableValidity(source, "source");
    CheckPlayableValidity(target, "target");
    if (!IsNone(source))
        CheckInputBounds(source, sourceOutputPort, true);
    CheckInputBounds(target, targetInputPort, true);
    return kPlayableConnect.Get()(source, target, sourceOutputPort, targetInputPort);
}

bool Playable_ConnectDefault(ZarvikObject*, Playable* source, Playable* target, const ZarvikMethod*)
{
    return Playable_Connect(nullptr, source, target, -1, -1, nullptr);
}

void Playable_Disconnect(ZarvikObject*, Playable* target, int32_t port, const ZarvikMethod*)
{
    CheckPlayableValidity(target, "target");
    CheckInputBounds(target, port, false);
    kPlayableDisconnect.Get()(target, port);
}

float Playable_GetInputWeight(Playable* self, int32_t port, const ZarvikMethod*)
{
    CheckInputBounds(self, port, false);
    return kPlayableGetWeight.Get()(self, port);
}

void Playable_SetInputWeight(Playable* self, int32_t port, float weight, const ZarvikMethod*)
{
    CheckInputBounds(self, port, false);
    kPlayableSetWeight.Get()(self, port, weight);
}

int32_t Playable_GetUniqueIDInternal(Playable* self, const ZarvikMethod*)
{
    return kPlayableUniqueId.Get()(self);
}
double Playable_get_time(Playable* self, const ZarvikMethod*)
{
    return kPlayableGetTime.Get()(self);
}
void Playable_set_time(Playable* self, double time, const ZarvikMethod*)
{
    kPlayableSetTime.Get()(self, time);
}
int32_t Playable_get_state(Playable* self, const ZarvikMethod*)
{
    return kPlayableGetState.Get()(self);
}
void Playable_set_state(Playable* self, int32_t state, const ZarvikMethod*)
{
    kPlayableSetState.Get()(self, state);
}
Playable* Playable_GetInput(Playable* self, int32_t port, const ZarvikMethod*)
{
    return kPlayableGetInput.Get()(self, port);
}
ZarvikArray* Playable_GetInputs(Playable* self, const ZarvikMethod*)
{
    return kPlayableGetInputs.Get()(self);
}
int32_t Playable_get_inputCount(Playable* self, const ZarvikMethod*)
{
    return kPlayableInputCount.Get()(self);
}
int32_t Playable_get_outputCount(Playable* self, const ZarvikMethod*)
{
    return kPlayableOutputCount.Get()(self);
}
void Playable_ClearInputs(Playable* self, const ZarvikMethod*)
{
    kPlayableClearInputs.Get()(self);
}
Playable* Playable_GetOutput(Playable* self, int32_t port, const ZarvikMethod*)
{
    return kPlayableGetOutput.Get()(self, port);
}
ZarvikArray* Playable_GetOutputs(Playable* self, const ZarvikMethod*)
{
    return kPlayableGetOutputs.Get()(self);
}

void Playable_GetInputsList(Playable* self, PlayableList* results, const ZarvikMethod*)
{
    zarvik::ObjectList_Clear(zarvik::NullCheck(results));
    kPlayableGetInputsInternal.Get()(self, results);
}
void Playable_GetOutputsList(Playable* self, PlayableList* results, const ZarvikMethod*)
{
    zarvik::ObjectList_Clear(zarvik::NullCheck(results));
    kPlayableGetOutputsInternal.Get()(self, results);
}

PlayableList* NewPlayableList()
{
    auto* list = reinterpret_cast<PlayableList*>(zarvik_object_new(PlayableList::zarvik_class));
    zarvik::ObjectList_ctor(list);
    return list;
}

void RegisterPlayable(ZarvikImage* image)
{
    const char* const director = "KovexEngine.Experimental.Director";
    zarvik::register_enum(image, director, "PlayState", zarvik::corlib().int32);
    zarvik::ClassDef<Playable> playable(image, director, "Playable");
    playable.field("m_Ptr", &Playable::m_Ptr, kZarvikFieldPrivate)
        .field("m_UniqueId", &Playable::m_UniqueId, kZarvikFieldPrivate)
        .method<&Playable_ctor>(".ctor")
        .method<&Playable_ctor_create>(".ctor")
        .method<&Playable_ReleaseNative>("ReleaseNative")
        .virtual_method<&Playable_Dispose>("Dispose");
    playable.implements(zarvik::corlib().idisposable, {playable.last_method()})
        .virtual_method<&Playable_Finalize>("Finalize")
        .static_method<&Playable_IsValid>("IsValid")
        .static_method<&Playable_CompareIntern>("CompareIntern")
        .static_method<&Playable_op_Equality>("op_Equality")
        .static_method<&Playable_op_Inequality>("op_Inequality")
        .static_method<&Playable_op_Implicit>("op_Implicit")
        .virtual_method<&Playable_Equals>("Equals")
        .virtual_method<&Playable_GetHashCode>("GetHashCode")
        .static_method<&Playable_Connect>("Connect")
        .static_method<&Playable_ConnectDefault>("Connect")
        .static_method<&Playable_Disconnect>("Disconnect")
        .method<&Playable_GetInputWeight>("GetInputWeight")
        .method<&Playable_SetInputWeight>("SetInputWeight")
        .method<&Playable_GetUniqueIDInternal>("GetUniqueIDInternal")
        .method<&Playable_get_time>("get_time")
        .method<&Playable_set_time>("set_time")
        .method<&Playable_get_state>("get_state")
        .method<&Playable_set_state>("set_state")
        .method<&Playable_GetInput>("GetInput")
        .method<&Playable_GetInputs>("GetInputs")
        .method<&Playable_get_inputCount>("get_inputCount")
        .method<&Playable_get_outputCount>("get_outputCount")
        .method<&Playable_ClearInputs>("ClearInputs")
        .method<&Playable_GetOutput>("GetOutput")
        .method<&Playable_GetOutputs>("GetOutputs")
        .done();
    // The list's methods name the playable class, registered just above.
    PlayableList::zarvik_class = zarvik::object_list_class(Playable::zarvik_class);
    zarvik::ClassDef<Playable>::more()
        .method<&Playable_GetInputsList>("GetInputs")
        .method<&Playable_GetOutputsList>("GetOutputs");
}
}
