#include <gtest/gtest.h>

#include "Runtime/Camera/Culling/Plane.h"
#include "Runtime/Camera/PixelSpaceMatrices.h"
#include "Runtime/GfxDevice/Base/BuiltinShaderParamNames.h"
#include "tests/support/GfxDevice/RecordingGfxDevice.h"

namespace
{
TEST(PixelSpaceMatrices, UnitOrthoAndPixelMatrices)
{
    RecordingGfxDevice device;
    Matrix4x4f view;
    view.SetTranslate(Vector3f(1, 2, 3));
    device.SetViewMatrix(view);
    LoadUnitOrthoMatrix(false, device, -1, 1);
    Matrix4x4f expected;
    expected.SetOrtho(0, 1, 0, 1, -1, 1);
    EXPECT_TRUE(CompareApproximately(device.GetProjectionMatrix(), expected));
    EXPECT_TRUE(CompareApproximately(device.GetViewMatrix(), Matrix4x4f::identity));

    device.ClearCalls();
    SetupFullScreenPixelMatrix(device);
    expected.SetOrtho(0, 1024, 0, 768, -1, 100);
    EXPECT_TRUE(CompareApproximately(device.GetProjectionMatrix(), expected));
    EXPECT_EQ(device.CallsNamed("SetViewport"), std::vector<std::string>{"SetViewport 0,0,1024,768"});

    device.ClearCalls();
    SetViewportFromRect(device, Rectf(0.4f, 0.6f, 10.2f, 20.5f));
    EXPECT_EQ(device.CallsNamed("SetViewport"), std::vector<std::string>{"SetViewport 0,1,11,20"});
}

TEST(PixelSpaceMatrices, SavedMatricesComeBackInOrderWithTheirClipPlanes)
{
    RecordingGfxDevice device;
    Matrix4x4f world, view, projection;
    world.SetTranslate(Vector3f(7, 0, 0));
    view.SetTranslate(Vector3f(0, 0, -5));
    projection.SetPerspective(60, 1, 1, 50);
    device.SetWorldMatrix(world);
    device.SetViewMatrix(view);
    device.SetProjectionMatrix(projection);
    {
        SavedDeviceMatrices saved(device);
        device.SetWorldMatrix(Matrix4x4f::identity);
        LoadUnitOrthoMatrix(true, device, 0, 1);
        device.ClearCalls();
    }
    EXPECT_EQ(device.Calls(), (std::vector<std::string>{"SetProjectionMatrix", "SetViewMatrix t=0,0,-5",
                                                         "SetWorldMatrix t=7,0,0"}));
    Matrix4x4f worldToClip = projection;
    worldToClip *= view;
    Plane planes[6];
    ExtractFrustumPlanes(worldToClip, planes);
    const int first = FindBuiltinVectorParam("kovex_CameraWorldClipPlanes0");
    ASSERT_GE(first, 0);
    for (int i = 0; i < 6; ++i)
    {
        const Vector4f& stored = device.GetBuiltinParamValues().vectors[first + i];
        EXPECT_FLOAT_EQ(stored.x, planes[i].normal.x);
        EXPECT_FLOAT_EQ(stored.w, planes[i].distance);
    }
}
}
