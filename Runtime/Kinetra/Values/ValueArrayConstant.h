// The layout of a value array: a list of typed, identified slots. Each slot
// names the packed array of its kind and its index there; the slots of one
// kind carry the indices 0, 1, 2, ... of that kind's array.
#pragma once

#include <cstdint>

#include "Runtime/Kinetra/Blob/BlobTransferViews.h"

namespace kinetra
{
// m_Type codes. Codes 0, 2 and 5 are no kind: every operation skips them.
enum ValueType : uint32_t
{
    kFloatValue = 1,
    kIntValue = 3,
    kBoolValue = 4,
    kPositionValue = 6,
    kQuaternionValue = 7,
    kScaleValue = 8,
    kTriggerValue = 9,
    kNoValue = 10,
};

struct ValueConstant
{
    uint32_t m_ID = 0;
    uint32_t m_TypeID = 0;
    uint32_t m_Type = kNoValue;
    uint32_t m_Index = 0;

    static const char* GetTypeString() { return "ValueConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_ID);
        TRANSFER(m_TypeID);
        TRANSFER(m_Type);
        TRANSFER(m_Index);
    }
    template <class Visitor>
    void VisitBlob(Visitor& v)
    {
        v.Value(m_ID);
        v.Value(m_TypeID);
        v.Value(m_Type);
        v.Value(m_Index);
    }
};

struct ValueArrayConstant
{
    BlobArray<ValueConstant> m_ValueArray;

    static const char* GetTypeString() { return "ValueArrayConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        BlobVectorView<ValueConstant> values{m_ValueArray};
        transfer.Transfer(values, "m_ValueArray");
    }
    template <class Visitor>
    void VisitBlob(Visitor& v)
    {
        v.Array(m_ValueArray);
    }
};
}
