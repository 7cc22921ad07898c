// The player's graphics quality levels: an ordered list of named bundles of
// rendering limits and the index of the level in force. Every subsystem
// reads the current level's fields directly; the consistency check after
// each load keeps every field inside the range its readers rely on.
#pragma once

#include <vector>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Strings/EngineString.h"
#include "Runtime/Objects/GameManager.h"

struct QualitySetting
{
    EngineString name;
    int pixelLightCount = 0;
    int shadows = 0;
    int shadowResolution = 0;
    int shadowProjection = 1;
    int shadowCascades = 1;
    float shadowDistance = 15.0f;
    float shadowNearPlaneOffset = 2.0f;
    float shadowCascade2Split = 1.0f / 3.0f;
    Vector3f shadowCascade4Split = Vector3f(1.0f / 15.0f, 0.2f, 7.0f / 15.0f);
    int blendWeights = 1;
    int textureQuality = 1;
    int anisotropicTextures = 0;
    int antiAliasing = 0;
    int vSyncCount = 0;
    bool softParticles = false;
    bool softVegetation = false;
    bool realtimeReflectionProbes = false;
    bool billboardsFaceCameraPosition = false;
    float lodBias = 0.3f;
    int maximumLODLevel = 0;
    int particleRaycastBudget = 4;
    int asyncUploadTimeSlice = 2;
    int asyncUploadBufferSize = 4;

    static const char* GetTypeString() { return "QualitySetting"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class QualitySettings : public GlobalGameManager
{
public:
    static constexpr int kClassID = kClassQualitySettings;
    static constexpr int kDefaultLevelCount = 6;
    // "Fastest" ... "Fantastic".
    static const char* const kDefaultLevelNames[kDefaultLevelCount];

    explicit QualitySettings(MemLabel label) : GlobalGameManager(label) {}
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "QualitySettings"; }

    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;

    // The six default levels in order, lowest first.
    static std::vector<QualitySetting> MakeDefaultLevels();

    const QualitySetting& GetCurrent() const { return m_QualitySettings[m_CurrentQuality]; }
    int GetCurrentIndex() const { return m_CurrentQuality; }
    const std::vector<QualitySetting>& GetLevels() const { return m_QualitySettings; }
    void SetLevels(const std::vector<QualitySetting>& levels) { m_QualitySettings = levels; }
    void SetCurrentIndex(int index) { m_CurrentQuality = index; }
    int GetStrippedMaximumLODLevel() const { return m_StrippedMaximumLODLevel; }
    void SetStrippedMaximumLODLevel(int level) { m_StrippedMaximumLODLevel = level; }

    float GetShadowDistance() const { return GetCurrent().shadowDistance; }
    // A negative distance is stored as 0.
    void SetShadowDistance(float distance);
    // Pushes the current level into the texture, level-of-detail and (with
    // applyExpensive, when sample count or pacing changed) screen systems.
    void ApplySettings(int previousIndex, bool applyExpensive);

    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    std::vector<QualitySetting> m_QualitySettings;
    int m_StrippedMaximumLODLevel = 0;
    int m_CurrentQuality = 0;
};

QualitySettings& GetQualitySettings();
// Null before the global managers are loaded.
QualitySettings* GetQualitySettingsIfLoaded();
int GetQualityLevel();

// The integer start-level preference; false when it is not stored.
bool ReadGraphicsQualityPreference(int& value);
