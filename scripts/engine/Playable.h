// KovexEngine.Experimental.Director.Playable: a script's node of the
// engine's playable graph. The managed object owns one native playable
// (m_Ptr, null once released) and carries the unique id handed out at
// construction, which is its identity for equality and hashing. Connecting,
// disconnecting and weighting check the playables and the ports here before
// the native graph is touched.
#pragma once

#include <cstdint>

#include "platform/zarvik/ManagedCode.h"
#include "platform/zarvik/ObjectCollections.h"

namespace KovexEngine
{
struct Playable : ZarvikObject
{
    void* m_Ptr;
    int32_t m_UniqueId;
    static inline ZarvikClass* zarvik_class;
};

// List<Playable>: the class library's list of the playable class, made
// when the playable class registers.
struct PlayableList : zarvik::ListBase
{
    static inline ZarvikClass* zarvik_class;
};
PlayableList* NewPlayableList();

// The messages of the checks (the class library's exceptions carry them).
inline constexpr const char* kPlayableNegativePortMessage = "Input port index must be non-negative";
inline constexpr const char* kPlayableNullPrefix = "Playable ";
inline constexpr const char* kPlayableNullSuffix = " is null or has been released";

void Playable_ctor(Playable* self, const ZarvikMethod*);
void Playable_ctor_create(Playable* self, bool createNative, const ZarvikMethod*);
void Playable_ReleaseNative(Playable* self, const ZarvikMethod*);
void Playable_Dispose(Playable* self, const ZarvikMethod*);
void Playable_Finalize(Playable* self, const ZarvikMethod*);

bool Playable_IsValid(ZarvikObject*, Playable* playable, const ZarvikMethod*);
bool Playable_CompareIntern(ZarvikObject*, Playable* lhs, Playable* rhs, const ZarvikMethod*);
bool Playable_op_Equality(ZarvikObject*, Playable* lhs, Playable* rhs, const ZarvikMethod*);
bool Playable_op_Inequality(ZarvikObject*, Playable* lhs, Playable* rhs, const ZarvikMethod*);
bool Playable_op_Implicit(ZarvikObject*, Playable* playable, const ZarvikMethod*);
bool Playable_Equals(Playable* self, ZarvikObject* other, const ZarvikMethod*);
int32_t Playable_GetHashCode(Playable* self, const ZarvikMethod*);

bool Playable_Connect(ZarvikObject*, Playable* source, Playable* target, int32_t sourceOutputPort,
                      int32_t targetInputPort, const ZarvikMethod*);
bool Playable_ConnectDefault(ZarvikObject*, Playable* source, Playable* target, const ZarvikMethod*);
void Playable_Disconnect(ZarvikObject*, Playable* target, int32_t port, const ZarvikMethod*);
float Playable_GetInputWeight(Playable* self, int32_t port, const ZarvikMethod*);
void Playable_SetInputWeight(Playable* self, int32_t port, float weight, const ZarvikMethod*);

int32_t Playable_GetUniqueIDInternal(Playable* self, const ZarvikMethod*);
double Playable_get_time(Playable* self, const ZarvikMethod*);
void Playable_set_time(Playable* self, double time, const ZarvikMethod*);
int32_t Playable_get_state(Playable* self, const ZarvikMethod*);
void Playable_set_state(Playable* self, int32_t state, const ZarvikMethod*);
Playable* Playable_GetInput(Playable* self, int32_t port, const ZarvikMethod*);
ZarvikArray* Playable_GetInputs(Playable* self, const ZarvikMethod*);
int32_t Playable_get_inputCount(Playable* self, const ZarvikMethod*);
int32_t Playable_get_outputCount(Playable* self, const ZarvikMethod*);
void Playable_ClearInputs(Playable* self, const ZarvikMethod*);
Playable* Playable_GetOutput(Playable* self, int32_t port, const ZarvikMethod*);
ZarvikArray* Playable_GetOutputs(Playable* self, const ZarvikMethod*);
// Empty the list, then fill it with the inputs (outputs); a null list
// raises NullReferenceException.
void Playable_GetInputsList(Playable* self, PlayableList* results, const ZarvikMethod*);
void Playable_GetOutputsList(Playable* self, PlayableList* results, const ZarvikMethod*);

void RegisterPlayable(ZarvikImage* image);
}
