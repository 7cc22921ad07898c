// A script drawing through the engine assembly's rendering API on the
// OpenGL ES device (llvmpipe): it builds a quad mesh (positions, texture
// coordinates through SetUVs, triangles, recalculated normals and bounds),
// gives it a material whose colour and texture it sets by name, renders a
// camera into a render texture, reads the pixels into a Texture2D and
// encodes them as PNG. The PNG is kept as build/screens/script-drawn-mesh.png
// (or in VELORA_SCREENS_DIR), decoded with libpng and checked against the
// colours the script set, texel by texel.
#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Textures/RenderTexture.h"
#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/Camera.h"
#include "tests/scripts/engine/Rendering/ScriptRenderingFixture.h"
#include "tests/support/GfxDevice/GLESTestPrograms.h"

namespace
{
constexpr int kSize = 64;

// What the script sets: the main colour and a 2 x 2 RGBA32 checker, bottom
// row first (point-filtered, so each quarter of the quad shows one texel).
const KovexEngine::Color kTint{1.0f, 0.5f, 0.25f, 1.0f};
const std::array<KovexEngine::Color32, 4> kTexels{{
    {255, 255, 255, 255}, // bottom left
    {0, 255, 0, 255},     // bottom right
    {0, 0, 255, 255},     // top left
    {255, 0, 0, 255},     // top right
}};
const ColorRGBAf kBackground(0.1f, 0.1f, 0.2f, 1.0f);

// The texture times the tint, as the test shader computes it.
const char* const kTintedTextureProgram = KOVEX_TEST_UV_VERTEX_STAGE_ES3 "#ifdef FRAGMENT\n"
                                                                         "uniform lowp sampler2D _MainTex;\n"
                                                                         "uniform mediump vec4 _Color;\n"
                                                                         "in highp vec2 uv;\n"
                                                                         "out mediump vec4 fragColor;\n"
                                                                         "void main() { fragColor = texture(_MainTex, "
                                                                         "uv) * _Color; }\n"
                                                                         "#endif\n";

}

namespace KovexEngine
{
namespace
{
// The script, in the engine assembly's generated-code form: everything it
// does goes through the managed API.
ZarvikArray* DrawMeshFromScript(Camera* camera, MeshFilter* filter, Renderer* renderer)
{
    Mesh* mesh = New<Mesh>();
    Mesh_ctor(mesh, nullptr);
    ZarvikArray* positions = zarvik_array_new(Vector3::zarvik_class, 4);
    const Vector3 corners[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    for (int i = 0; i < 4; ++i)
        zarvik::ArrayAt<Vector3>(positions, i) = corners[i];
    Mesh_set_vertices(mesh, positions, nullptr);
    Vector2List* uvs = NewVector2List();
    const Vector2 coordinates[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const Vector2& uv : coordinates)
        Vector2List_Add(uvs, uv);
    Mesh_SetUVs(mesh, 0, uvs, nullptr);
    ZarvikArray* triangles = zarvik_array_new(zarvik::corlib().int32, 6);
    const int32_t indices[6] = {0, 2, 1, 0, 3, 2};
    for (int i = 0; i < 6; ++i)
        zarvik::ArrayAt<int32_t>(triangles, i) = indices[i];
    Mesh_set_triangles(mesh, triangles, nullptr);
    Mesh_RecalculateNormals(mesh, nullptr);
    Mesh_RecalculateBounds(mesh, nullptr);
    MeshFilter_set_sharedMesh(filter, mesh, nullptr);

    Texture2D* checker = New<Texture2D>();
    Texture2D_ctor_format(checker, 2, 2, kTextureFormatRGBA32, false, nullptr);
    ZarvikArray* texels = zarvik_array_new(Color32::zarvik_class, 4);
    for (int i = 0; i < 4; ++i)
        zarvik::ArrayAt<Color32>(texels, i) = kTexels[size_t(i)];
    Texture2D_SetPixels32(checker, texels, nullptr);
    Texture_set_filterMode(checker, 0, nullptr);
    Texture2D_Apply(checker, nullptr);

    Material* material = New<Material>();
    Material_ctor_shader(material, Shader_Find(nullptr, Text("Test/ScriptTinted"), nullptr), nullptr);
    Material_SetColor(material, Text("_Color"), kTint, nullptr);
    Material_SetTexture(material, Text("_MainTex"), checker, nullptr);
    Renderer_set_sharedMaterial(renderer, material, nullptr);

    RenderTexture* target = New<RenderTexture>();
    RenderTexture_ctor(target, kSize, kSize, 24, nullptr);
    Camera_set_targetTexture(camera, target, nullptr);
    Camera_Render(camera, nullptr);

    RenderTexture_set_active(nullptr, target, nullptr);
    Texture2D* readBack = New<Texture2D>();
    Texture2D_ctor_format(readBack, kSize, kSize, kTextureFormatARGB32, false, nullptr);
    Texture2D_ReadPixels(readBack, Rect{0, 0, float(kSize), float(kSize)}, 0, 0, nullptr);
    Texture2D_Apply(readBack, nullptr);
    RenderTexture_set_active(nullptr, nullptr, nullptr);
    return Texture2D_EncodeToPNG(readBack, nullptr);
}
}
}

namespace
{
using KovexEngine::DrawMeshFromScript;

struct Rgb
{
    int r, g, b;
};

// Decoded by libpng, top row first, as RGBA.
bool DecodePNG(const uint8_t* bytes, size_t size, std::vector<uint8_t>& pixels, int& width, int& height)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes, size))
        return false;
    image.format = PNG_FORMAT_RGBA;
    pixels.resize(PNG_IMAGE_SIZE(image));
    width = int(image.width);
    height = int(image.height);
    return png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
}

Rgb Tinted(const KovexEngine::Color32& texel)
{
    return {int(std::lround(texel.r * kTint.r)), int(std::lround(texel.g * kTint.g)),
            int(std::lround(texel.b * kTint.b))};
}

class ScriptDrawnMeshTest : public ScriptRenderingTest
{
};

TEST_F(ScriptDrawnMeshTest, AScriptBuildsAMeshRendersItIntoARenderTextureAndEncodesItsColours)
{
    const ShaderAssetBuilder programs = BuildTestPrograms({{kTintedTextureProgram, {"_Color"}, {"_MainTex"}}});
    MakeShader(TestShaderText("Test/ScriptTinted", "Geometry",
                              "_Color (\"Colour\", Color) = (1, 1, 1, 1)\n_MainTex (\"Texture\", 2D) = \"white\" {}\n",
                              TestPassText(0, nullptr, "  Cull Off\n")),
               &programs);
    Camera* camera = Get<Camera>(MakeGameObject({"Camera"}));
    SetPosition(*camera, Vector3f(0, 0, -5));
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(2.0f);
    camera->SetClearFlags(kClearSolidColor);
    camera->SetBackgroundColor(kBackground);
    Kovex::GameObject* quad = MakeGameObject({"MeshFilter", "MeshRenderer"});

    auto* cameraWrapper = static_cast<KovexEngine::Camera*>(GetOrCreateScriptingWrapper(camera));
    auto* filterWrapper = static_cast<KovexEngine::MeshFilter*>(GetOrCreateScriptingWrapper(Get<MeshFilter>(quad)));
    auto* rendererWrapper = static_cast<KovexEngine::Renderer*>(GetOrCreateScriptingWrapper(Get<MeshRenderer>(quad)));
    ASSERT_NE(cameraWrapper, nullptr);
    ASSERT_NE(filterWrapper, nullptr);
    ASSERT_NE(rendererWrapper, nullptr);

    ZarvikArray* png = DrawMeshFromScript(cameraWrapper, filterWrapper, rendererWrapper);
    Keep(KovexEngine::MeshFilter_get_sharedMesh(filterWrapper, nullptr));
    KovexEngine::Material* material = KovexEngine::Renderer_get_sharedMaterial(rendererWrapper, nullptr);
    Keep(material);
    Keep(KovexEngine::Material_GetTexture(material, Text("_MainTex"), nullptr));
    Keep(KovexEngine::Camera_get_targetTexture(cameraWrapper, nullptr));
    ASSERT_NE(png, nullptr) << "the read-back texture was encoded";

    // What the script set is what the engine holds.
    const KovexEngine::Color tint = KovexEngine::Material_GetColor(material, Text("_Color"), nullptr);
    EXPECT_FLOAT_EQ(tint.g, kTint.g);
    KovexEngine::Mesh* mesh = KovexEngine::MeshFilter_get_sharedMesh(filterWrapper, nullptr);
    EXPECT_EQ(KovexEngine::Mesh_get_vertexCount(mesh, nullptr), 4);
    const KovexEngine::Bounds bounds = KovexEngine::Mesh_get_bounds(mesh, nullptr);
    EXPECT_FLOAT_EQ(bounds.m_Extents.x, 1.0f);
    EXPECT_FLOAT_EQ(bounds.m_Extents.y, 1.0f);
    ZarvikArray* normals = KovexEngine::Mesh_get_normals(mesh, nullptr);
    ASSERT_EQ(zarvik_array_length32(normals), 4);
    EXPECT_NEAR(std::fabs(zarvik::ArrayAt<KovexEngine::Vector3>(normals, 0).z), 1.0f, 1e-5f);

    const auto* bytes = reinterpret_cast<const uint8_t*>(zarvik_array_data(png));
    const size_t size = size_t(zarvik_array_length32(png));
    const std::string path = ScreensFolder() + "/script-drawn-mesh.png";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes), std::streamsize(size));

    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(DecodePNG(bytes, size, pixels, width, height)) << path;
    ASSERT_EQ(width, kSize);
    ASSERT_EQ(height, kSize);
    auto at = [&](int x, int yFromTop)
    {
        const uint8_t* p = &pixels[(size_t(yFromTop) * kSize + size_t(x)) * 4];
        return Rgb{p[0], p[1], p[2]};
    };
    auto expectNear = [&](const Rgb& actual, const Rgb& expected, const char* what)
    {
        EXPECT_NEAR(actual.r, expected.r, 2) << what;
        EXPECT_NEAR(actual.g, expected.g, 2) << what;
        EXPECT_NEAR(actual.b, expected.b, 2) << what;
    };
    // The quad spans the middle half (ortho half-height 2, quad half-size 1):
    // each quarter shows its texel times the tint; the border the background.
    expectNear(at(24, 40), Tinted(kTexels[0]), "bottom left");
    expectNear(at(40, 40), Tinted(kTexels[1]), "bottom right");
    expectNear(at(24, 24), Tinted(kTexels[2]), "top left");
    expectNear(at(40, 24), Tinted(kTexels[3]), "top right");
    const Rgb background{int(std::lround(kBackground.r * 255)), int(std::lround(kBackground.g * 255)),
                         int(std::lround(kBackground.b * 255))};
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{2, 2}, {61, 2}, {2, 61}, {61, 61}, {8, 32}})
        expectNear(at(x, y), background, "background");
}
}
