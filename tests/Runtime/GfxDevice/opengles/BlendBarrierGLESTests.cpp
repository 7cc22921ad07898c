// The blend barrier of advanced blending: sent only where the driver's
// advanced blending is not coherent by itself, through the KHR or the NV
// entry point; taken on fake drivers through the recording table and on
// llvmpipe, whose advanced blending is coherent.
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "tests/Runtime/GfxDevice/opengles/RecordingGLES.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

TEST(BlendBarrierGLESTest, SentOnlyWhereAdvancedBlendingIsNotCoherent)
{
    const struct
    {
        std::vector<std::string> extensions;
        int barriers;
    } cases[] = {
        {{"GL_KHR_blend_equation_advanced"}, 1},
        {{"GL_NV_blend_equation_advanced"}, 1},
        {{"GL_KHR_blend_equation_advanced", "GL_KHR_blend_equation_advanced_coherent"}, 0},
        {{"GL_NV_blend_equation_advanced", "GL_NV_blend_equation_advanced_coherent"}, 0},
        {{}, 0},
    };
    for (const auto& c : cases)
    {
        FakeDriverGLES driver = FakeDriverGLES::ES3();
        driver.extensions = c.extensions;
        RecordingGLES recording(driver);
        auto device = std::make_unique<GfxDeviceGLES>();
        int level = 2;
        recording.InitLayer(device->Layer(), level);
        recording.Clear();
        device->BlendBarrier();
        EXPECT_EQ(recording.Count("glBlendBarrier"), c.barriers) << c.extensions.size();
        device.reset();
        GetGraphicsCaps() = GraphicsCaps();
    }
}

int gBlendBarriers = 0;

TEST(BlendBarrierGLESTest, TheDriversBarrierIsLoadedAndACoherentDriverNeedsNone)
{
    static const bool initialised = (RunInitCallbacks(), true);
    (void)initialised;
    auto device = std::make_unique<GfxDeviceGLES>();
    ASSERT_TRUE(device->Init(3));
    ASSERT_TRUE(device->Layer().QueryExtension("GL_KHR_blend_equation_advanced"));
    // Loaded from its KHR name, the only one the extension gives it.
    ASSERT_NE(device->Layer().gl.glBlendBarrier, nullptr);
    EXPECT_TRUE(GetGraphicsCaps().hasAdvancedBlend);
    EXPECT_TRUE(GetGraphicsCaps().hasAdvancedBlendCoherent);
    gBlendBarriers = 0;
    device->Layer().gl.glBlendBarrier = [] { ++gBlendBarriers; };
    device->BlendBarrier();
    EXPECT_EQ(gBlendBarriers, 0);
    device.reset();
    GetGraphicsCaps() = GraphicsCaps();
}

} // namespace
