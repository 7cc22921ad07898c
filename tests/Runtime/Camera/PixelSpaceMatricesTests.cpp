/*
 * Checks the helpers that load unit-square and pixel-space projections into a device, and the
 * scope object that saves and restores its matrices. Each test drives a fresh recording device and
 * compares the matrices it ends up with, or the calls it logged, with values worked out
 * independently. The half-texel test also changes the process-wide graphics capabilities, which
 * have to be put back before it ends.
 */
#include <gtest/gtest.h>

#include "Runtime/Camera/Culling/Plane.h"
#include "Runtime/Camera/PixelSpaceMatrices.h"
#include "Runtime/GfxDevice/Base/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "tests/support/GfxDevice/RecordingGfxDevice.h"

namespace
{
TEST(PixelSpaceMatrices, UnitOrthoAndPixelMatrices)
{
    RecordingGfxDevice device;
    // The view starts as a translation so that finding the identity afterwards proves that the
    // helper reset it.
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
    // The edges are rounded, not the size: x runs from 0.4 to 10.6, so 0 to 11 and width 11; y
    // runs from 0.6 to 21.1, so 1 to 21 and height 20.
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
        // Clearing the log as the last step of the scope leaves just the calls made by the
        // destructor of saved.
        device.ClearCalls();
    }
    EXPECT_EQ(device.Calls(),
              (std::vector<std::string>{"SetProjectionMatrix", "SetViewMatrix t=0,0,-5", "SetWorldMatrix t=7,0,0"}));
    // The clip planes come from projection times view, in that order. They are shader parameters
    // beside the matrices, so restoring the matrices alone would leave the planes of the unit
    // projection behind.
    Matrix4x4f worldToClip = projection;
    worldToClip *= view;
    Plane planes[6];
    ExtractFrustumPlanes(worldToClip, planes);
    // The six planes lie in consecutive vector slots, so the index of the first one reaches them
    // all.
    const int first = FindBuiltinVectorParam("kovex_CameraWorldClipPlanes0");
    ASSERT_GE(first, 0);
    for (int i = 0; i < 6; ++i)
    {
        const Vector4f& stored = device.GetBuiltinParamValues().vectors[first + i];
        EXPECT_FLOAT_EQ(stored.x, planes[i].normal.x);
        EXPECT_FLOAT_EQ(stored.w, planes[i].distance);
    }
}

TEST(PixelSpaceMatrices, HalfTexelOffsetOnlyWhereTheCapabilitiesAskForIt)
{
    struct Case
    {
        // skip affects the unit matrix alone and flip the pixel matrix alone, while surfaceFlipped
        // reverses the vertical offset of both.
        bool needs, skip, flip, surfaceFlipped;
        float unitX, unitY;   // origin of the unit square
        // Half a texel is 0.5 / 200 = 0.0025 across and 0.5 / 100 = 0.005 up. Clip space is 2
        // wide, so the pixel matrix moves by twice that: -1 - 0.005 = -1.005 and -1 - 0.01 =
        // -1.01. One flip turns the vertical shift round, to -0.99; two flips cancel out, back to
        // -1.01.
        float pixelX, pixelY; // m[12], m[13] of the 200 x 100 pixel matrix
    };
    const Case cases[] = {
        {false, false, false, false, 0, 0, -1.0f, -1.0f},
        {true, false, false, false, 0.0025f, 0.005f, -1.005f, -1.01f},
        {true, true, false, false, 0, 0, -1.005f, -1.01f},
        {true, false, true, false, 0.0025f, 0.005f, -1.005f, -0.99f},
        {true, false, false, true, 0.0025f, -0.005f, -1.005f, -0.99f},
        {true, false, true, true, 0.0025f, -0.005f, -1.005f, -1.01f},
    };
    GraphicsCaps& caps = GetGraphicsCaps();
    // The capabilities are global. The checks in the loop are all EXPECT, which do not leave the
    // test on failure, so the line that restores the value is still reached.
    const bool saved = caps.needsHalfTexelOffset;
    for (const Case& c : cases)
    {
        caps.needsHalfTexelOffset = c.needs;
        RecordingGfxDevice device;
        device.SetViewport(RectInt(0, 0, 200, 100));
        device.SetFlipProjection(c.surfaceFlipped);
        LoadUnitOrthoMatrix(c.skip, device, 0, 1);
        Matrix4x4f expected;
        expected.SetOrtho(c.unitX, c.unitX + 1, c.unitY, c.unitY + 1, 0, 1);
        EXPECT_TRUE(CompareApproximately(device.GetProjectionMatrix(), expected))
            << c.needs << c.skip << c.surfaceFlipped;

        SetupPixelMatrix(Rectf(0, 0, 200, 100), device, false, c.flip);
        const Matrix4x4f& pixel = device.GetProjectionMatrix();
        EXPECT_FLOAT_EQ(pixel[12], c.pixelX) << c.needs << c.flip << c.surfaceFlipped;
        EXPECT_FLOAT_EQ(pixel[13], c.pixelY) << c.needs << c.flip << c.surfaceFlipped;
    }
    caps.needsHalfTexelOffset = saved;
}
}
