// A mesh made through its setters, uploaded by the OpenGL ES device on
// llvmpipe and drawn sub-mesh by sub-mesh, read back against a CPU
// rasterisation of its triangles.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Base/FastPropertyName.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GpuProgramsGLES.h"
#include "Runtime/Meshes/MeshDrawing.h"
#include "Runtime/Shaders/ProgramParameterValues.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "platform/gles/RGBAImage.h"
#include "tests/Runtime/Meshes/MeshTestSupport.h"
#include "tests/support/GLESScene/GLESScene.h"
#include "tests/support/GfxDevice/GLESTestDraw.h"
#include "tests/support/GfxDevice/GLESTestPrograms.h"
#include "tests/support/GfxDevice/GLESTestTargets.h"

namespace
{
using Colour = std::array<int, 4>;
const Colour kBlack{0, 0, 0, 255}, kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255};

// Corners are given in the same -1 to 1 coordinates as the mesh positions; only x and y are used
// for coverage.
struct Triangle
{
    Vector3f a, b, c;
    Colour colour;
};

// A pixel takes the colour of the last triangle covering its centre; rows
// bottom to top, as GL reads them.
std::vector<uint8_t> Rasterise(const std::vector<Triangle>& triangles, int size)
{
    return PaintReference(size,
                          [&](float x, float y)
                          {
                              Colour c = kBlack;
                              for (const Triangle& t : triangles)
                              {
                                  // The sign tells on which side of the line from p to q the pixel
                                  // centre lies, and zero means on the line.
                                  auto edge = [&](const Vector3f& p, const Vector3f& q)
                                  { return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x); };
                                  const float e0 = edge(t.a, t.b), e1 = edge(t.b, t.c), e2 = edge(t.c, t.a);
                                  // Three signs that agree mean inside, whichever way the triangle
                                  // winds; a centre exactly on an edge counts as covered.
                                  if ((e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0))
                                      c = t.colour;
                              }
                              return c;
                          });
}

class MeshGLESTest : public MeshTest, protected GLESTestDraw
{
protected:
    void SetUp() override
    {
        MeshTest::SetUp();
        // A failure here skips the test body, but TearDown still runs.
        ASSERT_TRUE(scene.Open({}));
        gles = &scene.Device();
    }
    void TearDown() override
    {
        // The meshes give their buffers back to the device that made them.
        for (Object* object : made)
            DestroySingleObject(object);
        // The pointers are dangling now, so the list is emptied before the remaining teardown
        // steps run.
        made.clear();
        // The drawing helpers let go of their objects while the scene, and with it the device, is
        // still open.
        ReleaseGLESDraw();
        MeshTest::TearDown();
        scene.Close();
    }

    // Owns the device that gles points to, so that pointer is good only between Open and Close.
    GLESScene scene;
};

TEST_F(MeshGLESTest, SubMeshesOfAnUploadedMeshMatchTheCPURasterisation)
{
    const int size = 64;
    UseProgram(kSolidColourProgramES3);
    surfaces.push_back(gles->CreateRenderColorSurface(gles->CreateTextureID(), size, size, 1, 1, 2, 0, 0));
    surfaces.push_back(gles->CreateRenderDepthSurface(0, size, size, 1, 2, 2, 0));
    RenderSurfaceSetup setup;
    setup.color[0] = surfaces[0];
    setup.colorCount = 1;
    setup.depth = surfaces[1];
    setup.cubeFace = -1;
    gles->SetRenderTargets(setup);
    gles->SetViewport(RectInt{0, 0, size, size});
    const float black[4] = {0, 0, 0, 1};
    gles->Clear(7, black, 1.0f, 0);
    gles->SetRasterState(gles->CreateRasterState(GfxRasterState{0, 0, 0}));
    // With all three matrices at identity the positions are already clip coordinates, which is
    // what lets Rasterise work from the same numbers.
    gles->SetProjectionMatrix(Matrix4x4f::identity);
    gles->SetViewMatrix(Matrix4x4f::identity);
    gles->SetWorldMatrix(Matrix4x4f::identity);

    // Sub-mesh 0: one triangle on the left; sub-mesh 1: a strip of two
    // triangles on the right.
    const std::vector<Vector3f> positions = {{-0.9f, -0.8f, 0}, {-0.1f, -0.8f, 0}, {-0.5f, 0.7f, 0}, {0.1f, -0.6f, 0},
                                             {0.8f, -0.6f, 0},  {0.1f, 0.6f, 0},   {0.8f, 0.6f, 0}};
    // All seven vertices go into the mesh at once; sub-mesh 0 uses the first three, and the
    // strip's indices 3 to 6 refer to the same shared list.
    Mesh* mesh = MakeTriangles(positions, {0, 1, 2});
    mesh->SetSubMeshCount(2, false);
    const uint32_t strip[4] = {3, 4, 5, 6};
    ASSERT_TRUE(mesh->SetIndices(strip, 4, 1, kPrimitiveTriangleStrip, 0));

    BindColour(kRed);
    DrawMeshRaw(output.GetChannels(), *mesh, 0);
    BindColour(kGreen);
    DrawMeshRaw(output.GetChannels(), *mesh, 1);

    std::vector<uint8_t> actual(size_t(size) * size * 4);
    // Rows are size * 4 bytes with no padding, so the buffer can be indexed as (y * size + x) * 4
    // and compared directly with the reference.
    GfxReadbackImage image{size, size, size * 4, 4, actual.data()};
    ASSERT_TRUE(gles->ReadbackImage(image, 0, 0, size, size, 0, 0));
    // The strip 3, 4, 5, 6 stands for the triangles 3, 4, 5 and 5, 4, 6; the second swaps its
    // shared corners to keep the winding.
    const std::vector<uint8_t> reference = Rasterise({{positions[0], positions[1], positions[2], kRed},
                                                      {positions[3], positions[4], positions[5], kGreen},
                                                      {positions[5], positions[4], positions[6], kGreen}},
                                                     size);
    // The picture is written before the comparisons, so it is there to look at when they fail.
    RGBAImage written;
    written.width = written.height = size;
    written.pixels = actual;
    std::string error;
    EXPECT_TRUE(writeRGBAImagePNG(written, ScreensFolder() + "/mesh_actual.png", &error)) << error;

    // Pixels may differ only where an edge runs through them.
    int differing = 0;
    for (size_t i = 0; i < actual.size(); i += 4)
        for (int k = 0; k < 4; ++k)
            if (std::abs(actual[i + k] - reference[i + k]) > 2)
            {
                ++differing;
                // Leaving after the first differing channel makes the count one of pixels, not of
                // channels.
                break;
            }
    // For a 64 by 64 target the limit is 4096 / 100, which is 40 pixels.
    EXPECT_LE(differing, size * size / 100) << "see " << ::testing::TempDir();
    auto at = [&](int x, int y)
    {
        const uint8_t* p = &actual[(size_t(y) * size + x) * 4];
        return Colour{p[0], p[1], p[2], p[3]};
    };
    // Pixel (16, 24) has its centre near (-0.48, -0.23), inside the left triangle; (48, 32) is
    // near (0.52, 0.02), inside the strip; (60, 60) is near (0.89, 0.89), outside both.
    EXPECT_EQ(at(16, 24), kRed);
    EXPECT_EQ(at(48, 32), kGreen);
    EXPECT_EQ(at(60, 60), kBlack);
}
} // namespace
