/*
 * Stores a text asset's contents and serializes them after the NamedObject part, text before path
 * name.
 */
#include "Runtime/Scripting/TextAsset.h"

#include "Runtime/Objects/ObjectSerialize.h"

bool TextAsset::SetScript(const EngineString& text, bool)
{
    m_Script = text;
    return true;
}

const EngineString& TextAsset::GetScriptClassName() const
{
    static const EngineString* const empty = new EngineString();
    return *empty;
}

template <class TransferFunction>
void TextAsset::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    // The remap pass stops after the base class, so neither string is visited by it.
    if constexpr (std::is_same_v<TransferFunction, PPtrRemapTransfer>)
        return;
    transfer.Transfer(m_Script, "m_Script", 0x4000001);
    transfer.Transfer(m_PathName, "m_PathName", kMetaInternalNode);
}

IMPLEMENT_OBJECT_SERIALIZE(TextAsset)
INSTANTIATE_OBJECT_TRANSFER(TextAsset)
