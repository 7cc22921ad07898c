/*
 * Registers the built-in tags and layers on Reset, then adds the names a settings file holds
 * without replacing any name or number already taken. Registration fills one map from name to
 * number and one from number to name. Reading starts with Reset, so a load builds on the built-ins
 * and not on earlier contents, and it ends by locating the default sorting layer, from which
 * sorting indices are counted.
 */
#include "Runtime/Objects/TagManager.h"

#include <cstdio>
#include <type_traits>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Objects/ObjectSerialize.h"

namespace
{
SortingLayerEntry MakeDefaultSortingLayer()
{
    return SortingLayerEntry{EngineString("Default"), 0, false};
}

void LogTagMessage(const std::string& text, int instanceID)
{
    ReportDebugMessage(text.c_str(), 0, __FILE__, __LINE__, kLogMessage, instanceID);
}
}

TagManager* GetTagManager()
{
    return dynamic_cast<TagManager*>(GetGlobalManager(kTagManager));
}

TagManager::TagManager(MemLabel label) : GlobalGameManager(label) {}

void TagManager::Reset()
{
    GlobalGameManager::Reset();
    m_StringToTag.clear();
    m_TagToString.clear();
    m_StringToLayer.clear();
    for (std::string& name : m_LayerNames)
        name.clear();
    m_SortingLayers.clear();
    m_SortingLayers.push_back(MakeDefaultSortingLayer());
    m_DefaultSortingLayerIndex = 0;

    RegisterDefaultTag(0, "Untagged");
    RegisterDefaultTag(1, "Respawn");
    RegisterDefaultTag(2, "Finish");
    RegisterDefaultTag(3, "EditorOnly");
    RegisterDefaultTag(5, "MainCamera");
    RegisterDefaultTag(7, "GameController");
    RegisterDefaultTag(6, "Player");

    RegisterDefaultLayer(0, "Default");
    RegisterDefaultLayer(1, "TransparentFX");
    RegisterDefaultLayer(2, "Ignore Raycast");
    RegisterDefaultLayer(4, "Water");
    RegisterDefaultLayer(5, "UI");
}

int TagManager::StringToTag(const std::string& name) const
{
    // An unknown name gives -1, since 0 is the number of a real tag, Untagged.
    auto found = m_StringToTag.find(name);
    return found != m_StringToTag.end() ? found->second : -1;
}

std::string TagManager::TagToString(int tag) const
{
    auto found = m_TagToString.find(tag);
    return found != m_TagToString.end() ? found->second : std::string();
}

std::string TagManager::LayerToString(unsigned int layer) const
{
    // The parameter is unsigned, so a negative layer arrives as a huge number and fails this same
    // test.
    if (layer >= kLayerCount)
    {
        ErrorString("Layer index out of bounds");
        return std::string();
    }
    return m_LayerNames[layer];
}

void TagManager::RegisterDefaultTag(int tag, const std::string& name)
{
    // insert keeps an existing entry, so the first registration wins and a repeat is only logged.
    // The two maps are tested separately: registering Player again as 20000 leaves the name at 6,
    // yet still maps 20000 to Player.
    if (!m_StringToTag.insert({name, tag}).second && !name.empty())
        LogTagMessage("Default GameObject Tag: " + name + " already registered", GetInstanceID());
    if (!m_TagToString.insert({tag, name}).second)
        LogTagMessage("Default GameObject Tag for name: " + name + " already registered", GetInstanceID());
}

void TagManager::RegisterDefaultLayer(int layer, const std::string& name)
{
    if (layer < 0 || layer >= kLayerCount)
        return;
    // Empty names are exempt from this message because reading passes unnamed slots here too, and
    // they would all clash on the empty key.
    if (!m_StringToLayer.insert({name, layer}).second && !name.empty())
        LogTagMessage("Default GameObject BitMask: " + name + " already registered", GetInstanceID());
    if (!m_LayerNames[layer].empty())
        LogTagMessage("Default GameObject BitMask for name: " + name + " already registered", GetInstanceID());
    else
        m_LayerNames[layer] = name;
}

int TagManager::GetSortingLayerIndexFromUniqueID(int uniqueID) const
{
    if (uniqueID == 0)
        return 0;
    // The result is relative to the default layer: with the default at position 2, an entry at
    // position 0 gives -2 and one at position 3 gives 1. An unknown ID gives 0, just like the
    // default, so IsSortingLayerUniqueIDValid is needed to tell the two apart.
    for (size_t i = 0; i < m_SortingLayers.size(); ++i)
        if (m_SortingLayers[i].uniqueID == static_cast<uint32_t>(uniqueID))
            return static_cast<int>(i) - m_DefaultSortingLayerIndex;
    return 0;
}

bool TagManager::IsSortingLayerUniqueIDValid(int uniqueID) const
{
    if (uniqueID == 0)
        return true;
    for (const SortingLayerEntry& entry : m_SortingLayers)
        if (entry.uniqueID == static_cast<uint32_t>(uniqueID))
            return true;
    return false;
}

// Records the position of the first entry with unique ID 0. A list without one gets a default
// entry in front, so there is a valid position to count from even when the list was empty.
void TagManager::FixDefaultSortingLayer()
{
    size_t index = m_SortingLayers.size();
    for (size_t i = 0; i < m_SortingLayers.size(); ++i)
        if (m_SortingLayers[i].uniqueID == 0)
        {
            index = i;
            break;
        }
    if (index == m_SortingLayers.size())
    {
        m_SortingLayers.insert(m_SortingLayers.begin(), MakeDefaultSortingLayer());
        index = 0;
    }
    m_DefaultSortingLayerIndex = static_cast<int>(index);
}

void TagManager::SetSortingLayersForTests(const std::vector<SortingLayerEntry>& layers)
{
    m_SortingLayers = layers;
    FixDefaultSortingLayer();
}

template <class TransferFunction>
void TagManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(2);
    // Tags, layers and sorting layers are names and numbers, so a pass that remaps object
    // references has nothing to visit here.
    if constexpr (std::is_same_v<TransferFunction, PPtrRemapTransfer>)
        return;
    constexpr bool kIsSafeRead = std::is_same_v<TransferFunction, SafeReadTransfer>;

    // Must run before any name is read: registration does not overwrite, so names left from an
    // earlier state would win over the file's.
    if constexpr (TransferFunction::kIsReading)
        Reset();

    // Tags 20000..30000 in number order; empty entries take no number.
    dynamic_array<EngineString> tags(MemLabel::TempAlloc);
    if constexpr (!TransferFunction::kIsReading)
        for (auto it = m_TagToString.lower_bound(kFirstUserTag); it != m_TagToString.end() && it->first <= kLastUserTag;
             ++it)
            tags.push_back(EngineString(it->second.c_str()));
    transfer.Transfer(tags, "tags", 0x800);
    bool readTags = TransferFunction::kIsReading;
    if constexpr (kIsSafeRead)
        readTags = transfer.DidReadLastField();
    if (readTags)
    {
        // The stored numbers are not in the file, only the order is: reading A, an empty entry and
        // B gives A 20000 and B 20001.
        int next = kFirstUserTag;
        for (size_t i = 0; i < tags.size(); ++i)
            if (!tags[i].empty())
                RegisterDefaultTag(next++, tags[i].c_str());
    }

    if (transfer.IsOldVersion(1))
    {
        if constexpr (kIsSafeRead)
        {
            for (int i = 0; i < kLayerCount; ++i)
            {
                char field[32];
                // Version 1 kept each layer in a field of its own, named Builtin Layer 0 to 7 and
                // User Layer 8 to 31.
                std::snprintf(field, sizeof(field), i < 8 ? "Builtin Layer %d" : "User Layer %d", i);
                EngineString name(m_LayerNames[i].c_str());
                transfer.Transfer(name, field);
                // Built-in slots are transferred but not registered, so the names set by Reset
                // stand.
                if (i >= 8 && transfer.DidReadLastField())
                    RegisterDefaultLayer(i, name.c_str());
            }
        }
    }
    else
    {
        dynamic_array<EngineString> layers(MemLabel::TempAlloc);
        for (int i = 0; i < kLayerCount; ++i)
            layers.push_back(EngineString(m_LayerNames[i].c_str()));
        transfer.Transfer(layers, "layers", 0x800);
        bool readLayers = TransferFunction::kIsReading;
        if constexpr (kIsSafeRead)
            readLayers = transfer.DidReadLastField();
        if (readLayers)
        {
            // A list longer than 32 is cut off and a shorter one leaves the remaining layers
            // unnamed. Starting at 8 keeps the first eight slots as Reset left them, whatever the
            // file calls them.
            const size_t end = layers.size() < size_t(kLayerCount) ? layers.size() : size_t(kLayerCount);
            for (size_t i = 8; i < end; ++i)
                RegisterDefaultLayer(static_cast<int>(i), layers[i].c_str());
        }
    }

    transfer.Transfer(m_SortingLayers, "m_SortingLayers");
    // The transfer can replace the list that Reset built, so the default's position has to be
    // found again.
    if constexpr (TransferFunction::kIsReading)
        FixDefaultSortingLayer();
}

IMPLEMENT_OBJECT_SERIALIZE(TagManager)
INSTANTIATE_OBJECT_TRANSFER(TagManager)
