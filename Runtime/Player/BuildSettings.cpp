/*
 * Loads the build's scene list, feature flags and type hashes, then answers lookups on them.
 * Transfer reads the stored fields and sorts the two hash tables; AwakeAfterLoad then derives the
 * level names and the version number, which are not stored. The scene and level lists run in
 * parallel, so an index from GetSceneIndex also fits GetLevelPathName once AwakeAfterLoad has run.
 */
#include "Runtime/Player/BuildSettings.h"

#include <algorithm>
#include <cstdio>

#include "Runtime/Core/Text/VersionNumber.h"
#include "Runtime/Objects/ObjectSerialize.h"
#include "Runtime/Serialize/SerializeTraitsHashes.h"

namespace
{
std::string LowerAscii(std::string text)
{
    // Changes the 26 ASCII capitals alone, so the bytes of UTF-8 text beyond ASCII pass through
    // whatever the locale.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The path without the extension of its last component.
std::string WithoutExtension(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder: "a.b/c" stays whole, while "a/c.x" becomes
    // "a/c".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path;
    return path.substr(0, dot);
}
}

BuildSettings::BuildSettings(MemLabel label) : GlobalGameManager(label), m_Version("1.6.0")
{
    m_VersionNumber = VersionStringToNumber(m_Version.c_str());
}

void BuildSettings::AwakeAfterLoad(int mode)
{
    GlobalGameManager::AwakeAfterLoad(mode);
    levels.resize(scenes.size());
    for (size_t i = 0; i < scenes.size(); ++i)
        levels[i] = "level" + std::to_string(i);
    // Loading may have replaced the version text set by the constructor, so the number is worked
    // out again.
    m_VersionNumber = VersionStringToNumber(m_Version.c_str());
}

void BuildSettings::SortHashes()
{
    // Stable, so of two entries with one key the first stored stays first, and that is the one
    // lower_bound finds.
    std::stable_sort(runtimeClassHashes.begin(), runtimeClassHashes.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::stable_sort(scriptHashes.begin(), scriptHashes.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

std::string BuildSettings::GetLevelPathName(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= levels.size())
        return std::string();
    return levels[index];
}

int BuildSettings::GetSceneIndex(const std::string& name) const
{
    const std::string wanted = LowerAscii(name);
    for (size_t i = 0; i < scenes.size(); ++i)
    {
        // "Assets/Levels/Intro.ext" gives the stem "Assets/Levels/Intro", which answers to "intro"
        // and "levels/intro" but not to the full path.
        const std::string stem = WithoutExtension(scenes[i].c_str());
        const size_t last = stem.rfind('/');
        const std::string fileName = last == std::string::npos ? stem : stem.substr(last + 1);
        const size_t first = stem.find('/');
        const std::string belowFirst = first == std::string::npos ? std::string() : stem.substr(first + 1);
        if (wanted == LowerAscii(fileName) || wanted == LowerAscii(belowFirst))
            return static_cast<int>(i);
    }
    return -1;
}

Hash128 BuildSettings::GetRuntimeClassHash(int classID) const
{
    auto found = std::lower_bound(runtimeClassHashes.begin(), runtimeClassHashes.end(), classID,
                                  [](const auto& entry, int id) { return entry.first < id; });
    // lower_bound stops at the first key not below the wanted one, so the key is compared again;
    // an unknown class gets a default hash.
    return found != runtimeClassHashes.end() && found->first == classID ? found->second : Hash128();
}

Hash128 BuildSettings::GetScriptHash(const Hash128& scriptTypeID) const
{
    auto found = std::lower_bound(scriptHashes.begin(), scriptHashes.end(), scriptTypeID,
                                  [](const auto& entry, const Hash128& id) { return entry.first < id; });
    return found != scriptHashes.end() && found->first == scriptTypeID ? found->second : Hash128();
}

template <class TransferFunction>
void BuildSettings::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(2);
    // The fields below hold text, numbers and hashes but no object references, so a remapping pass
    // has nothing to visit.
    if constexpr (std::is_same_v<TransferFunction, PPtrRemapTransfer>)
        return;
    TRANSFER(scenes);
    TRANSFER(preloadedPlugins);
    // The order of these calls is the stored layout: the unused flags hold their places between
    // the live ones and must stay where they are.
    transfer.Transfer(m_UnusedFlags[0], "m_UnusedFlag0");
    transfer.Transfer(m_UnusedFlags[1], "m_UnusedFlag1");
    transfer.Transfer(m_UnusedFlags[2], "m_UnusedFlag2");
    transfer.Transfer(m_UnusedFlags[3], "m_UnusedFlag3");
    TRANSFER(isEmbedded);
    transfer.Transfer(m_UnusedFlags[4], "m_UnusedFlag4");
    TRANSFER(hasShadows);
    TRANSFER(hasSoftShadows);
    TRANSFER(hasLocalLightShadows);
    transfer.Transfer(m_UnusedFlags[5], "m_UnusedFlag5");
    TRANSFER(enableDynamicBatching);
    TRANSFER(isDebugBuild);
    TRANSFER(usesOnMouseEvents);
    TRANSFER(hasClusterRendering);
    transfer.Align();
    TRANSFER(m_Version);
    transfer.Transfer(m_UnusedText, "m_UnusedText");
    transfer.TransferWithTypeString(runtimeClassHashes, "runtimeClassHashes", "map");
    transfer.TransferWithTypeString(scriptHashes, "scriptHashes", "map");
    TRANSFER(m_GraphicsAPIs);
    // The lookups search by halves, so the tables must be in order before anyone asks.
    if constexpr (TransferFunction::kIsReading)
        SortHashes();
}

IMPLEMENT_OBJECT_SERIALIZE(BuildSettings)

BuildSettings& GetBuildSettings()
{
    return *static_cast<BuildSettings*>(GetGlobalManager(kBuildSettings));
}

BuildSettings* GetBuildSettingsIfLoaded()
{
    return static_cast<BuildSettings*>(GetGlobalManager(kBuildSettings));
}
