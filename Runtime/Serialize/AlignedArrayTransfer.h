// A container transferred as a "vector" whose stream is padded to 4 right
// after its elements, inside the vector: the "Array" node carries the
// alignment mark, as in strings. Used for byte arrays that layouts declare
// that way (index buffers, baked bytes, packed bit streams).
#pragma once

#include "Runtime/Serialize/SerializeTraits.h"

template <class Container>
struct AlignedArray
{
    Container& items;
};

template <class Container>
struct SerializeTraits<AlignedArray<Container>>
{
    static const char* GetTypeString() { return SerializeTraits<Container>::GetTypeString(); }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kIsReference = false;
    static constexpr size_t kMinStreamSize = 4;
    template <class TransferFunction>
    static void Transfer(AlignedArray<Container>& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data.items, kNoTransferMetaFlags);
        transfer.Align();
    }
};

// Transfers `items` under `name` with the alignment inside the vector.
template <class TransferFunction, class Container>
void TransferAlignedArray(TransferFunction& transfer, Container& items, const char* name, uint32_t metaFlags)
{
    AlignedArray<Container> view{items};
    transfer.Transfer(view, name, metaFlags);
}
