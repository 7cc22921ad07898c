// Names of the GameObject tags, the 32 layers and the sorting layers. Built-in
// tags and layers are registered first, so a settings file cannot rename
// them; user tags from the file are numbered from 20000.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Runtime/Core/Memory/LabelAllocator.h"
#include "Runtime/Core/Strings/EngineString.h"
#include "Runtime/Objects/GameManager.h"

// One sorting layer, identified by uniqueID, where 0 marks the default layer. A new entry starts
// at 1, so it is not taken for the default before its own ID is set.
struct SortingLayerEntry
{
    EngineString name;
    uint32_t uniqueID = 1;
    // Left out of Transfer, so it is not saved with the entry.
    bool locked = false;

    static const char* GetTypeString() { return "SortingLayerEntry"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(uniqueID, "uniqueID");
        transfer.Align();
    }
};

class TagManager : public GlobalGameManager
{
public:
    static constexpr int kClassID = kClassTagManager;
    static constexpr int kFirstUserTag = 20000;
    static constexpr int kLastUserTag = 30000;
    static constexpr int kLayerCount = 32;

    explicit TagManager(MemLabel label);
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "TagManager"; }
    void Reset() override;
    bool IsExcludedFromDependencyTracking() const override { return true; }

    int StringToTag(const std::string& name) const;
    std::string TagToString(int tag) const;
    std::string LayerToString(unsigned int layer) const;
    void RegisterDefaultTag(int tag, const std::string& name);
    void RegisterDefaultLayer(int layer, const std::string& name);
    int GetSortingLayerIndexFromUniqueID(int uniqueID) const;
    bool IsSortingLayerUniqueIDValid(int uniqueID) const;
    const std::vector<SortingLayerEntry>& GetSortingLayers() const { return m_SortingLayers; }
    void SetSortingLayersForTests(const std::vector<SortingLayerEntry>& layers);

    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    // Map nodes come from the Permanent label, not from the label given to the constructor. The
    // text of a long std::string still comes from that string's own allocator.
    template <class Key, class Value>
    using PermanentMap =
        std::map<Key, Value, std::less<Key>, LabelAllocator<std::pair<const Key, Value>, MemLabel::Permanent>>;

    // Has to follow a change to m_SortingLayers, or the stored index may point at another entry;
    // Reset sets the index itself.
    void FixDefaultSortingLayer();

    PermanentMap<std::string, int> m_StringToTag;
    // Ordered by number, which Transfer relies on to write the user tags in ascending order from
    // lower_bound.
    PermanentMap<int, std::string> m_TagToString;
    PermanentMap<std::string, int> m_StringToLayer;
    // An empty string marks a layer without a name, which RegisterDefaultLayer treats as free to
    // fill.
    std::string m_LayerNames[kLayerCount];
    std::vector<SortingLayerEntry> m_SortingLayers;
    // Position of the default entry in m_SortingLayers, subtracted from other positions so that
    // the default itself has index 0.
    int m_DefaultSortingLayerIndex = 0;
};

// Null when slot 2 is empty.
TagManager* GetTagManager();
