/*
 * Serializes the assets to load ahead with the names of the bundles they depend on, and hands the
 * assets out as instance IDs.
 */
#include "Runtime/Loading/Objects/PreloadData.h"

#include "Runtime/Loading/Objects/NameListTransfer.h"
#include "Runtime/Objects/ObjectSerialize.h"

PreloadData::PreloadData(MemLabel label) : NamedObject(label), m_Assets(MemLabel::DynamicArray) {}

template <class TransferFunction>
void PreloadData::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    TRANSFER(m_Assets);
    // Names hold no references.
    if constexpr (!std::is_same_v<TransferFunction, PPtrRemapTransfer>)
        TransferNameList(transfer, m_Dependencies, "m_Dependencies");
}

void PreloadData::GetAssets(dynamic_array<int32_t>& ids) const
{
    ids.clear();
    ids.reserve(m_Assets.size());
    // Nothing is filtered out, so ids[i] belongs to m_Assets[i], duplicates included.
    for (const PPtr<Object>& asset : m_Assets)
        ids.push_back(asset.GetInstanceID());
}

IMPLEMENT_OBJECT_SERIALIZE(PreloadData)
INSTANTIATE_OBJECT_TRANSFER(PreloadData)
