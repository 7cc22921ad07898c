// The serialized layouts of the 128-bit hash (sixteen bytes, no alignment
// after them) and the unique identifier (four 32-bit words).
#pragma once

#include "Runtime/Core/Hash/GUID.h"
#include "Runtime/Core/Hash/Hash128.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"

template <>
struct SerializeTraits<Hash128> : SerializeTraitsPlainValue<Hash128, 1>
{
    static const char* GetTypeString() { return "Hash128"; }
    template <class TransferFunction>
    static void Transfer(Hash128& data, TransferFunction& transfer)
    {
        static const char* const kNames[16] = {
            "bytes[0]", "bytes[1]", "bytes[2]",  "bytes[3]",  "bytes[4]",  "bytes[5]",  "bytes[6]",  "bytes[7]",
            "bytes[8]", "bytes[9]", "bytes[10]", "bytes[11]", "bytes[12]", "bytes[13]", "bytes[14]", "bytes[15]"};
        for (int i = 0; i < 16; ++i)
            transfer.Transfer(data.hashData.bytes[i], kNames[i]);
    }
};

template <>
struct SerializeTraits<GUID> : SerializeTraitsPlainValue<GUID, 4>
{
    static const char* GetTypeString() { return KOVEX_COMMON_STRING("GUID"); }
    template <class TransferFunction>
    static void Transfer(GUID& data, TransferFunction& transfer)
    {
        static const char* const kNames[4] = {"data[0]", "data[1]", "data[2]", "data[3]"};
        for (int i = 0; i < 4; ++i)
            transfer.Transfer(data.data[i], kNames[i]);
    }
};
