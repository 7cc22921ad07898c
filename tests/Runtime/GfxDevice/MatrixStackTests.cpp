/*
 * Checks the matrix stack at both ends of its depth, the saving and restoring of a device's three
 * matrices, and the barycentric coordinates of a triangle. The stack and device tests use
 * translations along x as labels: element 12 holds the x translation, so one float tells which
 * matrix came back. Messages are read through a log capture, since a refused push or pop shows
 * only in the log and in the depth.
 */
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/MatrixStack.h"
#include "tests/support/GfxDevice/RecordingGfxDevice.h"
#include "tests/support/Log/LogCapture.h"

namespace
{
Matrix4x4f Translation(float x)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(x, 0, 0));
    return m;
}
}

TEST(MatrixStack, FifteenPushesFitAndTheStackNeverEmpties)
{
    LogCapture log(LogCapture::kPlainLinesAsMessages);
    MatrixStack stack;
    EXPECT_EQ(stack.GetTop()[0], 1.0f);
    EXPECT_EQ(stack.GetTop()[12], 0.0f);
    // A new stack already holds the identity at depth 1, and a pop there logs and leaves it in
    // place.
    stack.Pop();
    EXPECT_EQ(log.Count("Matrix stack empty"), 1u);
    EXPECT_EQ(stack.GetDepth(), 1);

    for (int i = 1; i <= 15; ++i)
        stack.Push(Translation(static_cast<float>(i)));
    EXPECT_EQ(log.Count("Matrix stack full depth reached"), 0u);
    // The identity and fifteen pushes fill all 16 levels, so this push is refused: the depth stays
    // 16 and 99 turns up after none of the pops.
    stack.Push(Translation(99));
    EXPECT_EQ(log.Count("Matrix stack full depth reached"), 1u);
    EXPECT_EQ(stack.GetDepth(), 16);
    // The top after a pop is the matrix of the matching push.
    for (int i = 15; i >= 1; --i)
    {
        stack.Pop();
        EXPECT_EQ(stack.GetTop()[12], static_cast<float>(i));
    }
    EXPECT_EQ(stack.GetDepth(), 1);
}

TEST(MatrixStack, PushAndPopRestoreTheDeviceMatrices)
{
    RecordingGfxDevice device;
    // The view goes first because on the real devices setting a view resets the world matrix to
    // identity.
    device.SetViewMatrix(Translation(1));
    device.SetWorldMatrix(Translation(2));
    device.SetProjectionMatrix(Translation(3));
    PushDeviceMatrices(device);
    device.SetViewMatrix(Translation(10));
    device.SetWorldMatrix(Translation(20));
    device.SetProjectionMatrix(Translation(30));
    PopDeviceMatrices(device);
    EXPECT_EQ(device.GetViewMatrix()[12], 1.0f);
    EXPECT_EQ(device.GetWorldMatrix()[12], 2.0f);
    EXPECT_EQ(device.GetProjectionMatrix()[12], 3.0f);
}

TEST(MatrixStack, BarycentricCoordinates)
{
    // The triangles lie in the planes z = 0, x = 0 and y = 0, so a method that dropped one fixed
    // axis would find some of them without area.
    const Vector3f triangles[][3] = {
        {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)},
        {Vector3f(0, 0, 0), Vector3f(0, 2, 0), Vector3f(0, 0, 3)},
        {Vector3f(1, 0, 1), Vector3f(4, 0, 2), Vector3f(2, 0, 5)},
    };
    for (const auto& t : triangles)
    {
        for (int corner = 0; corner < 3; ++corner)
        {
            const Vector3f uvw = TriangleBarycentric(t[0], t[1], t[2], t[corner]);
            EXPECT_NEAR(uvw.x, corner == 0 ? 1.0f : 0.0f, 1e-5f);
            EXPECT_NEAR(uvw.y, corner == 1 ? 1.0f : 0.0f, 1e-5f);
            EXPECT_NEAR(uvw.z, corner == 2 ? 1.0f : 0.0f, 1e-5f);
        }
        // The centroid weighs the corners equally. The third triangle has it at (7/3, 0, 8/3), and
        // each weight there is 1/3.
        const Vector3f centre((t[0].x + t[1].x + t[2].x) / 3, (t[0].y + t[1].y + t[2].y) / 3,
                              (t[0].z + t[1].z + t[2].z) / 3);
        const Vector3f uvw = TriangleBarycentric(t[0], t[1], t[2], centre);
        EXPECT_NEAR(uvw.x, 1.0f / 3, 1e-5f);
        EXPECT_NEAR(uvw.x + uvw.y + uvw.z, 1.0f, 1e-6f);
    }
}
