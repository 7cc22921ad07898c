// A lit cube, a textured plane and a see-through quad drawn by the camera's
// rendering sequence through the OpenGL ES device on llvmpipe. The picture is
// compared with a CPU rasteriser that draws the same triangles with the same
// lighting formula, and written as build/screens/forward-scene.png (or
// into VELORA_SCREENS_DIR).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Camera/RenderLoops/CameraRendering.h"
#include "Runtime/Camera/RenderLoops/DrawBatcher.h"
#include "Runtime/Camera/RenderLoops/ForwardLightingHooks.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/Base/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Textures/Texture2D.h"
#include "tests/Runtime/Camera/RenderLoops/RenderLoopGLESTest.h"
#include "tests/support/GfxDevice/GLESTestPrograms.h"
#include "tests/support/GfxDevice/GLESTestTargets.h"

namespace
{
// Renders the scene once on the device, reads the pixels back, then replays the same meshes
// through CpuTarget using the camera's own matrix and the light colour the device received. Each
// triangle passes through ToClip and CpuTarget::Triangle, where a lambda per material stands in
// for the fragment shader. Opaque meshes are replayed first and the glass last, because blending
// needs the finished colour and depth. The two pictures are then compared pixel by pixel, with a
// small allowance for edges.
constexpr int kSize = 96;
const Vector3f kLightDirection(-0.4f, 0.5f, -0.75f); // towards the light
const float kAmbient = 0.25f;
const Vector3f kAlbedo(0.9f, 0.45f, 0.2f);
const Vector4f kGlass(0.2f, 0.4f, 1.0f, 0.5f);

std::string ShaderText(const char* name, const char* queue, const char* properties, const char* state)
{
    return TestShaderText(name, queue, properties, TestPassText(0, "ForwardBase", state));
}

ShaderAssetBuilder Programs(const char* code, std::initializer_list<const char*> vectors, bool texture)
{
    return BuildTestPrograms(
        {{code, vectors, texture ? std::vector<const char*>{"_MainTex"} : std::vector<const char*>{}}});
}

// Triangles in clip space with a colour function, drawn with a depth test
// (or blended over what is there); pixel rows bottom first, as GL reads.
struct CpuTarget
{
    // Four floats per pixel, so pixel (x, y) starts at (y * kSize + x) * 4. Depth starts at 1, the
    // far end of the 0..1 range.
    std::vector<float> rgba = std::vector<float>(size_t(kSize) * kSize * 4);
    std::vector<float> depth = std::vector<float>(size_t(kSize) * kSize, 1.0f);

    // Calls shade with the three barycentric weights of each covered pixel that passes the depth
    // test. Both windings are filled, so hidden back faces are settled by depth and not by
    // culling. Every w must be non-zero.
    template <class Shade>
    void Triangle(const Vector4f clip[3], const Shade& shade, bool blend)
    {
        float sx[3], sy[3], sz[3];
        for (int k = 0; k < 3; ++k)
        {
            // Maps -1..1 after the divide by w onto 0..kSize, so a clip x of 0 lands at 48.
            sx[k] = (clip[k].x / clip[k].w * 0.5f + 0.5f) * kSize;
            sy[k] = (clip[k].y / clip[k].w * 0.5f + 0.5f) * kSize;
            sz[k] = clip[k].z / clip[k].w * 0.5f + 0.5f;
        }
        // Twice the signed area. Dividing by it below makes the weights positive inside the
        // triangle whichever way it winds; a triangle seen edge-on is dropped here before it can
        // divide by zero.
        const float area = (sx[1] - sx[0]) * (sy[2] - sy[0]) - (sx[2] - sx[0]) * (sy[1] - sy[0]);
        if (std::fabs(area) < 1e-8f)
            return;
        for (int py = 0; py < kSize; ++py)
            for (int px = 0; px < kSize; ++px)
            {
                // Samples at the pixel centre, as GL does.
                const float x = px + 0.5f, y = py + 0.5f;
                float b[3];
                for (int k = 0; k < 3; ++k)
                {
                    const int i = (k + 1) % 3, j = (k + 2) % 3;
                    // The edge opposite corner k, scaled so that the weight is 1 at that corner
                    // and 0 along the edge. The three weights add up to 1.
                    b[k] = ((sx[j] - sx[i]) * (y - sy[i]) - (x - sx[i]) * (sy[j] - sy[i])) / area;
                }
                if (b[0] < 0 || b[1] < 0 || b[2] < 0)
                    continue;
                // The weights are linear in screen space, which is right for depth after the
                // divide. They also suit shading here because the camera is orthographic and w
                // does not vary.
                const float z = b[0] * sz[0] + b[1] * sz[1] + b[2] * sz[2];
                const size_t p = size_t(py) * kSize + px;
                // Equal depth passes, as with a less-or-equal test.
                if (z > depth[p])
                    continue;
                const Vector4f c = shade(b);
                if (blend)
                {
                    // SrcAlpha, OneMinusSrcAlpha: glass over the background gives red 0.2 * 0.5 +
                    // 0.1 * 0.5 = 0.15. Alpha and depth stay as they were, the latter matching
                    // ZWrite Off.
                    for (int k = 0; k < 3; ++k)
                        rgba[p * 4 + k] = (&c.x)[k] * c.w + rgba[p * 4 + k] * (1 - c.w);
                    continue;
                }
                depth[p] = z;
                for (int k = 0; k < 4; ++k)
                    rgba[p * 4 + k] = (&c.x)[k];
            }
    }
};

class ForwardSceneGLESTest : public RenderLoopGLESTest
{
protected:
    void SetUp() override { ASSERT_TRUE(OpenScene({.targetSize = kSize})); }
};

Vector4f ToClip(const Matrix4x4f& worldToClip, const Matrix4x4f& world, const Vector3f& p)
{
    const Vector3f w = world.MultiplyPoint3(p);
    // The matrix is stored by columns: row r, column c is m[c * 4 + r].
    const float* m = worldToClip.m_Data;
    return Vector4f(m[0] * w.x + m[4] * w.y + m[8] * w.z + m[12], m[1] * w.x + m[5] * w.y + m[9] * w.z + m[13],
                    m[2] * w.x + m[6] * w.y + m[10] * w.z + m[14], m[3] * w.x + m[7] * w.y + m[11] * w.z + m[15]);
}

TEST_F(ForwardSceneGLESTest, ALitCubeATexturedPlaneAndGlassMatchTheCpuRasteriser)
{
    const ShaderAssetBuilder lit =
        Programs(kLitDirectionalProgramES3, {"_Color", "_WorldSpaceLightPos0", "_LightColor0"}, false);
    const ShaderAssetBuilder textured = Programs(kTexturedProgramES3, {}, true);
    const ShaderAssetBuilder glass = Programs(kSolidColourProgramES3, {"_Color"}, false);
    Kovex::Material* litMaterial = MakeMaterial(
        *MakeShader(ShaderText("Test/Lit", "Geometry", "_Color (\"Colour\", Color) = (1, 1, 1, 1)\n", ""), &lit));
    // Culling is off to agree with the reference, which fills both windings.
    Kovex::Material* planeMaterial = MakeMaterial(*MakeShader(
        ShaderText("Test/Textured", "Geometry", "_MainTex (\"Texture\", 2D) = \"white\" {}\n", "  Cull Off\n"),
        &textured));
    Kovex::Material* glassMaterial =
        MakeMaterial(*MakeShader(ShaderText("Test/Glass", "Transparent", "_Color (\"Colour\", Color) = (1, 1, 1, 1)\n",
                                            "  Blend SrcAlpha OneMinusSrcAlpha\n  ZWrite Off\n  Cull Off\n"),
                                 &glass));
    const FastPropertyName colourName(FastPropertyName::GetID("_Color"));
    litMaterial->SetColor(colourName, ColorRGBAf(kAlbedo.x, kAlbedo.y, kAlbedo.z, 1));
    glassMaterial->SetColor(colourName, ColorRGBAf(kGlass.x, kGlass.y, kGlass.z, kGlass.w));

    const CubePlaneGlass objects = MakeCubePlaneGlass(*litMaterial, *planeMaterial, *glassMaterial);

    // A white directional light shining along -kLightDirection.
    const Vector3f towards = kLightDirection * (1.0f / std::sqrt(Dot(kLightDirection, kLightDirection)));
    MakeDirectionalLight(RotationFromZ(-towards));

    Camera* camera = MakeCamera(Vector3f(0, 0, -5), colour, depth);
    camera->SetOrthographic(true);
    // Half the height of the view, so 3.2 world units cover 96 pixels, 30 to a unit.
    camera->SetOrthographicSize(1.6f);
    // The reference's starting colour and the corner pixel checked at the end must agree with this
    // value.
    camera->SetBackgroundColor(ColorRGBAf(0.1f, 0.1f, 0.2f, 1));
    GetRenderManager().RenderCameras(0);

    const std::vector<uint8_t> actual = ReadColourTargetGLES(*gles, kSize);
    const std::string picture = WriteScreenPNG(actual, kSize, kSize, "forward-scene.png");

    // The light reached the base pass: its direction and colour.
    const Vector4f& lightPosition =
        gles->GetBuiltinParamValues().vectors[FindBuiltinVectorParam("_WorldSpaceLightPos0")];
    const Vector4f& lightColour = gles->GetBuiltinParamValues().vectors[FindBuiltinVectorParam("_LightColor0")];
    EXPECT_NEAR(lightPosition.x, towards.x, 1e-4f);
    EXPECT_NEAR(lightPosition.y, towards.y, 1e-4f);
    EXPECT_NEAR(lightPosition.z, towards.z, 1e-4f);
    // One channel is enough because the light is white. The reference is scaled by this measured
    // value, so the check that it exceeds 0.5 keeps an absent light from matching an equally dark
    // reference.
    const float lightScale = lightColour.x;
    EXPECT_GT(lightScale, 0.5f);

    // The reference: the same matrices, the same formula.
    const Matrix4x4f& worldToClip = camera->GetWorldToClipMatrix();
    CpuTarget reference;
    for (size_t i = 0; i < reference.rgba.size(); i += 4)
    {
        reference.rgba[i] = 0.1f;
        reference.rgba[i + 1] = 0.1f;
        reference.rgba[i + 2] = 0.2f;
        reference.rgba[i + 3] = 1;
    }
    // Shared between drawMesh, which sets it before rasterising each triangle, and the cube's
    // lambda, which reads it while shading.
    Vector3f faceNormal(0, 0, 0);
    auto drawMesh = [&](Mesh& mesh, MeshRenderer& renderer, auto shadeOf, bool blend)
    {
        AABB bounds;
        renderer.GetWorldAABB(bounds);
        const Matrix4x4f& world = renderer.GetWorldMatrix();
        // Sized beforehand because GetVertices writes through a bare pointer.
        std::vector<Vector3f> positions(mesh.GetVertexCount());
        mesh.GetVertices(positions.data());
        dynamic_array<uint32_t> indices;
        mesh.GetIndices(indices, 0);
        // Written as t + 2 < size so that an empty list does not wrap around; six indices give t =
        // 0 and 3.
        for (size_t t = 0; t + 2 < indices.size(); t += 3)
        {
            Vector4f clip[3];
            Vector3f w[3];
            for (int k = 0; k < 3; ++k)
            {
                w[k] = world.MultiplyPoint3(positions[indices[t + k]]);
                clip[k] = ToClip(worldToClip, world, positions[indices[t + k]]);
            }
            // Taken in world space from the index order, which must make it point outwards for the
            // lighting to fall on the right side. Its length is not 1 yet.
            faceNormal = Cross(w[1] - w[0], w[2] - w[0]);
            // The lambda receives the triangle's own three indices, letting it look up per-vertex
            // data.
            reference.Triangle(
                clip, [&](const float* b) { return shadeOf(indices.data() + t, b); }, blend);
        }
    };
    Vector3f towardsLight = kLightDirection * (1.0f / std::sqrt(Dot(kLightDirection, kLightDirection)));
    drawMesh(
        *objects.cube, *objects.cubeRenderer,
        [&](const uint32_t*, const float*)
        {
            const Vector3f n = faceNormal * (1.0f / std::sqrt(Dot(faceNormal, faceNormal)));
            // Faces turned away keep only the ambient part. With a lightScale of 1, a face looking
            // along -z gets d of about 0.76, and red 0.9 * 1.01 = 0.91.
            const float d = lightScale * std::max(0.0f, Dot(n, towardsLight));
            return Vector4f(kAlbedo.x * (kAmbient + d), kAlbedo.y * (kAmbient + d), kAlbedo.z * (kAmbient + d), 1);
        },
        false);
    // Indexed by the quad's vertex number, so it depends on the mesh's vertex order.
    const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    drawMesh(
        *objects.quad, *objects.planeRenderer,
        [&](const uint32_t* tri, const float* b)
        {
            float u = 0, v = 0;
            for (int k = 0; k < 3; ++k)
            {
                u += b[k] * uvs[tri[k]][0];
                v += b[k] * uvs[tri[k]][1];
            }
            // Nearest lookup in a 2x2 texture: u = 0.75 picks column 1, and u = 1 would give 2
            // without the clamp.
            const int tx = std::min(1, int(u * 2)), ty = std::min(1, int(v * 2));
            const ColorRGBAf& c = kCheckerTexels[ty * 2 + tx];
            return Vector4f(c.r, c.g, c.b, c.a);
        },
        false);
    // Must follow both opaque meshes, whose colour it blends with and whose depth can hide it.
    drawMesh(
        *objects.quad, *objects.glassRenderer, [&](const uint32_t*, const float*) { return kGlass; }, true);

    // Counts pixels, not channels: a pixel is counted once if red, green or blue is more than 6 of
    // 255 apart. The reference is clamped first, since lit colours may exceed 1. The limit works
    // out at 276 of 9216 pixels.
    int differing = 0;
    for (size_t p = 0; p < size_t(kSize) * kSize; ++p)
        for (int k = 0; k < 3; ++k)
            if (std::abs(int(actual[p * 4 + k]) -
                         int(std::lround(std::clamp(reference.rgba[p * 4 + k], 0.0f, 1.0f) * 255))) > 6)
            {
                ++differing;
                break;
            }
    // Only pixels an edge runs through may differ.
    EXPECT_LE(differing, kSize * kSize * 3 / 100) << "see " << picture;
    // The background, the lit cube, the checker and the glass are all there.
    auto pixel = [&](int x, int y)
    {
        const uint8_t* p = &actual[(size_t(y) * kSize + x) * 4];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    // A corner that no mesh covers: 0.1 * 255 = 25.5 is stored as 26, and 0.2 * 255 as 51.
    EXPECT_EQ(pixel(1, 1), (std::array<int, 3>{26, 26, 51}));
}
} // namespace
