// A command buffer's shadow sampling mode: the mode (and, for raw depth, the
// point filter) holds from the command to the buffer's end, then the shadow
// map gets mode 0 and its own filter back; while the buffer runs the pass
// context's command-buffer flag is set, and the cube face it found is the
// one the camera's targets return to.
#include <gtest/gtest.h>

#include "Runtime/Camera/RenderLoops/RenderingCommandBuffer.h"
#include "Runtime/Textures/RenderTexture.h"
#include "tests/Runtime/Camera/RenderLoops/RenderLoopRecordingTest.h"

namespace
{
// Every field starts at -1, a value no case expects, so a callback that never ran fails the
// comparison instead of matching by chance.
struct SeenInsideBuffer
{
    int samplingMode = -1;
    int filterMode = -1;
    int contextFlag = -1;
};

// The plugin callback is a plain function taking an int, so the texture to look at and the values
// seen pass through globals.
RenderTexture* g_Watched = nullptr;
SeenInsideBuffer g_Seen;

// Runs in the middle of Execute, the one moment when the temporary sampling mode, filter and
// context flag can be observed.
void LookAtWatchedTexture(int)
{
    g_Seen.samplingMode = g_Watched->GetDepthCompareMode();
    g_Seen.filterMode = g_Watched->GetFilterMode();
    g_Seen.contextFlag = GetDefaultPassContext().leading;
}

class CommandBufferSamplingTest : public RenderLoopRecordingTest
{
protected:
    void SetUp() override
    {
        RenderLoopRecordingTest::SetUp();
        // The capabilities are saved before the overrides below and put back in TearDown after the
        // base class has finished, so the changes do not reach other tests.
        savedCaps = GetGraphicsCaps();
        GraphicsCaps& caps = GetGraphicsCaps();
        for (int format : {0, int(kRTFormatDepth), int(kRTFormatShadowMap)})
            caps.supportsRenderTextureFormat[format] = true;
        caps.hasShadowSamplers = true;
    }
    RenderTexture* MakeTexture(int colourFormat)
    {
        auto* texture = dynamic_cast<RenderTexture*>(
            Object::Produce(RenderTexture::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
        made.insert(made.begin(), texture);
        texture->SetWidth(16);
        texture->SetHeight(16);
        texture->SetColorFormat(colourFormat);
        EXPECT_TRUE(texture->Create());
        // The filter is set to 1 because raw depth sampling switches it to 0; starting from 0
        // would hide both the switch and the restore.
        texture->SetFilterMode(1);
        return texture;
    }
    static RenderTargetRef Ref(RenderTexture& texture)
    {
        RenderTargetRef ref;
        ref.textureInstanceID = texture.GetInstanceID();
        return ref;
    }
    void TearDown() override
    {
        // The pointer is dropped before the base class tears down, so it does not carry over into
        // the next test.
        g_Watched = nullptr;
        RenderLoopRecordingTest::TearDown();
        GetGraphicsCaps() = savedCaps;
    }
    GraphicsCaps savedCaps;
};

TEST_F(CommandBufferSamplingTest, ShadowSamplingModeHoldsUntilTheBufferEndsThenModeAndFilterReturn)
{
    struct Case
    {
        int colourFormat;
        int mode;
        // The values are in the order sampling mode, filter, context flag: {1, 0, 1} means mode 1,
        // point filter, flag set.
        SeenInsideBuffer inside;
    } const cases[] = {
        // Raw depth samples with the point filter.
        {kRTFormatShadowMap, 1, {1, 0, 1}},
        {kRTFormatShadowMap, 2, {2, 1, 1}},
        // Only shadow maps take a mode: a depth texture keeps its own.
        {kRTFormatDepth, 1, {2, 1, 1}},
    };
    for (const Case& c : cases)
    {
        RenderTexture* texture = MakeTexture(c.colourFormat);
        // A depth texture has a mode of its own, which the command must leave alone, so it is read
        // before the buffer runs and compared afterwards. A shadow map is expected to end at 0
        // instead.
        const int modeBefore = texture->GetDepthCompareMode();
        g_Watched = texture;
        g_Seen = SeenInsideBuffer();
        RenderingCommandBuffer buffer("shadow sampling");
        CommandBufferWriter write(buffer);
        write.ShadowSamplingMode(Ref(*texture), c.mode);
        // The callback is recorded after the mode command, so it sees the mode in force and not
        // the state before it.
        write.PluginCallback(&LookAtWatchedTexture, 0);
        buffer.Execute(GetDefaultPassContext());

        const std::string what = "format " + std::to_string(c.colourFormat) + " mode " + std::to_string(c.mode);
        EXPECT_EQ(g_Seen.samplingMode, c.inside.samplingMode) << what;
        EXPECT_EQ(g_Seen.filterMode, c.inside.filterMode) << what;
        EXPECT_EQ(g_Seen.contextFlag, c.inside.contextFlag) << what;
        EXPECT_EQ(texture->GetDepthCompareMode(), c.colourFormat == kRTFormatShadowMap ? 0 : modeBefore) << what;
        EXPECT_EQ(texture->GetFilterMode(), 1) << what;
        EXPECT_EQ(GetDefaultPassContext().leading, 0) << what;
    }
}

TEST_F(CommandBufferSamplingTest, TwoModesOnOneShadowMapRestoreItsOwnFilterAndAnotherMapToo)
{
    RenderTexture* first = MakeTexture(kRTFormatShadowMap);
    RenderTexture* second = MakeTexture(kRTFormatShadowMap);
    RenderingCommandBuffer buffer("two shadow maps");
    CommandBufferWriter write(buffer);
    write.ShadowSamplingMode(Ref(*first), 1);
    // The repeated command finds the filter already switched to point. If that were saved as the
    // map's own, the end of the buffer would restore 0 instead of 1.
    write.ShadowSamplingMode(Ref(*first), 1);
    // A second map in the same buffer shows that more than one texture is remembered for the
    // restore.
    write.ShadowSamplingMode(Ref(*second), 1);
    buffer.Execute(GetDefaultPassContext());
    for (RenderTexture* texture : {first, second})
    {
        EXPECT_EQ(texture->GetDepthCompareMode(), 0);
        EXPECT_EQ(texture->GetFilterMode(), 1);
    }
}

TEST_F(CommandBufferSamplingTest, TargetsChangedByABufferReturnWithTheCubeFaceTheyHad)
{
    RenderTexture* drawn = MakeTexture(0);
    RenderTexture* other = MakeTexture(0);
    // Face 3 is chosen because it differs from the 0 and -1 used elsewhere here, so a restore that
    // loses the face cannot pass.
    RenderTexture::SetActive(drawn, 0, 3, 0);
    RenderingCommandBuffer buffer("targets");
    CommandBufferWriter write(buffer);
    write.SetRenderTarget(Ref(*other), 0, -1);
    buffer.Execute(GetDefaultPassContext());
    EXPECT_EQ(RenderTexture::GetActive(0), drawn);
    EXPECT_EQ(RenderTexture::GetActiveFace(), 3);
    // No texture of this test stays the active target once the test ends.
    RenderTexture::SetActive(nullptr);
}
} // namespace
