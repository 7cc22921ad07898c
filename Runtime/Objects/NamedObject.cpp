#include "Runtime/Objects/NamedObject.h"

#include <cstring>

#include "Runtime/Objects/ObjectSerialize.h"

void NamedObject::SetName(const char* name)
{
    if (name == nullptr)
        name = "";
    if (std::strcmp(name, m_Name.c_str()) == 0)
        return;
    m_Name.assign(name, GetMemoryLabel());
}

template <class TransferFunction>
void NamedObject::Transfer(TransferFunction& transfer)
{
    EditorExtension::Transfer(transfer);
    if constexpr (std::is_same_v<TransferFunction, PPtrRemapTransfer>)
        return;
    TempString name(m_Name.c_str());
    transfer.Transfer(name, KOVEX_COMMON_STRING("m_Name"), kMetaInternalNode);
    if constexpr (TransferFunction::kIsReading)
    {
        // A safe read whose data lacks the field leaves the name alone.
        if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
            if (!transfer.DidReadLastField())
                return;
        m_Name.assign(name.c_str(), MemLabel::String);
    }
}

IMPLEMENT_OBJECT_SERIALIZE(NamedObject)
INSTANTIATE_OBJECT_TRANSFER(NamedObject)
