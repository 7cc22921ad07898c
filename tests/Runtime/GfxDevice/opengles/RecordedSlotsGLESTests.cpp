// Device slots whose GL paths this machine's driver cannot take (stereo
// back buffers, desktop contexts), through the recording table.
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "tests/Runtime/GfxDevice/opengles/RecordingGLES.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace
{

using Args = std::vector<std::int64_t>;
constexpr GLenum kBackLeft = 0x0402, kBackRight = 0x0403, kLineSmooth = 0x0B20;
// Holds the buffers of the latest glDrawBuffers call, since each call replaces the contents.
std::vector<GLenum> gDrawBuffers;

class RecordedSlotsGLESTest : public ::testing::Test
{
protected:
    // An ES 3.2 driver, or a desktop 4.5 one.
    void Start(bool desktop)
    {
        FakeDriverGLES driver = FakeDriverGLES::ES3();
        int level = 2;
        if (desktop)
        {
            // The version string and the two integers must agree and be set before the table is
            // built from the driver. The assertion below confirms that the layer took the context
            // for a desktop one.
            driver.version = "4.5.0 Fake";
            driver.integers[GL_MAJOR_VERSION] = 4;
            driver.integers[GL_MINOR_VERSION] = 5;
            level = 13;
        }
        recording_ = std::make_unique<RecordingGLES>(driver);
        device_ = std::make_unique<GfxDeviceGLES>();
        recording_->InitLayer(device_->Layer(), level);
        ASSERT_EQ(GetGraphicsCaps().isDesktopGL, desktop);
        gDrawBuffers.clear();
        // The array is copied during the call, as the caller's pointer need not stay valid
        // afterwards. This entry replaces the table's own, so these calls are seen in
        // gDrawBuffers.
        device_->Layer().gl.glDrawBuffers = [](GLsizei count, const GLenum* buffers)
        { gDrawBuffers.assign(buffers, buffers + count); };
        // Drops the calls made while the layer was set up, so the counts in the tests start from
        // zero.
        recording_->Clear();
    }
    void TearDown() override
    {
        device_.reset();
        recording_.reset();
        GetGraphicsCaps() = GraphicsCaps();
    }

    std::unique_ptr<RecordingGLES> recording_;
    std::unique_ptr<GfxDeviceGLES> device_;
};

TEST_F(RecordedSlotsGLESTest, EachEyeDrawsIntoItsOwnBackBuffer)
{
    Start(false);
    device_->SetStereoTarget(0);
    EXPECT_EQ(gDrawBuffers, (std::vector<GLenum>{kBackLeft}));
    device_->SetStereoTarget(1);
    EXPECT_EQ(gDrawBuffers, (std::vector<GLenum>{kBackRight}));
    // OpenGL ES has no glDrawBuffer, so the eye has to be chosen through the array form, with a
    // list of one buffer.
    EXPECT_EQ(recording_->Count("glDrawBuffer"), 0);
}

TEST_F(RecordedSlotsGLESTest, ADesktopContextSelectsTheEyeWithItsSingleDrawBuffer)
{
    Start(true);
    device_->SetStereoTarget(1);
    ASSERT_EQ(recording_->Count("glDrawBuffer"), 1);
    EXPECT_EQ(recording_->Of("glDrawBuffer")[0].args, (Args{kBackRight}));
    // Start emptied the list, so finding it still empty shows that the desktop path did not use
    // the array form as well.
    EXPECT_TRUE(gDrawBuffers.empty());
}

TEST_F(RecordedSlotsGLESTest, LineSmoothingIsSwitchedOnDesktopContextsOnly)
{
    for (bool desktop : {false, true})
    {
        Start(desktop);
        device_->SetLineSmoothing(true);
        device_->SetLineSmoothing(false);
        // Switching on and then off gives one glEnable and one glDisable on desktop. On ES both
        // calls must leave GL untouched, as line smoothing is not a capability there.
        const int expected = desktop ? 1 : 0;
        EXPECT_EQ(recording_->Count("glEnable"), expected) << desktop;
        EXPECT_EQ(recording_->Count("glDisable"), expected) << desktop;
        if (desktop)
        {
            EXPECT_EQ(recording_->Of("glEnable")[0].args, (Args{kLineSmooth}));
            EXPECT_EQ(recording_->Of("glDisable")[0].args, (Args{kLineSmooth}));
        }
        // Each round needs its own device and caps, so the fixture is torn down by hand. The
        // framework calls TearDown again after the last round, which is harmless because resetting
        // an empty pointer does nothing.
        TearDown();
    }
}

// The threadable interface's back-end switch is the line smoothing of a
// desktop context.
TEST_F(RecordedSlotsGLESTest, TheBackEndSwitchSmoothsLinesThroughTheInterface)
{
    for (bool desktop : {false, true})
    {
        Start(desktop);
        // The calls go through the base class reference, so this covers the interface's route to
        // the same GL state as SetLineSmoothing.
        GfxThreadableDevice& device = *device_;
        device.BackEndSwitch(true);
        device.BackEndSwitch(false);
        const int expected = desktop ? 1 : 0;
        // Asserted rather than expected, because the desktop branch below indexes the first
        // recorded call and must not run on an empty list.
        ASSERT_EQ(recording_->Count("glEnable"), expected) << desktop;
        ASSERT_EQ(recording_->Count("glDisable"), expected) << desktop;
        if (desktop)
        {
            EXPECT_EQ(recording_->Of("glEnable")[0].args, (Args{kLineSmooth}));
            EXPECT_EQ(recording_->Of("glDisable")[0].args, (Args{kLineSmooth}));
        }
        TearDown();
    }
}

TEST_F(RecordedSlotsGLESTest, TheHDRFormatIsHalfFloatColourOnlyWhereItRenders)
{
    Start(false);
    for (bool renders : {true, false})
    {
        // The cap is changed after Start on the same device, so the answer must follow the current
        // value. Format 2 is returned while its entry is true, and the default render target
        // format once it is false.
        GetGraphicsCaps().supportsRenderTextureFormat[2] = renders;
        EXPECT_EQ(device_->GetDefaultHDRRTFormat(), renders ? 2 : device_->GetDefaultRTFormat()) << renders;
    }
}

} // namespace
