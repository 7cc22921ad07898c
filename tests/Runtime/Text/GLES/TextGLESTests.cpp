// A cached text mesh drawn through the OpenGL ES device on llvmpipe with its
// font's atlas, read back against the same string rendered by FreeType
// directly. The picture is kept as build/screens/text_mesh.png (or in
// VELORA_SCREENS_DIR).
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/Base/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GpuProgramsGLES.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshDrawing.h"
#include "Runtime/Shaders/ProgramParameterValues.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Text/TextGeneratorCache.h"
#include "Runtime/Textures/Texture2D.h"
#include "platform/gles/RGBAImage.h"
#include "tests/Runtime/Text/TextTestSupport.h"
#include "tests/support/GfxDevice/GLESTestTargets.h"

namespace
{
const char* const kCoverageProgram =
    "#version 300 es\n"
    "uniform highp mat4 glstate_matrix_mvp;\n"
    "#ifdef VERTEX\n"
    "in highp vec4 in_POSITION0;\n"
    "in highp vec2 in_TEXCOORD0;\n"
    "out highp vec2 uv;\n"
    "void main() { gl_Position = glstate_matrix_mvp * in_POSITION0; uv = in_TEXCOORD0; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "uniform mediump sampler2D _MainTex;\n"
    "in highp vec2 uv;\n"
    "out mediump vec4 colour;\n"
    "void main() { mediump float a = texture(_MainTex, uv).a; colour = vec4(a, a, a, 1.0); }\n"
    "#endif\n";

const char* const kWqyPath = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
constexpr int kWidth = 320, kHeight = 64, kSize = 32;
constexpr float kLeft = 8, kTop = 12;

std::string ScreensFolder()
{
    const char* dir = std::getenv("VELORA_SCREENS_DIR");
    return dir && *dir ? dir : VELORA_SCREENS_DEFAULT_DIR;
}

// The string as FreeType renders it on its own: each character from the
// first face that has it, pens advanced by the rounded advances, glyphs
// placed on the baseline at the rounded ascent.
std::vector<uint8_t> RenderWithFreeType(const std::u32string& text, float ascent)
{
    std::vector<uint8_t> coverage(size_t(kWidth) * kHeight, 0);
    FT_Library library = nullptr;
    EXPECT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face faces[2] = {};
    EXPECT_EQ(FT_New_Face(library, kDejaVuSansPath, 0, &faces[0]), 0);
    EXPECT_EQ(FT_New_Face(library, kWqyPath, 0, &faces[1]), 0);
    for (FT_Face face : faces)
        FT_Set_Char_Size(face, 0, kSize * 64, 72, 72);
    float pen = kLeft;
    const int baseline = int(kTop + std::floor(ascent + 0.5f));
    for (char32_t c : text)
    {
        FT_Face face = FT_Get_Char_Index(faces[0], c) != 0 ? faces[0] : faces[1];
        if (FT_Load_Char(face, c, FT_LOAD_NO_HINTING | FT_LOAD_RENDER) != 0)
            continue;
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        for (unsigned y = 0; y < bitmap.rows; ++y)
            for (unsigned x = 0; x < bitmap.width; ++x)
            {
                const int px = int(pen) + face->glyph->bitmap_left + int(x);
                const int py = baseline - face->glyph->bitmap_top + int(y);
                if (px >= 0 && px < kWidth && py >= 0 && py < kHeight)
                    coverage[size_t(py) * kWidth + px] = bitmap.buffer[y * unsigned(bitmap.pitch) + x];
            }
        pen += std::floor(float(face->glyph->metrics.horiAdvance) / 64.0f + 0.5f);
    }
    for (FT_Face face : faces)
        FT_Done_Face(face);
    FT_Done_FreeType(library);
    return coverage;
}

class TextGLESTest : public TextTest
{
protected:
    void SetUp() override
    {
        TextTest::SetUp();
        gles = std::make_unique<GfxDeviceGLES>();
        ASSERT_TRUE(gles->Init(2));
        SetGfxDevice(gles.get());
        SetRealGfxDevice(gles.get());
    }
    void TearDown() override
    {
        ClearGeneratorCache();
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            DestroySingleObject(*it);
        made.clear();
        if (gles != nullptr)
        {
            gles->SetRenderTargets(gles->CurrentFramebuffer().BackBufferSetup());
            for (RenderSurfaceHandle& surface : surfaces)
                gles->DestroyRenderSurface(surface);
            if (program != nullptr)
                gles->DestroyGpuProgram(program);
            if (output.params != nullptr)
                gles->DestroyGpuProgramParameters(output.params);
            output.params = nullptr;
        }
        TextTest::TearDown();
        gles.reset();
    }

    std::unique_ptr<GfxDeviceGLES> gles;
    std::vector<RenderSurfaceHandle> surfaces;
    GpuProgram* program = nullptr;
    CreatedGpuProgramData output;
};

TEST_F(TextGLESTest, DrawnTextMeshMatchesFreeTypesOwnRendering)
{
    Font* font = LoadDynamicFont(kDejaVuSansPath, kSize);
    const std::u32string text = U"Kovex 偶像 Text";
    const std::vector<uint16_t> units = U16("Kovex 偶像 Text");
    TextGeneratorRequest request;
    request.text = units.data();
    request.length = int(units.size());
    request.font = font;
    request.alignment = 0;
    request.pixelCorrect = true;
    CachedTextMesh* record = GetGenerator(request);
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->mesh, nullptr);

    program = gles->CreateGpuProgram(4, kCoverageProgram, output);
    ASSERT_NE(program, nullptr);
    ASSERT_TRUE(program->IsSupported());
    const int size = kWidth;  // a square target; the picture uses its top rows
    surfaces.push_back(BindColourTargetGLES(*gles, size));
    const float black[4] = {0, 0, 0, 1};
    gles->Clear(7, black, 1.0f, 0);
    gles->SetRasterState(gles->CreateRasterState(GfxRasterState{0, 0, 0}));
    Matrix4x4f projection;
    projection.SetOrtho(0, float(size), float(size), 0, -1, 1);  // y grows downward, as the layout's
    gles->SetProjectionMatrix(projection);
    gles->SetViewMatrix(Matrix4x4f::identity);
    Matrix4x4f world;
    world.SetTranslate(Vector3f(kLeft, kTop, 0));
    gles->SetWorldMatrix(world);

    auto* atlas = dynamic_cast<Texture2D*>(static_cast<Texture*>(font->m_Texture));
    ASSERT_NE(atlas, nullptr);
    ShaderPropertySheet sheet(MemLabel::Default);
    sheet.SetTextureID(FastPropertyName(FastPropertyName::GetID("_MainTex")), atlas->GetTextureID(), 2);
    dynamic_array<uint8_t> values;
    WriteProgramValues(*output.params, &sheet, nullptr, values, 0, nullptr, nullptr);
    GpuProgram* programs[kShaderTypeCount] = {nullptr, program, program, nullptr, nullptr, nullptr};
    const uint8_t* buffers[kShaderTypeCount] = {nullptr, values.data(), values.data(), nullptr, nullptr, nullptr};
    gles->SetShadersThreadable(programs, buffers);
    DrawMeshRaw(output.GetChannels(), *record->mesh, 0);

    bool read = false;
    const std::vector<uint8_t> pixels = ReadColourTargetGLES(*gles, size, &read);
    ASSERT_TRUE(read);
    // GL rows run bottom-up; the picture's top-down.
    RGBAImage picture;
    picture.width = kWidth;
    picture.height = kHeight;
    picture.pixels.resize(size_t(kWidth) * kHeight * 4);
    std::vector<uint8_t> drawn(size_t(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            const uint8_t* p = &pixels[(size_t(size - 1 - y) * size + x) * 4];
            drawn[size_t(y) * kWidth + x] = p[0];
            for (int k = 0; k < 4; ++k)
                picture.pixels[(size_t(y) * kWidth + x) * 4 + k] = k == 3 ? 255 : p[k];
        }
    std::filesystem::create_directories(ScreensFolder());
    std::string error;
    EXPECT_TRUE(writeRGBAImagePNG(picture, ScreensFolder() + "/text_mesh.png", &error)) << error;

    const std::vector<uint8_t> reference = RenderWithFreeType(text, font->m_Ascent);
    long drawnSum = 0, referenceSum = 0;
    int differing = 0, covered = 0;
    for (size_t i = 0; i < drawn.size(); ++i)
    {
        drawnSum += drawn[i];
        referenceSum += reference[i];
        covered += reference[i] > 0;
        if (std::abs(int(drawn[i]) - int(reference[i])) > 8)
            ++differing;
    }
    ASSERT_GT(covered, 500);
    EXPECT_NEAR(double(drawnSum), double(referenceSum), 0.02 * double(referenceSum));
    EXPECT_LE(differing, covered / 50) << "see " << ScreensFolder() << "/text_mesh.png";
}
}  // namespace
