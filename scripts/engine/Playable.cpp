#include "scripts/engine/Playable.h"

#include <optional>
#include <string>

#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/ICall.h"

namespace KovexEngine
{
#include "scripts/engine/Playable.bindings.inc"

namespace
{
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
    ZarvikArray* inputs = zarvik::NullCheck(Playable_GetInputs(self, nullptr));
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
    self->m_UniqueId = Playable_GenerateUniqueId();
    if (createNative)
        Playable_InstantiateEnginePlayable(self);
}

void Playable_ctor(Playable* self, const ZarvikMethod*)
{
    Playable_ctor_create(self, true, nullptr);
}

void Playable_ReleaseNative(Playable* self, const ZarvikMethod*)
{
    Playable_ReleaseEnginePlayable(zarvik::NullCheck(self));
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
    return Playable_GetUniqueIDInternal(lhs, nullptr) == Playable_GetUniqueIDInternal(rhs, nullptr);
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
    return Playable_ConnectInternal(source, target, sourceOutputPort, targetInputPort);
}

bool Playable_ConnectDefault(ZarvikObject*, Playable* source, Playable* target, const ZarvikMethod*)
{
    return Playable_Connect(nullptr, source, target, -1, -1, nullptr);
}

void Playable_Disconnect(ZarvikObject*, Playable* target, int32_t port, const ZarvikMethod*)
{
    CheckPlayableValidity(target, "target");
    CheckInputBounds(target, port, false);
    Playable_DisconnectInternal(target, port);
}

float Playable_GetInputWeight(Playable* self, int32_t port, const ZarvikMethod*)
{
    CheckInputBounds(self, port, false);
    return Playable_GetInputWeightInternal(self, port);
}

void Playable_SetInputWeight(Playable* self, int32_t port, float weight, const ZarvikMethod*)
{
    CheckInputBounds(self, port, false);
    Playable_SetInputWeightInternal(self, port, weight);
}

void Playable_GetInputsList(Playable* self, PlayableList* results, const ZarvikMethod*)
{
    zarvik::ObjectList_Clear(zarvik::NullCheck(results));
    Playable_GetInputsInternal(self, results);
}
void Playable_GetOutputsList(Playable* self, PlayableList* results, const ZarvikMethod*)
{
    zarvik::ObjectList_Clear(zarvik::NullCheck(results));
    Playable_GetOutputsInternal(self, results);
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
    DeclarePlayableClass(image);
    RegisterPlayableMethods();
    // The list's methods name the playable class, registered just above.
    PlayableList::zarvik_class = zarvik::object_list_class(Playable::zarvik_class);
    RegisterPlayableListMembers();
}
}
