#include <gtest/gtest.h>

#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Player/QualityTextureTargets.h"
#include "Runtime/Player/QualityLODTargets.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tests/Runtime/Player/PlayerTestSupport.h"
#include "tests/support/sandbox/TemporarySandbox.h"

namespace
{
// A level whose every field differs from the defaults.
QualitySetting MakeMarkedLevel(const char* name)
{
    QualitySetting level;
    level.name = EngineString(name);
    level.pixelLightCount = 7;
    level.shadows = 1;
    level.shadowResolution = 3;
    level.shadowProjection = 0;
    level.shadowCascades = 4;
    level.shadowDistance = 33.5f;
    level.shadowNearPlaneOffset = 1.5f;
    level.shadowCascade2Split = 0.25f;
    level.shadowCascade4Split = Vector3f(0.1f, 0.3f, 0.6f);
    level.blendWeights = 2;
    level.textureQuality = 3;
    level.anisotropicTextures = 2;
    level.antiAliasing = 8;
    level.vSyncCount = 2;
    level.softParticles = true;
    level.softVegetation = true;
    level.realtimeReflectionProbes = true;
    level.billboardsFaceCameraPosition = true;
    level.lodBias = 0.75f;
    level.maximumLODLevel = 6;
    level.particleRaycastBudget = 99;
    level.asyncUploadTimeSlice = 5;
    level.asyncUploadBufferSize = 16;
    return level;
}

void ExpectSameLevel(const QualitySetting& a, const QualitySetting& b, const char* kind)
{
    EXPECT_STREQ(a.name.c_str(), b.name.c_str()) << kind;
    EXPECT_EQ(a.pixelLightCount, b.pixelLightCount) << kind;
    EXPECT_EQ(a.shadowResolution, b.shadowResolution) << kind;
    EXPECT_EQ(a.shadowProjection, b.shadowProjection) << kind;
    EXPECT_EQ(a.shadowCascades, b.shadowCascades) << kind;
    EXPECT_EQ(a.shadowCascade4Split.z, b.shadowCascade4Split.z) << kind;
    EXPECT_EQ(a.antiAliasing, b.antiAliasing) << kind;
    EXPECT_EQ(a.softVegetation, b.softVegetation) << kind;
    EXPECT_EQ(a.billboardsFaceCameraPosition, b.billboardsFaceCameraPosition) << kind;
    EXPECT_EQ(a.vSyncCount, b.vSyncCount) << kind;
    EXPECT_EQ(a.lodBias, b.lodBias) << kind;
    EXPECT_EQ(a.asyncUploadBufferSize, b.asyncUploadBufferSize) << kind;
}

TEST(QualitySettings, DefaultsAndRoundTripInEveryBinaryKind)
{
    ObjectHandle<QualitySettings> settings = Make<QualitySettings>();
    ASSERT_EQ(settings->GetLevels().size(), 6u);
    EXPECT_EQ(settings->GetCurrentIndex(), 5);
    const QualitySetting& good = settings->GetLevels()[3];
    EXPECT_STREQ(good.name.c_str(), "Good");
    EXPECT_EQ(good.shadowDistance, 40.0f);
    EXPECT_EQ(good.particleRaycastBudget, 256);
    EXPECT_EQ(settings->GetLevels()[4].antiAliasing, 2);
    EXPECT_EQ(settings->GetLevels()[0].textureQuality, 1);

    std::vector<QualitySetting> levels = settings->GetLevels();
    levels.push_back(MakeMarkedLevel("Custom"));
    settings->SetLevels(levels);
    settings->SetCurrentIndex(6);
    settings->SetStrippedMaximumLODLevel(3);
    // Index, count, then per level a 4-byte-padded name and 88 bytes; then
    // the stripped level.
    size_t expected = 4 + 4 + 4;
    for (const QualitySetting& level : levels)
        expected += 4 + (level.name.size() + 3) / 4 * 4 + 88;
    EXPECT_EQ(WriteObject(*settings).size(), expected);

    ForEachBinaryRoundTrip<QualitySettings>(*settings,
                                            [&](QualitySettings& copy, const char* kind)
                                            {
                                                ASSERT_EQ(copy.GetLevels().size(), levels.size()) << kind;
                                                for (size_t i = 0; i < levels.size(); ++i)
                                                    ExpectSameLevel(copy.GetLevels()[i], levels[i], kind);
                                                EXPECT_EQ(copy.GetCurrentIndex(), 6) << kind;
                                                EXPECT_EQ(copy.GetStrippedMaximumLODLevel(), 3) << kind;
                                            });

    TypeTree tree;
    GenerateObjectTypeTree(*settings, tree);
    const TypeTreeIterator level = tree.Root().Children().Next().Children().Children().Next();
    EXPECT_STREQ(level.Type(), "QualitySetting");
    EXPECT_EQ(level.GetNode().version, 2);
    for (TypeTreeIterator field = level.Children(); !field.IsNull(); field = field.Next())
    {
        const uint32_t want = std::string(field.Name()) == "softVegetation"        ? 0x801u
                              : std::string(field.Name()) == "shadowCascade4Split" ? 0x200800u
                                                                                   : 0x800u;
        EXPECT_EQ(field.GetNode().metaFlags & ~uint32_t(kMetaAlignAfter | kMetaChildAligned), want) << field.Name();
    }
}

TEST(QualitySettings, StoredValuesAreClampedOnLoad)
{
    struct Case
    {
        const char* name;
        int QualitySetting::*field;
        int stored;
        int loaded;
    };
    const Case cases[] = {
        {"antiAliasing", &QualitySetting::antiAliasing, 1, 0},
        {"antiAliasing", &QualitySetting::antiAliasing, 3, 2},
        {"antiAliasing", &QualitySetting::antiAliasing, 5, 4},
        {"antiAliasing", &QualitySetting::antiAliasing, 16, 8},
        {"shadowCascades", &QualitySetting::shadowCascades, 3, 2},
        {"shadowCascades", &QualitySetting::shadowCascades, 9, 4},
        {"blendWeights", &QualitySetting::blendWeights, 3, 2},
        {"blendWeights", &QualitySetting::blendWeights, 0, 1},
        {"shadows", &QualitySetting::shadows, 5, 2},
        {"shadowResolution", &QualitySetting::shadowResolution, -1, 0},
        {"textureQuality", &QualitySetting::textureQuality, 11, 10},
        {"vSyncCount", &QualitySetting::vSyncCount, 3, 2},
        {"maximumLODLevel", &QualitySetting::maximumLODLevel, 8, 7},
        {"pixelLightCount", &QualitySetting::pixelLightCount, -4, 0},
        {"anisotropicTextures", &QualitySetting::anisotropicTextures, 3, 2},
    };
    for (const Case& c : cases)
    {
        QualitySetting level = QualitySettings::MakeDefaultLevels()[3];
        level.*c.field = c.stored;
        ObjectHandle<QualitySettings> source = Make<QualitySettings>();
        source->SetLevels({level});
        source->SetCurrentIndex(0);
        ObjectHandle<QualitySettings> copy = Make<QualitySettings>();
        ReadObject(*copy, WriteObject(*source));
        copy->CheckConsistency();
        EXPECT_EQ(copy->GetLevels()[0].*c.field, c.loaded) << c.name << " " << c.stored;
    }

    // An empty list gets one "Good" level; the index follows it.
    ObjectHandle<QualitySettings> empty = Make<QualitySettings>();
    empty->SetLevels({});
    empty->SetCurrentIndex(4);
    empty->CheckConsistency();
    ASSERT_EQ(empty->GetLevels().size(), 1u);
    EXPECT_STREQ(empty->GetCurrent().name.c_str(), "Good");
    EXPECT_EQ(empty->GetCurrent().vSyncCount, 1);
    EXPECT_EQ(empty->GetCurrentIndex(), 0);

    // Distances: negative to 0; lodBias not above 0 becomes 0.
    QualitySetting odd = QualitySettings::MakeDefaultLevels()[0];
    odd.shadowDistance = -3.0f;
    odd.lodBias = -1.0f;
    empty->SetLevels({odd});
    empty->CheckConsistency();
    EXPECT_EQ(empty->GetCurrent().shadowDistance, 0.0f);
    EXPECT_EQ(empty->GetCurrent().lodBias, 0.0f);
    empty->SetShadowDistance(-5.0f);
    EXPECT_EQ(empty->GetShadowDistance(), 0.0f);
}

// The stored layout of version 4: the list and one default level per platform.
struct QualitySettingsVersion4
{
    std::vector<QualitySetting> m_QualitySettings;
    int m_DefaultStandaloneQuality = 3;
    int m_DefaultWebPlayerQuality = 3;
    int m_DefaultMobileQuality = 1;
    int m_EditorQuality = 3;

    static const char* GetTypeString() { return "QualitySettings"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(4);
        TRANSFER(m_QualitySettings);
        TRANSFER(m_DefaultStandaloneQuality);
        TRANSFER(m_DefaultWebPlayerQuality);
        TRANSFER(m_DefaultMobileQuality);
        TRANSFER(m_EditorQuality);
    }
};

TEST(QualitySettings, VersionFourRenamesSixLevelsAndStartsAtTheMobileDefault)
{
    for (size_t count : {size_t(6), size_t(5)})
    {
        QualitySettingsVersion4 old;
        for (size_t i = 0; i < count; ++i)
            old.m_QualitySettings.push_back(MakeMarkedLevel(("Level" + std::to_string(i)).c_str()));
        TypeTree tree;
        BuildTypeTree(old, tree);
        ObjectHandle<QualitySettings> loaded = Make<QualitySettings>();
        SafeReadObject(*loaded, tree, WriteStream(old));
        loaded->CheckConsistency();
        ASSERT_EQ(loaded->GetLevels().size(), count);
        EXPECT_EQ(loaded->GetCurrentIndex(), 1);
        EXPECT_STREQ(loaded->GetLevels()[1].name.c_str(), count == 6 ? "Fast" : "Level1");
        EXPECT_STREQ(loaded->GetLevels()[count - 1].name.c_str(), count == 6 ? "Fantastic" : "Level4");
        EXPECT_EQ(loaded->GetLevels()[0].pixelLightCount, 7);
    }
}

// Version 2: the levels as fields named after them, no list, no projection.
struct QualitySettingsVersion2
{
    QualitySetting Good = MakeMarkedLevel("Good");
    int m_DefaultMobileQuality = 3;

    static const char* GetTypeString() { return "QualitySettings"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        TRANSFER(Good);
        TRANSFER(m_DefaultMobileQuality);
    }
};

TEST(QualitySettings, VersionTwoBuildsTheDefaultLevelsFromNamedFields)
{
    QualitySettingsVersion2 old;
    TypeTree tree;
    BuildTypeTree(old, tree);
    ObjectHandle<QualitySettings> loaded = Make<QualitySettings>();
    loaded->SetLevels({});
    SafeReadObject(*loaded, tree, WriteStream(old));
    loaded->CheckConsistency();
    ASSERT_EQ(loaded->GetLevels().size(), 6u);
    EXPECT_EQ(loaded->GetCurrentIndex(), 3);
    for (int i = 0; i < 6; ++i)
    {
        const QualitySetting& level = loaded->GetLevels()[i];
        EXPECT_STREQ(level.name.c_str(), QualitySettings::kDefaultLevelNames[i]);
        EXPECT_EQ(level.shadowProjection, 0) << i;
        // Only "Good" was stored; the others keep their defaults.
        EXPECT_EQ(level.pixelLightCount, i == 3 ? 7 : QualitySettings::MakeDefaultLevels()[i].pixelLightCount) << i;
    }
}

TEST(QualitySettings, StartLevelPreferenceAndAppliedLimits)
{
    TemporarySandbox sandbox;
    NSUserDefaults::resetStandardUserDefaults();
    // Stands for the culling library's LOD group manager.
    static float lodBias = -1.0f;
    static int maximumLODLevel = -1;
    QualityLODTargets& lodTargets = GetQualityLODTargets();
    const QualityLODTargets savedLODTargets = lodTargets;
    lodTargets.setLODBias = [](float bias) { lodBias = bias; };
    lodTargets.setMaximumLODLevel = [](int level) { maximumLODLevel = level; };
    // Stands for the texture library; counts limit changes.
    static int anisoMode = -1, masterLimit = 0, limitChanges = 0;
    QualityTextureTargets& targets = GetQualityTextureTargets();
    const QualityTextureTargets savedTargets = targets;
    targets.setAnisoFilterMode = [](int mode) { anisoMode = mode; };
    targets.getMasterTextureLimit = [] { return masterLimit; };
    targets.setMasterTextureLimit = [](int limit)
    {
        masterLimit = limit;
        ++limitChanges;
    };

    struct Case
    {
        bool stored;
        long preference;
        int level;
    };
    const Case cases[] = {{false, 0, 2}, {true, -1, 0}, {true, 99, 5}, {true, 4, 4}};
    for (const Case& c : cases)
    {
        if (c.stored)
            NSUserDefaults::standardUserDefaults()->setIntegerForKey(c.preference, "KovexGraphicsQuality");
        else
            NSUserDefaults::standardUserDefaults()->removeObjectForKey("KovexGraphicsQuality");
        ObjectHandle<QualitySettings> settings = Make<QualitySettings>();
        settings->SetCurrentIndex(2);
        settings->SetStrippedMaximumLODLevel(2);
        settings->AwakeAfterLoad(0);
        EXPECT_EQ(settings->GetCurrentIndex(), c.level) << c.preference;
        const QualitySetting& current = settings->GetCurrent();
        EXPECT_EQ(anisoMode, current.anisotropicTextures);
        const int changesBefore = limitChanges;
        settings->ApplySettings(-1, false);
        EXPECT_EQ(masterLimit, current.textureQuality);
        EXPECT_EQ(limitChanges, changesBefore) << "an unchanged limit reloads nothing";
        EXPECT_EQ(lodBias, current.lodBias);
        // Every default level has maximumLODLevel 0: the stripped level wins.
        EXPECT_EQ(maximumLODLevel, 2);
    }
    lodTargets = savedLODTargets;
    targets = savedTargets;
    NSUserDefaults::resetStandardUserDefaults();
}
}
