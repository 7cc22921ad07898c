// The fewest bytes one value of a type takes in a stream, which bounds the
// element counts the stream reads accept before allocating. Scalars and the
// value types know theirs; for a compound it is measured once from its own
// type tree (every scalar, an empty count per container, no padding).
#pragma once

#include <algorithm>
#include <cstddef>

#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TypeTreeLayout.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

template <class T>
size_t MinimumStreamSize()
{
    typedef SerializeTraits<T> Traits;
    if constexpr (Traits::kIsBasicType || Traits::kMinStreamSize != 1)
    {
        return Traits::kMinStreamSize;
    }
    else
    {
        static const size_t size = []
        {
            T value{};
            TypeTree tree;
            TypeTreeTransfer transfer(tree, kNoTransferInstructionFlags);
            transfer.TransferWithTypeString(value, KOVEX_COMMON_STRING("Base"), Traits::GetTypeString());
            return std::max<size_t>(1, MinimumStoredSize(tree));
        }();
        return size;
    }
}
