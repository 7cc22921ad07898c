// The package asset of procedural materials (class 184): the kit's
// package bytes, shared with the material snapshots on the processing
// thread through a reference-counted data block that also keeps the
// linked blobs of instanced materials by prototype name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Core/Pools/ThreadSharedObject.h"
#include "Runtime/Objects/NamedObject.h"

class SubstancePackageData : public ThreadSharedObject
{
public:
    SubstancePackageData() = default;
    ~SubstancePackageData() override;

    const uint8_t* GetAssemblyBytes() const { return m_Assembly.data(); }
    size_t GetAssemblySize() const { return m_Assembly.size(); }
    void SetAssembly(const uint8_t* bytes, size_t size) { m_Assembly.assign(bytes, bytes + size); }

    // The store of linked blobs by prototype name (processing thread).
    bool HasLinkedData(const std::string& name) const { return m_LinkedBlobs.count(name) != 0; }
    const void* GetLinkedData(const std::string& name) const;
    // Refused (with a warning) for a name already stored or when the copy
    // cannot be allocated.
    bool SaveLinkedData(const std::string& name, const void* data, size_t size);

    // State of one link run.
    bool pushed = false;
    std::set<std::string> pushedPrototypes;

private:
    std::vector<uint8_t> m_Assembly;
    std::map<std::string, void*> m_LinkedBlobs;
};

class SubstanceArchive : public NamedObject
{
public:
    static constexpr int kClassID = 184;
    static constexpr int kBaseClassID = kClassNamedObject;
    explicit SubstanceArchive(MemLabel label);
    ~SubstanceArchive() override;
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "SubstanceArchive"; }

    // The package bytes, copied.
    void SetPackage(const uint8_t* bytes, size_t size);
    // One more reference on the data block; the caller releases it.
    SubstancePackageData* AcquireData() const;

    bool HasLinkedData(const std::string& name) const { return m_Data->HasLinkedData(name); }
    const void* GetLinkedData(const std::string& name) const { return m_Data->GetLinkedData(name); }
    bool SaveLinkedData(const std::string& name, const void* data, size_t size)
    {
        return m_Data->SaveLinkedData(name, data, size);
    }

private:
    SubstancePackageData* m_Data;
};
