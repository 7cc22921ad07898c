/*
 * Keeps a package asset's bytes and linked blobs in one reference-counted block, which can outlive
 * the asset. The asset holds one reference from construction and drops it in its destructor;
 * AcquireData hands out further ones. Linked blobs are copied in once per name and freed with the
 * block, so a pointer from GetLinkedData is valid only while a reference is held.
 */
#include "Runtime/Substance/SubstanceArchive.h"

#include <cstring>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"

SubstancePackageData::~SubstancePackageData()
{
    for (auto& entry : m_LinkedBlobs)
        KOVEX_FREE(MemLabel::Substance, entry.second);
}

const void* SubstancePackageData::GetLinkedData(const std::string& name) const
{
    auto found = m_LinkedBlobs.find(name);
    return found != m_LinkedBlobs.end() ? found->second : nullptr;
}

bool SubstancePackageData::SaveLinkedData(const std::string& name, const void* data, size_t size)
{
    if (HasLinkedData(name))
    {
        WarningString("Trying to save linked substance data to a package that already has it");
        return false;
    }
    // Size zero takes the same path as a failed allocation, so empty data is refused with the
    // warning and nothing is stored.
    void* copy = size != 0 ? KOVEX_MALLOC_ALIGNED(MemLabel::Substance, size, 32) : nullptr;
    if (copy == nullptr)
    {
        WarningString("Could not allocate memory for a Substance package linked data");
        return false;
    }
    std::memcpy(copy, data, size);
    m_LinkedBlobs[name] = copy;
    return true;
}

SubstanceArchive::SubstanceArchive(MemLabel label)
    : NamedObject(label), m_Data(KOVEX_NEW(SubstancePackageData, MemLabel::Substance)())
{
}

SubstanceArchive::~SubstanceArchive()
{
    m_Data->Release(MemLabel::Substance);
}

void SubstanceArchive::SetPackage(const uint8_t* bytes, size_t size)
{
    m_Data->SetAssembly(bytes, size);
}

SubstancePackageData* SubstanceArchive::AcquireData() const
{
    m_Data->AddRef();
    return m_Data;
}
