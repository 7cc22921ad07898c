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

void RegisterPlayable(ZarvikImage* image);
}

#include "scripts/engine/Playable.bindings.h"
