// A light's command buffers: owned by its shared data, copied with it when
// a change meets a frame still holding the old data, and giving back the
// temporaries they took when a camera that drew the light ends its render.
#include <gtest/gtest.h>

#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/RenderLoops/CameraRendering.h"
#include "Runtime/Camera/RenderLoops/RenderingCommandBuffer.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "tests/Runtime/Camera/RenderLoops/RenderLoopRecordingTest.h"

namespace
{
// The buffer goes into the list of one event in the light's current shared data, which owns it
// from then on, so the tests do not free it. The returned pointer is good for as long as that data
// lives.
RenderingCommandBuffer* AddBuffer(const Light& light, int lightEvent, const char* name)
{
    RenderingCommandBuffer* buffer = KOVEX_NEW(RenderingCommandBuffer, MemLabel::Renderer)(name);
    light.GetSharedLightData().GetCommandBuffers()[lightEvent].push_back(buffer);
    return buffer;
}

TEST_F(RenderLoopRecordingTest, ALightsChangeWhileItsDataIsHeldCopiesItsBuffers)
{
    Light* light = MakeDirectionalLight(Quaternionf(0, 0, 0, 1));
    RenderingCommandBuffer* original = AddBuffer(*light, kLightEventShadowMapEnd, "after the map");
    const float colour[4] = {1, 0, 0, 1};
    CommandBufferWriter(*original).ClearTarget(colour, 1, 1.0f, 0);
    const SharedLightData& held = light->GetSharedLightData();
    // A second holder, standing for a frame in flight. It is what makes the change below work on a
    // copy of the data.
    held.AddRef();

    light->SetIntensity(2.0f);
    // Has to be asked for again: held still refers to the data from before the change.
    const SharedLightData& changed = light->GetSharedLightData();
    ASSERT_NE(&changed, &held);
    const CommandBufferList& copies = changed.GetCommandBuffers()[kLightEventShadowMapEnd];
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_NE(copies[0], original);
    EXPECT_EQ(copies[0]->GetName(), original->GetName());
    // Checked fatally first, because the comparison below reads as many bytes from the copy as the
    // original has.
    ASSERT_EQ(copies[0]->GetCommands().size(), original->GetCommands().size());
    EXPECT_EQ(
        std::memcmp(copies[0]->GetCommands().data(), original->GetCommands().data(), original->GetCommands().size()),
        0);
    // The frame's snapshot keeps its own buffer until it lets go.
    EXPECT_EQ(held.GetCommandBuffers()[kLightEventShadowMapEnd][0], original);
    // Matches the AddRef above. Neither held nor original may be used after it.
    held.Release(MemLabel::Renderer);
}

TEST_F(RenderLoopRecordingTest, ACameraThatDrewALightReleasesTheTemporariesOfItsBuffers)
{
    const bool colourTextures = GetGraphicsCaps().supportsRenderTextureFormat[0];
    // The caps are global to the process, so the old value is kept and put back at the end.
    GetGraphicsCaps().supportsRenderTextureFormat[0] = true;
    Camera* camera = MakeCamera(Vector3f(0, 0, 0), colour, depth);
    Light* light = MakeDirectionalLight(Quaternionf(0, 0, 0, 1));
    RenderingCommandBuffer* buffer = AddBuffer(*light, kLightEventScreenShadowMaskBegin, "mask");
    CommandBufferWriter(*buffer).TempTextureGet(FastPropertyName::GetID("_LightTemporary"), 8, 8, 0, 0, 1, 1, 1);
    // The stream takes a temporary and has no command to return it, so one is still held after the
    // run; the camera's render below has something to give back.
    buffer->Execute(GetDefaultPassContext());
    ASSERT_EQ(buffer->GetTemporaries().size(), 1u);

    CullResults results;
    CameraCullDefault(*camera, results);
    CameraRenderCulled(*camera, results, kRenderFlagDefault);
    EXPECT_TRUE(buffer->GetTemporaries().empty());
    GetGraphicsCaps().supportsRenderTextureFormat[0] = colourTextures;
}
} // namespace
