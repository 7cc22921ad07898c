// The engine-wide texture state: anisotropy modes and limits, the master
// mip limit applied by the shared 2D upload, the registry, and sampler
// settings reaching the device.
#include <string>
#include <vector>

#include "Runtime/Player/Loop/PlayerLoopSteps.h"
#include "Runtime/Textures/CaptureTextureSharpening.h"
#include "Runtime/Textures/Texture.h"
#include "tests/Runtime/Textures/Objects/TextureObjectTestSupport.h"
#include "tests/support/Log/LogCapture.h"

namespace
{
// The anisotropy mode and master limit are static engine state that outlives a test's textures.
// They are reset here before the base teardown, while the textures and device still exist, so the
// next test starts from mode 1 and limit 0.
class TextureSettingsTest : public TextureObjectTest
{
protected:
    void TearDown() override
    {
        Texture::SetGlobalAnisoMode(1, true);
        Texture::SetMasterTextureLimit(0, false);
        TextureObjectTest::TearDown();
    }
};

TEST_F(TextureSettingsTest, EffectiveAnisotropyFollowsModeAndSettings)
{
    struct Case
    {
        int mode, filter, aniso, expected;
    };
    // Mode 1 uses the texture's own value held to 1..16, so 32 gives 16 and 0 gives 1. Mode 2
    // raises 4 to 9 but still stops at 16. Filter 0 gives 1 even in mode 2, and mode 0 gives 1
    // whatever the texture asks for.
    const Case cases[] = {
        {1, 1, 4, 4},   {1, 1, 32, 16}, {1, 1, 0, 1}, {1, 0, 8, 1},  {2, 1, 4, 9},
        {2, 2, 32, 16}, {2, 0, 8, 1},   {0, 1, 8, 1}, {0, 2, 16, 1},
    };
    for (const Case& c : cases)
    {
        Texture::SetGlobalAnisoMode(c.mode, true);
        GLTextureSettings settings;
        settings.m_FilterMode = c.filter;
        settings.m_Aniso = c.aniso;
        EXPECT_EQ(GetEffectiveAniso(settings), c.expected)
            << "mode " << c.mode << " filter " << c.filter << " aniso " << c.aniso;
    }
}

// Bad limits are logged, not rejected or clamped: 0 and 20 are read back as they were set, with
// one message for each end. The outputs start at -1 so that a stored 0 can be told from a value
// that was not written.
TEST_F(TextureSettingsTest, AnisotropyLimitsOutOfRangeAreReportedAndKept)
{
    LogCapture log(LogCapture::kPlainLinesAsMessages);
    Texture::SetAnisoLimits(0, 20);
    int minimum = -1, maximum = -1;
    Texture::GetAnisoLimits(minimum, maximum);
    EXPECT_EQ(minimum, 0);
    EXPECT_EQ(maximum, 20);
    EXPECT_EQ(log.Count("gUserMinAniso < 1"), 1);
    EXPECT_EQ(log.Count("gUserMaxAniso > 16"), 1);
}

TEST_F(TextureSettingsTest, ChangingTheModeReappliesEveryTexturesSettings)
{
    Texture2D* texture = MakeTexture2D();
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0));
    // Written straight into the settings, so the device hears of it only when the mode change
    // reapplies them. Mode 2 then turns 4 into 9.
    texture->GetSettings().m_Aniso = 4;
    device.ClearCalls();
    Texture::SetGlobalAnisoMode(2);
    const std::vector<std::string> params = device.CallsNamed("SetTextureParams");
    ASSERT_EQ(params.size(), 1u);
    EXPECT_NE(params[0].find("aniso=9"), std::string::npos) << params[0];
    device.ClearCalls();
    // Setting the mode that is already current sends nothing to the device.
    Texture::SetGlobalAnisoMode(2);
    EXPECT_TRUE(device.CallsNamed("SetTextureParams").empty());
}

// A capture at 4 times the screen's size samples mip-mapped 2D textures 1 +
// log2(4) = 3 levels sharper, with anisotropy pinned at 16, and puts back
// every bias (a texture without mips and a cubemap keep theirs) and the
// limits.
TEST_F(TextureSettingsTest, CaptureSharpeningLowersMippedBiasesAndPutsEverythingBack)
{
    // The player loop reaches the two functions through these pointers, so the test first checks
    // that they are hooked up.
    EXPECT_EQ(GetPlayerLoopSteps().sharpenTextures, &SharpenTexturesForCapture);
    EXPECT_EQ(GetPlayerLoopSteps().restoreTextures, &RestoreTexturesAfterCapture);
    Texture2D* mipped = MakeTexture2D();
    ASSERT_TRUE(mipped->InitTexture(8, 8, kTexFormatRGBA32, kTextureCreateMipMaps));
    mipped->GetSettings().m_MipBias = 0.5f;
    Texture2D* flat = MakeTexture2D();
    ASSERT_TRUE(flat->InitTexture(8, 8, kTexFormatRGBA32, 0));
    flat->GetSettings().m_MipBias = 0.25f;
    // Limits other than 16 are needed here, or pinning and restoring them would not show.
    Texture::SetAnisoLimits(1, 8);

    device.ClearCalls();
    SharpenTexturesForCapture(4);
    // The starting bias of 0.5 less 3 levels gives -2.5. The texture without mips stays at 0.25
    // because it has no other level to pick.
    EXPECT_FLOAT_EQ(mipped->GetSettings().m_MipBias, -2.5f);
    EXPECT_FLOAT_EQ(flat->GetSettings().m_MipBias, 0.25f);
    int minimum = 0, maximum = 0;
    Texture::GetAnisoLimits(minimum, maximum);
    EXPECT_EQ(minimum, 16);
    EXPECT_EQ(maximum, 16);
    const std::vector<std::string> sharpened = device.CallsNamed("SetTextureParams");
    ASSERT_EQ(sharpened.size(), 1u) << "only the changed texture goes to the device";
    EXPECT_NE(sharpened[0].find("bias=-2.5"), std::string::npos) << sharpened[0];

    SharpenTexturesForCapture(4); // a second call while sharpened changes nothing
    EXPECT_FLOAT_EQ(mipped->GetSettings().m_MipBias, -2.5f);

    // Restoring after two sharpening calls also shows that the second call did not save the
    // sharpened state over the original. Had it done so, -2.5 and 16 would come back instead of
    // 0.5 and 1..8.
    RestoreTexturesAfterCapture();
    EXPECT_FLOAT_EQ(mipped->GetSettings().m_MipBias, 0.5f);
    EXPECT_FLOAT_EQ(flat->GetSettings().m_MipBias, 0.25f);
    Texture::GetAnisoLimits(minimum, maximum);
    EXPECT_EQ(minimum, 1);
    EXPECT_EQ(maximum, 8);
}

TEST_F(TextureSettingsTest, MasterLimitDropsLevelsWhileTheFirstStaysAtLeastEight)
{
    struct Case
    {
        int limit, size, mips, maxTextureSize;
        const char* expected;
    };
    // With limit 2, 1024 drops two levels to 256 and 11 mips become 9. Size 16 drops only one,
    // since a second would leave 4, and size 4 drops none. Without mips there is nothing to drop,
    // so 64 stays whole under limit 5. The device maximum works apart from the limit: 256 with a
    // maximum of 64 skips two levels even at limit 0, and without mips a 1x1 image in another
    // format is uploaded instead.
    const Case cases[] = {
        {2, 1024, 11, 4096, "256x256 format=4 mips=9"}, {2, 16, 5, 4096, "8x8 format=4 mips=4"},
        {2, 4, 3, 4096, "4x4 format=4 mips=3"},         {5, 64, 1, 4096, "64x64 format=4 mips=1"},
        {0, 256, 9, 64, "64x64 format=4 mips=7"},       {0, 256, 1, 64, "1x1 format=5 mips=1"},
    };
    for (const Case& c : cases)
    {
        SetCaps(2, c.maxTextureSize);
        // The buffer has to cover every level the upload may read: the whole chain down to 1x1
        // when there are mips, otherwise a single image.
        const int64_t bytes = c.mips > 1 ? CalculateFullMipChainSize(c.size, c.size, kTexFormatRGBA32)
                                         : CalculateImageSize(c.size, c.size, kTexFormatRGBA32);
        std::vector<uint8_t> data(static_cast<size_t>(bytes));
        device.ClearCalls();
        UploadTexture2DData(7, data.data(), data.size(), c.size, c.size, c.mips, kTexFormatRGBA32, 3, 0, 0, c.limit,
                            device);
        const std::vector<std::string> uploads = device.CallsNamed("UploadTexture2D");
        ASSERT_EQ(uploads.size(), 1u);
        EXPECT_NE(uploads[0].find(c.expected), std::string::npos) << uploads[0];
    }
}

TEST_F(TextureSettingsTest, MasterLimitChangeReloadsOnlyWhenAsked)
{
    Texture2D* texture = MakeTexture2D();
    ASSERT_TRUE(texture->InitTexture(64, 64, kTexFormatRGBA32, kTextureCreateMipMaps));
    texture->UploadTexture(false);
    device.ClearCalls();
    // With false the new limit is stored but textures already on the device keep their size.
    Texture::SetMasterTextureLimit(1, false);
    EXPECT_TRUE(device.CallsNamed("UploadTexture2D").empty());
    Texture::SetMasterTextureLimit(2, true);
    const std::vector<std::string> uploads = device.CallsNamed("UploadTexture2D");
    ASSERT_EQ(uploads.size(), 1u);
    // The limit counts from the texture's full size, not from what was last uploaded: 64 halved
    // twice is 16.
    EXPECT_NE(uploads[0].find("16x16"), std::string::npos) << uploads[0];
}

// The reloader is a plain function pointer with no context argument, so its calls are recorded in
// a global that the test clears before use.
std::vector<std::string> g_ProceduralReloads;
void RecordProceduralReload(bool unload, bool load)
{
    g_ProceduralReloads.push_back(std::string(unload ? "unload" : "-") + "," + (load ? "load" : "-"));
}

// Recreating the device's textures reloads the procedural materials with the
// same two flags, as a new master limit does with both set.
TEST_F(TextureSettingsTest, ReloadingAllTexturesReloadsTheProceduralMaterialsWithTheSameFlags)
{
    Texture2D* texture = MakeTexture2D();
    ASSERT_TRUE(texture->InitTexture(8, 8, kTexFormatRGBA32, 0));
    texture->UploadTexture(false);
    g_ProceduralReloads.clear();
    Texture::SetProceduralMaterialReloader(&RecordProceduralReload);
    device.ClearCalls();
    Texture::ReloadAll(true, false, false);
    Texture::ReloadAll(false, true, false);
    // Counted before the master limit changes, because that reload uploads the texture again.
    EXPECT_EQ(device.CallsNamed("UploadTexture2D").size(), 1u) << "only the second reload uploads";
    Texture::SetMasterTextureLimit(1, true);
    // Unhooked so that reloads in later tests no longer reach the recorder.
    Texture::SetProceduralMaterialReloader(nullptr);
    EXPECT_EQ(g_ProceduralReloads, (std::vector<std::string>{"unload,-", "-,load", "unload,load"}));
}

// A second registration under a taken ID is ignored: it neither replaces the first texture nor
// waits behind it. One unregister therefore empties the entry, the next returns false, and the
// lookup gives null.
TEST_F(TextureSettingsTest, RegistryKeepsTheFirstEntry)
{
    Texture2D* first = MakeTexture2D();
    Texture2D* second = MakeTexture2D();
    const TextureID id = 900001;
    Texture::RegisterTextureID(id, first);
    Texture::RegisterTextureID(id, second);
    EXPECT_EQ(Texture::FindTextureByID(id), first);
    EXPECT_TRUE(Texture::UnregisterTextureID(id));
    EXPECT_FALSE(Texture::UnregisterTextureID(id));
    EXPECT_EQ(Texture::FindTextureByID(id), nullptr);
}

// Four setter calls make two device calls, as repeating a value is skipped. Each call sends the
// whole sampler state, so the second one carries the new filter as well as the new wrap mode.
TEST_F(TextureSettingsTest, SettersApplyOnlyOnChange)
{
    Texture2D* texture = MakeTexture2D();
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0));
    device.ClearCalls();
    texture->SetFilterMode(2);
    texture->SetFilterMode(2);
    texture->SetWrapMode(1);
    texture->SetWrapMode(1);
    const std::vector<std::string> params = device.CallsNamed("SetTextureParams");
    ASSERT_EQ(params.size(), 2u);
    EXPECT_NE(params[1].find("filter=2 wrap=1"), std::string::npos) << params[1];
}

// Out-of-range modes move to the nearest end of their range, so 7 becomes 2 and -3 becomes 0,
// rather than falling back to a default.
TEST_F(TextureSettingsTest, ConsistencyClampsModes)
{
    GLTextureSettings settings;
    settings.m_FilterMode = 7;
    settings.m_WrapMode = -3;
    settings.CheckConsistency();
    EXPECT_EQ(settings.m_FilterMode, 2);
    EXPECT_EQ(settings.m_WrapMode, 0);
}
}
