// A mesh drawn right away under a matrix is seen through the current
// camera: the render manager hands the mesh drawing the camera's
// world-to-camera matrix, whatever view the device was left with, and the
// device's own view and world come back after the draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Meshes/MeshDrawing.h"
#include "tests/Runtime/Camera/RenderLoops/RenderLoopRecordingTest.h"

namespace
{
bool SameMatrix(const Matrix4x4f& a, const Matrix4x4f& b)
{
    return std::equal(a.m_Data, a.m_Data + 16, b.m_Data);
}

Matrix4x4f Translation(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(x, y, z));
    return m;
}
} // namespace

class CurrentCameraMeshDrawingTest : public RenderLoopRecordingTest
{
protected:
    // Three triangles, each a sub-mesh of its own.
    Mesh* MakeThreeSubMeshes()
    {
        Mesh* mesh = MakeMesh({Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0)}, {0, 1, 2});
        mesh->SetSubMeshCount(3, false);
        const uint32_t second[3] = {1, 3, 2}, third[3] = {0, 2, 3};
        mesh->SetIndices(second, 3, 1, kPrimitiveTriangles, 0);
        mesh->SetIndices(third, 3, 2, kPrimitiveTriangles, 0);
        return mesh;
    }
};

TEST_F(CurrentCameraMeshDrawingTest, DrawsAreSeenThroughTheCurrentCameraAndTheDeviceMatricesComeBack)
{
    // The camera stands at (2, 3, 4) looking down -z: its world-to-camera
    // moves the world by -(2, 3, 4) and flips z, a translation of (-2, -3, 4)
    // with -1 for z's scale.
    Matrix4x4f cameraView = Translation(-2, -3, 4);
    cameraView.Get(2, 2) = -1;
    Camera* camera = MakeCamera(Vector3f(2, 3, 4), colour, depth);
    // A camera given a view of its own (as a stereo eye's) is seen through
    // that view: here one eye 0.032 to the right of the camera.
    Camera* eye = MakeCamera(Vector3f(2, 3, 4), colour, depth);
    eye->SetWorldToCameraMatrix(Translation(-2.032f, -3, 4));
    Mesh* mesh = MakeThreeSubMeshes();
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, 0);
    const Matrix4x4f deviceView = Translation(0, 0, -5), deviceWorld = Translation(3, 0, 0);
    const Matrix4x4f placed = Translation(9, 8, 7);

    const struct
    {
        const char* what;
        Camera* current;
        Matrix4x4f viewAtDraw;
    } cases[] = {
        {"current camera", camera, cameraView},
        {"current camera with its own view", eye, Translation(-2.032f, -3, 4)},
        {"no current camera: the device's view", nullptr, deviceView},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        GetRenderManager().SetCurrentCamera(c.current);
        device.SetViewMatrix(deviceView);
        device.SetWorldMatrix(deviceWorld);
        device.ClearDraws();
        device.ClearCalls();
        DrawMeshNow(channels, *mesh, placed, 0, -1);
        ASSERT_EQ(device.Draws().size(), 3u);
        for (const RecordedDraw& draw : device.Draws())
        {
            EXPECT_TRUE(SameMatrix(draw.view, c.viewAtDraw))
                << "view t=" << draw.view[12] << "," << draw.view[13] << "," << draw.view[14];
            if (c.current != nullptr)
            {
                EXPECT_TRUE(SameMatrix(draw.view, c.current->GetWorldToCameraMatrix()));
            }
            EXPECT_TRUE(SameMatrix(draw.world, placed));
        }
        // The view comes back first, then the world.
        EXPECT_TRUE(SameMatrix(device.GetViewMatrix(), deviceView));
        EXPECT_TRUE(SameMatrix(device.GetWorldMatrix(), deviceWorld));
        const std::vector<std::string> views = device.CallsNamed("SetViewMatrix");
        const std::vector<std::string> worlds = device.CallsNamed("SetWorldMatrix");
        ASSERT_FALSE(views.empty());
        ASSERT_FALSE(worlds.empty());
        const std::vector<std::string>& calls = device.Calls();
        const auto lastView = std::find(calls.rbegin(), calls.rend(), views.back());
        const auto lastWorld = std::find(calls.rbegin(), calls.rend(), worlds.back());
        EXPECT_EQ(views.back(), "SetViewMatrix t=0,0,-5");
        EXPECT_EQ(worlds.back(), "SetWorldMatrix t=3,0,0");
        EXPECT_GT(lastView - calls.rbegin(), lastWorld - calls.rbegin()) << "the world is restored after the view";
    }
    GetRenderManager().SetCurrentCamera(nullptr);
}
