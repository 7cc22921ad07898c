// A script's Bounds value as the script serializer takes it: the engine's
// box layout ("AABB" with "m_Center" and "m_Extent"), except that a safe
// read finds the centre and the extent whatever type their stored nodes
// name, as it finds every other value of a script whose declared type
// changed since it was stored. The engine's own AABB layout, which native
// classes share, keeps matching its children by type.
#pragma once

#include <type_traits>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"

struct ScriptBounds
{
    AABB box;
};
static_assert(sizeof(ScriptBounds) == sizeof(AABB) && std::is_standard_layout_v<ScriptBounds>,
              "a managed Bounds has the box's layout");

template <>
struct SerializeTraits<ScriptBounds> : SerializeTraitsPlainValue<ScriptBounds, 4>
{
    static const char* GetTypeString() { return SerializeTraits<AABB>::GetTypeString(); }
    template <class TransferFunction>
    static void Transfer(ScriptBounds& data, TransferFunction& transfer)
    {
        if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
        {
            const char* vector = SerializeTraits<Vector3f>::GetTypeString();
            transfer.TransferAnyType(data.box.m_Center, "m_Center", vector);
            transfer.TransferAnyType(data.box.m_Extent, "m_Extent", vector);
        }
        else
        {
            SerializeTraits<AABB>::Transfer(data.box, transfer);
        }
    }
};
