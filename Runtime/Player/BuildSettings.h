// What the build contains: the scenes in build order (entry 0 is the first
// level), the rendering features compiled in, the content's engine version,
// the type hash of every engine class and script type, and the preferred
// order of graphics interfaces.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Runtime/Core/Hash/Hash128.h"
#include "Runtime/Core/Strings/EngineString.h"
#include "Runtime/Objects/GameManager.h"

class BuildSettings : public GlobalGameManager
{
public:
    static constexpr int kClassID = kClassBuildSettings;

    explicit BuildSettings(MemLabel label);
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "BuildSettings"; }

    void AwakeAfterLoad(int mode) override;

    // "levelN" for a scene index inside the list, else empty.
    std::string GetLevelPathName(int index) const;
    // The first scene whose file name, or path without its first folder,
    // matches (ASCII case-insensitive, no extension); -1 when none does.
    int GetSceneIndex(const std::string& name) const;
    Hash128 GetRuntimeClassHash(int classID) const;
    Hash128 GetScriptHash(const Hash128& scriptTypeID) const;
    int GetVersionNumber() const { return m_VersionNumber; }

    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    std::vector<EngineString> scenes;
    std::vector<std::string> levels;
    std::vector<EngineString> preloadedPlugins;
    // Kept sorted by key: class ID; script type ID by its two 64-bit halves.
    std::vector<std::pair<int32_t, Hash128>> runtimeClassHashes;
    std::vector<std::pair<Hash128, Hash128>> scriptHashes;
    bool enableDynamicBatching = true;
    bool isEmbedded = false;
    bool hasShadows = true;
    bool hasSoftShadows = true;
    bool hasLocalLightShadows = true;
    bool isDebugBuild = true;
    bool usesOnMouseEvents = true;
    bool hasClusterRendering = false;
    EngineString m_Version;
    std::vector<int32_t> m_GraphicsAPIs;

    // Stored and never read: six flags and a text.
    bool m_UnusedFlags[6] = {};
    EngineString m_UnusedText;

private:
    void SortHashes();
    int m_VersionNumber = 0;
};

BuildSettings& GetBuildSettings();
// Null before the global managers are loaded.
BuildSettings* GetBuildSettingsIfLoaded();
