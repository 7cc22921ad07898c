// The project's loadable resources: their paths (lower case) to objects,
// and what each resource needs loaded with it. Global manager slot 12.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Serialize/SerializeTraits.h"

class ResourceManager : public GlobalGameManager
{
public:
    static constexpr int kClassID = kClassResourceManager;
    // Several entries may share one path.
    typedef std::multimap<std::string, PPtr<Object>> Container;
    typedef std::pair<Container::const_iterator, Container::const_iterator> Range;

    struct Dependency
    {
        PPtr<Object> m_Object;
        std::vector<PPtr<Object>> m_Dependencies;

        static const char* GetTypeString() { return "ResourceManager_Dependency"; }
        template <class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            TRANSFER(m_Object);
            TRANSFER(m_Dependencies);
        }
    };

    explicit ResourceManager(MemLabel label) : GlobalGameManager(label) {}
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "ResourceManager"; }
    bool IsExcludedFromDependencyTracking() const override { return true; }

    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The entries whose path equals the given one in ASCII lower case.
    Range GetPathRange(const std::string& path) const;
    // Loads what the resource depends on: the scripts first, then
    // everything, each walk visiting an ID once.
    void CollectDependencies(int32_t instanceID);

    Container m_Container;
    // Sorted by the instance ID of m_Object after every read.
    std::vector<Dependency> m_DependentAssets;

private:
    void WalkDependencies(int32_t instanceID, bool scriptsOnly);
    const Dependency* FindDependency(int32_t instanceID) const;
};

ResourceManager* GetResourceManager();
