/*
 * Builds, loads, checks and applies the graphics quality levels. On a load, Transfer fills the
 * list, CheckConsistency makes sure it has at least one level and a valid index, and
 * AwakeAfterLoad lets a stored preference replace that index before calling ApplySettings.
 * ApplySettings sends the current level out through two tables of function pointers and touches
 * the screen only on request. GetCurrent indexes the list without a check, so code that changes
 * the list or the index must keep the two in step.
 */
#include "Runtime/Player/QualitySettings.h"

#include <algorithm>
#include <type_traits>

#include "Runtime/Objects/ObjectSerialize.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Player/QualityLODTargets.h"
#include "Runtime/Player/QualityTextureTargets.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "platform/foundation/NSUserDefaults.h"

// Besides naming the default levels, these strings are the keys under which files up to version 3
// store them, so changing one stops that level from being read from such files.
const char* const QualitySettings::kDefaultLevelNames[kDefaultLevelCount] = {"Fastest", "Fast",      "Simple",
                                                                             "Good",    "Beautiful", "Fantastic"};

namespace
{
// The rows of kLevelRows fill this struct by position, so the members and the cells must keep the
// same order.
struct LevelRow
{
    int pixelLightCount, shadows, shadowResolution, shadowCascades;
    float shadowDistance;
    int blendWeights, textureQuality, anisotropicTextures, antiAliasing, vSyncCount;
    bool softParticles, rest; // rest: soft vegetation, realtime probes, billboards
    float lodBias;
    int particleRaycastBudget;
};

// The cells in which the levels differ from "Fastest"; the other fields
// keep the defaults of QualitySetting.
constexpr LevelRow kLevelRows[QualitySettings::kDefaultLevelCount] = {
    {0, 0, 0, 1, 15.0f, 1, 1, 0, 0, 0, false, false, 0.3f, 4},
    {0, 0, 0, 1, 20.0f, 2, 0, 0, 0, 0, false, false, 0.4f, 16},
    {1, 1, 0, 1, 20.0f, 2, 0, 1, 0, 0, false, false, 0.7f, 64},
    {2, 2, 1, 2, 40.0f, 2, 0, 1, 0, 1, false, true, 1.0f, 256},
    {3, 2, 2, 2, 70.0f, 4, 0, 2, 2, 1, true, true, 1.5f, 1024},
    {4, 2, 2, 4, 150.0f, 4, 0, 2, 2, 1, true, true, 2.0f, 4096},
};

// The index must be 0 to 5, as it is not checked. Index 3, for example, gives "Good" with two
// pixel lights, a shadow distance of 40 and a LOD bias of 1.
QualitySetting MakeLevel(int index)
{
    const LevelRow& row = kLevelRows[index];
    QualitySetting level;
    level.name = EngineString(QualitySettings::kDefaultLevelNames[index]);
    level.pixelLightCount = row.pixelLightCount;
    level.shadows = row.shadows;
    level.shadowResolution = row.shadowResolution;
    level.shadowCascades = row.shadowCascades;
    level.shadowDistance = row.shadowDistance;
    level.blendWeights = row.blendWeights;
    level.textureQuality = row.textureQuality;
    level.anisotropicTextures = row.anisotropicTextures;
    level.antiAliasing = row.antiAliasing;
    level.vSyncCount = row.vSyncCount;
    level.softParticles = row.softParticles;
    // One cell drives these three fields: off for the first three levels, on from "Good" upwards.
    level.softVegetation = row.rest;
    level.realtimeReflectionProbes = row.rest;
    level.billboardsFaceCameraPosition = row.rest;
    level.lodBias = row.lodBias;
    level.particleRaycastBudget = row.particleRaycastBudget;
    return level;
}

int Clamp(int value, int low, int high)
{
    return std::min(std::max(value, low), high);
}

// 1, 2 or 4: three becomes two.
int ClampPowerOfTwoUpTo4(int value)
{
    // Limiting first leaves 3 as the sole value to correct: 0 becomes 1, 9 becomes 4, and 3
    // becomes 2.
    value = Clamp(value, 1, 4);
    return value == 3 ? 2 : value;
}

// Rounds down to a count of 2, 4 or 8, with 0 standing for no multisampling: 1 gives 0, 6 gives 4
// and 16 gives 8.
int ClampSampleCount(int value)
{
    if (value <= 1)
        return 0;
    if (value <= 3)
        return 2;
    if (value <= 7)
        return 4;
    return 8;
}

void CheckLevel(QualitySetting& level)
{
    level.pixelLightCount = std::max(level.pixelLightCount, 0);
    level.shadows = Clamp(level.shadows, 0, 2);
    level.shadowResolution = Clamp(level.shadowResolution, 0, 3);
    level.shadowProjection = Clamp(level.shadowProjection, 0, 1);
    level.shadowCascades = ClampPowerOfTwoUpTo4(level.shadowCascades);
    level.antiAliasing = ClampSampleCount(level.antiAliasing);
    // Strict comparisons: a NaN distance stays as it is.
    if (level.shadowDistance < 0.0f)
        level.shadowDistance = 0.0f;
    if (level.shadowNearPlaneOffset < 0.0f)
        level.shadowNearPlaneOffset = 0.0f;
    level.blendWeights = ClampPowerOfTwoUpTo4(level.blendWeights);
    level.textureQuality = Clamp(level.textureQuality, 0, 10);
    level.anisotropicTextures = Clamp(level.anisotropicTextures, 0, 2);
    level.vSyncCount = Clamp(level.vSyncCount, 0, 2);
    // The negated test also catches NaN, which becomes 0 here, unlike the distances above.
    if (!(level.lodBias > 0.0f))
        level.lodBias = 0.0f;
    level.maximumLODLevel = Clamp(level.maximumLODLevel, 0, 7);
}
}

template <class TransferFunction>
void QualitySetting::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    TRANSFER(name);
    TRANSFER(pixelLightCount);
    TRANSFER(shadows);
    TRANSFER(shadowResolution);
    TRANSFER(shadowProjection);
    TRANSFER(shadowCascades);
    TRANSFER(shadowDistance);
    TRANSFER(shadowNearPlaneOffset);
    TRANSFER(shadowCascade2Split);
    TRANSFER(shadowCascade4Split);
    TRANSFER(blendWeights);
    TRANSFER(textureQuality);
    TRANSFER(anisotropicTextures);
    TRANSFER(antiAliasing);
    TRANSFER(softParticles);
    TRANSFER_WITH_FLAGS(softVegetation, kMetaInternalNode);
    TRANSFER(realtimeReflectionProbes);
    TRANSFER(billboardsFaceCameraPosition);
    transfer.Align();
    // Version 1 data holds a bool, so true is read as a count of 1. The bool starts from the
    // present count, which keeps the on or off state when the key is absent.
    if (transfer.IsOldVersion(1))
    {
        // Before the count of vertical blanks there was only on or off.
        bool syncToVBL = vSyncCount != 0;
        transfer.Transfer(syncToVBL, "syncToVBL");
        vSyncCount = syncToVBL ? 1 : 0;
    }
    else
    {
        TRANSFER(vSyncCount);
    }
    TRANSFER(lodBias);
    TRANSFER(maximumLODLevel);
    TRANSFER(particleRaycastBudget);
    TRANSFER(asyncUploadTimeSlice);
    TRANSFER(asyncUploadBufferSize);
    transfer.Align();
}

template <class TransferFunction>
void QualitySettings::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(5);
    // The levels and the two numbers hold no object references, so a remapping pass is finished
    // after the base class.
    if constexpr (std::is_same_v<TransferFunction, PPtrRemapTransfer>)
        return;
    transfer.Transfer(m_CurrentQuality, "m_CurrentQuality", 0x800);
    transfer.Transfer(m_QualitySettings, "m_QualitySettings", 0x800);
    transfer.Transfer(m_StrippedMaximumLODLevel, "m_StrippedMaximumLODLevel");

    // Older files: one default per platform, and before version 4 the six
    // levels as fields named after them.
    if (transfer.IsVersionSmallerOrEqual(4))
    {
        // These are the values used where a file lacks the key. All four are transferred, but only
        // the mobile one is kept, and it replaces the index read above.
        int standalone = 3, webPlayer = 3, mobile = 2, editor = 3;
        transfer.Transfer(standalone, "m_DefaultStandaloneQuality");
        transfer.Transfer(webPlayer, "m_DefaultWebPlayerQuality");
        transfer.Transfer(mobile, "m_DefaultMobileQuality");
        transfer.Transfer(editor, "m_EditorQuality");
        m_CurrentQuality = mobile;
        if (transfer.IsVersionSmallerOrEqual(3))
        {
            // Starting from the defaults means that a level or field absent from the file keeps
            // its default value.
            std::vector<QualitySetting> levels = MakeDefaultLevels();
            for (int i = 0; i < kDefaultLevelCount; ++i)
            {
                transfer.Transfer(levels[i], kDefaultLevelNames[i]);
                // Data up to version 2 always gets projection 0, in place of the default 1 set by
                // QualitySetting.
                if (transfer.IsVersionSmallerOrEqual(2))
                    levels[i].shadowProjection = 0;
            }
            m_QualitySettings = levels;
        }
        else if (m_QualitySettings.size() == size_t(kDefaultLevelCount))
        {
            for (int i = 0; i < kDefaultLevelCount; ++i)
                m_QualitySettings[i].name = EngineString(kDefaultLevelNames[i]);
        }
    }
}

IMPLEMENT_OBJECT_SERIALIZE(QualitySettings)

std::vector<QualitySetting> QualitySettings::MakeDefaultLevels()
{
    std::vector<QualitySetting> levels;
    for (int i = 0; i < kDefaultLevelCount; ++i)
        levels.push_back(MakeLevel(i));
    return levels;
}

void QualitySettings::Reset()
{
    GlobalGameManager::Reset();
    m_QualitySettings = MakeDefaultLevels();
    // A reset selects the highest level, index 5, "Fantastic".
    m_CurrentQuality = kDefaultLevelCount - 1;
}

void QualitySettings::CheckConsistency()
{
    // An empty list gets the single level "Good", so that GetCurrent has something to return.
    if (m_QualitySettings.empty())
        m_QualitySettings.push_back(MakeLevel(3));
    for (QualitySetting& level : m_QualitySettings)
        CheckLevel(level);
    // This has to follow the filling of the list, or the upper bound would be -1 for an empty one.
    // With six levels, an index of 9 becomes 5.
    m_CurrentQuality = Clamp(m_CurrentQuality, 0, static_cast<int>(m_QualitySettings.size()) - 1);
}

void QualitySettings::AwakeAfterLoad(int mode)
{
    GlobalGameManager::AwakeAfterLoad(mode);
    // Loads run the consistency check first, which never leaves the list empty.
    if (m_QualitySettings.empty())
        return;
    // The loaded index is the starting value, and it stays when no preference is stored.
    int level = m_CurrentQuality;
    ReadGraphicsQualityPreference(level);
    // The preference may lie outside the list: -1 selects level 0, and 10 with six levels selects
    // 5.
    m_CurrentQuality = level < 0 ? 0 : std::min(level, static_cast<int>(m_QualitySettings.size()) - 1);
    // There is no earlier level to compare with at load, so the screen part is left out.
    ApplySettings(-1, false);
}

void QualitySettings::SetShadowDistance(float distance)
{
    // The value is written into the current level's own entry, so it stays with that level when
    // another is selected.
    m_QualitySettings[m_CurrentQuality].shadowDistance = std::max(distance, 0.0f);
}

void QualitySettings::ApplySettings(int previousIndex, bool applyExpensive)
{
    if (m_QualitySettings.empty())
        return;
    const QualitySetting& level = GetCurrent();
    const QualityTextureTargets& textures = GetQualityTextureTargets();
    if (textures.setAnisoFilterMode != nullptr)
        textures.setAnisoFilterMode(level.anisotropicTextures);
    // The limit is compared first, so the setter runs only when the value really changes.
    if (textures.getMasterTextureLimit != nullptr && textures.setMasterTextureLimit != nullptr &&
        textures.getMasterTextureLimit() != level.textureQuality)
        textures.setMasterTextureLimit(level.textureQuality);
    const QualityLODTargets& lod = GetQualityLODTargets();
    if (lod.setLODBias != nullptr)
        lod.setLODBias(level.lodBias);
    // The larger number wins: a level asking for 0 with a stripped level of 2 sets 2.
    if (lod.setMaximumLODLevel != nullptr)
        lod.setMaximumLODLevel(std::max(level.maximumLODLevel, m_StrippedMaximumLODLevel));

    // The previous index is used to read the list below, so one that is out of range ends the work
    // here, after the cheap settings have been applied.
    if (!applyExpensive || previousIndex < 0 || previousIndex >= static_cast<int>(m_QualitySettings.size()))
        return;
    const QualitySetting& previous = m_QualitySettings[previousIndex];
    ScreenManager* screen = GetScreenManagerPtr();
    // Levels that differ in neither sample count nor vertical sync leave the screen alone.
    if (screen == nullptr || (previous.antiAliasing == level.antiAliasing && previous.vSyncCount == level.vSyncCount))
        return;
    // Setting the resolution again re-creates the back buffer with the new
    // sample count and pacing.
    const ScreenManager::ResolutionRequest pending = screen->GetRequestedResolution();
    const ScreenManager::Resolution current = screen->GetCurrentResolution();
    // A pending value of -1 means that nothing was requested for that part. Requested values win
    // over current ones, so a change still waiting is not lost: a pending width of 1280 with the
    // rest at -1 gives 1280 by the current height.
    const int width = pending.width != -1 ? pending.width : current.width;
    const int height = pending.height != -1 ? pending.height : current.height;
    const bool fullscreen = pending.fullscreen != -1 ? pending.fullscreen != 0 : screen->GetFullscreen();
    const int refresh = pending.refreshRate != -1 ? pending.refreshRate : current.refreshRate;
    screen->SetResolutionImmediate(width, height, fullscreen, refresh);
}

QualitySettings& GetQualitySettings()
{
    // The slot must be filled, since the result is dereferenced unchecked;
    // GetQualitySettingsIfLoaded is the variant that can answer null.
    return *static_cast<QualitySettings*>(GetGlobalManager(kQualitySettings));
}

QualitySettings* GetQualitySettingsIfLoaded()
{
    return dynamic_cast<QualitySettings*>(GetGlobalManager(kQualitySettings));
}

int GetQualityLevel()
{
    return GetQualitySettings().GetCurrentIndex();
}

bool ReadGraphicsQualityPreference(int& value)
{
    // Text is accepted as well as a number. With any other kind of value, or none, the caller's
    // variable is left as it was.
    const Value stored = NSUserDefaults::standardUserDefaults()->objectForKey("KovexGraphicsQuality");
    if (!stored.isNumber() && !stored.isText())
        return false;
    const long number = stored.integerValue();
    // The limits are applied before the cast because long can be wider than int: -5 becomes -1,
    // and anything above 0x7fffffff becomes that maximum. Fitting the number to the list is left
    // to AwakeAfterLoad.
    value = number < -1 ? -1 : number > 0x7fffffffL ? 0x7fffffff : static_cast<int>(number);
    return true;
}
