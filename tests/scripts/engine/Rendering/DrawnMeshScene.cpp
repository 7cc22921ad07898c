/*
 * Draws a tinted, textured quad using script calls alone and checks the picture that comes back as
 * a PNG. DrawMeshFromScript passes the caller's camera, filter and renderer to RunScript, which
 * builds the mesh, texture and material, renders into a texture and returns the encoded bytes;
 * CheckDrawnMeshPNG decodes them and samples pixels. Both halves read the same texels and tint, so
 * a changed colour moves the expected result too. The shader from ShaderText and ShaderPrograms
 * must be loaded before the draw, because RunScript finds it by name. The camera must already
 * clear to kBackground, which RunScript doesn't set.
 */
#include "tests/scripts/engine/Rendering/DrawnMeshScene.h"

#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <utility>
#include <vector>

#include "scripts/engine/Rendering.h"
#include "tests/support/GLESScene/GLESScene.h"

namespace KovexEngine
{
namespace
{
// Declared ahead because DrawMeshFromScript calls it from another namespace, above its definition.
ZarvikArray* RunScript(Camera* camera, MeshFilter* filter, Renderer* renderer);
}
}

namespace DrawnMeshScene
{
using KovexEngine::Color;
using KovexEngine::Color32;

// The three colour factors differ, so swapped channels would show in the white texel.
const Color kTint{1.0f, 0.5f, 0.25f, 1.0f};
const ColorRGBAf kBackground(0.1f, 0.1f, 0.2f, 1.0f);

namespace
{
// What the script sets besides the tint: a 2 x 2 RGBA32 checker, bottom
// row first (point-filtered, so each quarter of the quad shows one texel).
const std::array<Color32, 4> kTexels{{
    {255, 255, 255, 255}, // bottom left
    {0, 255, 0, 255},     // bottom right
    {0, 0, 255, 255},     // top left
    {255, 0, 0, 255},     // top right
}};

// The texture times the tint, as the test shader computes it.
const char* const kTintedTextureProgram = KOVEX_TEST_UV_VERTEX_STAGE_ES3 "#ifdef FRAGMENT\n"
                                                                         "uniform lowp sampler2D _MainTex;\n"
                                                                         "uniform mediump vec4 _Color;\n"
                                                                         "in highp vec2 uv;\n"
                                                                         "out mediump vec4 fragColor;\n"
                                                                         "void main() { fragColor = texture(_MainTex, "
                                                                         "uv) * _Color; }\n"
                                                                         "#endif\n";

// Signed ints rather than bytes, so differences in the comparisons can't wrap.
struct Rgb
{
    int r, g, b;
};

// Decoded by libpng, top row first, as RGBA.
bool DecodePNG(const uint8_t* bytes, size_t size, std::vector<uint8_t>& pixels, int& width, int& height)
{
    png_image image{};
    // libpng's simplified reader wants a zeroed struct with the version set before the first call.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes, size))
        return false;
    // The format is chosen after the header is read and before the size is taken, because
    // PNG_IMAGE_SIZE depends on it. Whatever the file holds, the pixels come out as four bytes
    // each.
    image.format = PNG_FORMAT_RGBA;
    pixels.resize(PNG_IMAGE_SIZE(image));
    width = int(image.width);
    height = int(image.height);
    // A row stride of 0 means tightly packed rows, which the pixel lookup in CheckDrawnMeshPNG
    // counts on.
    return png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
}

// White comes out as (255, 128, 64): 255 x 0.5 = 127.5 rounds to 128 and 255 x 0.25 = 63.75 rounds
// to 64.
Rgb Tinted(const Color32& texel)
{
    return {int(std::lround(texel.r * kTint.r)), int(std::lround(texel.g * kTint.g)),
            int(std::lround(texel.b * kTint.b))};
}
}

const std::array<Color32, 4>& Texels()
{
    return kTexels;
}

std::string ShaderText()
{
    // The default tint and texture are white, so a material value that didn't arrive would show as
    // a wrong colour. Culling is off, so the quad's winding can't hide it.
    return TestShaderText("Test/ScriptTinted", "Geometry",
                          "_Color (\"Colour\", Color) = (1, 1, 1, 1)\n_MainTex (\"Texture\", 2D) = \"white\" {}\n",
                          TestPassText(0, nullptr, "  Cull Off\n"));
}

ShaderAssetBuilder ShaderPrograms()
{
    // The uniform names must match both the GLSL above and the names RunScript sets on the
    // material.
    return BuildTestPrograms({{kTintedTextureProgram, {"_Color"}, {"_MainTex"}}});
}

ZarvikArray* DrawMeshFromScript(KovexEngine::Camera* camera, KovexEngine::MeshFilter* filter,
                                KovexEngine::Renderer* renderer)
{
    return KovexEngine::RunScript(camera, filter, renderer);
}

void CheckDrawnMeshPNG(ZarvikArray* png, const std::string& screenName)
{
    ASSERT_NE(png, nullptr) << "the read-back texture was encoded";
    const auto* bytes = reinterpret_cast<const uint8_t*>(zarvik_array_data(png));
    const size_t size = size_t(zarvik_array_length32(png));
    const std::string path = ScreensFolder() + "/" + screenName;
    // Written before decoding, so the picture is on disk even when a check below fails. The
    // temporary stream closes at the end of the statement, which flushes the file.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes), std::streamsize(size));

    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(DecodePNG(bytes, size, pixels, width, height)) << path;
    // The lookup below multiplies by kSize and has no bounds check, so a picture of another size
    // must stop here.
    ASSERT_EQ(width, kSize);
    ASSERT_EQ(height, kSize);
    auto at = [&](int x, int yFromTop)
    {
        const uint8_t* p = &pixels[(size_t(yFromTop) * kSize + size_t(x)) * 4];
        return Rgb{p[0], p[1], p[2]};
    };
    auto expectNear = [&](const Rgb& actual, const Rgb& expected, const char* what)
    {
        // Two steps out of 255 leave room for shader precision and for rounding to bytes.
        EXPECT_NEAR(actual.r, expected.r, 2) << what;
        EXPECT_NEAR(actual.g, expected.g, 2) << what;
        EXPECT_NEAR(actual.b, expected.b, 2) << what;
    };
    // The quad spans the middle half (ortho half-height 2, quad half-size 1):
    // each quarter shows its texel times the tint; the border the background.
    expectNear(at(24, 40), Tinted(kTexels[0]), "bottom left");
    expectNear(at(40, 40), Tinted(kTexels[1]), "bottom right");
    // Rows count from the top here while the texels start with the bottom row, so the smaller y
    // goes with the top texels.
    expectNear(at(24, 24), Tinted(kTexels[2]), "top left");
    expectNear(at(40, 24), Tinted(kTexels[3]), "top right");
    // Rounds to (26, 26, 51).
    const Rgb background{int(std::lround(kBackground.r * 255)), int(std::lround(kBackground.g * 255)),
                         int(std::lround(kBackground.b * 255))};
    // The four corners of the picture, and one point at mid height to the left of the quad.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{2, 2}, {61, 2}, {2, 61}, {61, 61}, {8, 32}})
        expectNear(at(x, y), background, "background");
}
}

namespace KovexEngine
{
namespace
{
// Only allocates; the matching constructor call has to follow before the object is used.
template <class T>
T* New()
{
    return reinterpret_cast<T*>(zarvik_object_new(T::zarvik_class));
}

ZarvikString* Text(const char* utf8)
{
    return zarvik_string_new(utf8);
}

// Everything the script does goes through the managed API.
ZarvikArray* RunScript(Camera* camera, MeshFilter* filter, Renderer* renderer)
{
    Mesh* mesh = New<Mesh>();
    Mesh_ctor(mesh, nullptr);
    ZarvikArray* positions = zarvik_array_new(Vector3::zarvik_class, 4);
    const Vector3 corners[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    for (int i = 0; i < 4; ++i)
        zarvik::ArrayAt<Vector3>(positions, i) = corners[i];
    Mesh_set_vertices(mesh, positions, nullptr);
    Vector2List* uvs = NewVector2List();
    // In the same order as the corners, so (0, 0) lands on the bottom left and the first texel
    // shows there.
    const Vector2 coordinates[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const Vector2& uv : coordinates)
        Vector2List_Add(uvs, uv);
    Mesh_SetUVs(mesh, 0, uvs, nullptr);
    ZarvikArray* triangles = zarvik_array_new(zarvik::corlib().int32, 6);
    // Two triangles sharing the diagonal from corner 0 to corner 2. The indices refer to the
    // positions, which are set first.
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
        zarvik::ArrayAt<Color32>(texels, i) = DrawnMeshScene::Texels()[size_t(i)];
    Texture2D_SetPixels32(checker, texels, nullptr);
    Texture_set_filterMode(checker, 0, nullptr);
    // Uploads the texels; until then they exist only on the script side and the draw wouldn't see
    // them.
    Texture2D_Apply(checker, nullptr);

    Material* material = New<Material>();
    // The name must be the one ShaderText declares.
    Material_ctor_shader(material, Shader_Find(nullptr, Text("Test/ScriptTinted"), nullptr), nullptr);
    Material_SetColor(material, Text("_Color"), DrawnMeshScene::kTint, nullptr);
    Material_SetTexture(material, Text("_MainTex"), checker, nullptr);
    Renderer_set_sharedMaterial(renderer, material, nullptr);

    RenderTexture* target = New<RenderTexture>();
    RenderTexture_ctor(target, DrawnMeshScene::kSize, DrawnMeshScene::kSize, 24, nullptr);
    // The target has to be set before rendering, or the picture would not go into this texture.
    Camera_set_targetTexture(camera, target, nullptr);
    Camera_Render(camera, nullptr);

    // ReadPixels copies from the active render texture, so the target must be active before the
    // copy.
    RenderTexture_set_active(nullptr, target, nullptr);
    Texture2D* readBack = New<Texture2D>();
    Texture2D_ctor_format(readBack, DrawnMeshScene::kSize, DrawnMeshScene::kSize, kTextureFormatARGB32, false, nullptr);
    Texture2D_ReadPixels(readBack, Rect{0, 0, float(DrawnMeshScene::kSize), float(DrawnMeshScene::kSize)}, 0, 0,
                         nullptr);
    Texture2D_Apply(readBack, nullptr);
    // Active is global state; clearing it keeps later code from reading or drawing into this
    // target.
    RenderTexture_set_active(nullptr, nullptr, nullptr);
    return Texture2D_EncodeToPNG(readBack, nullptr);
}

}
}
