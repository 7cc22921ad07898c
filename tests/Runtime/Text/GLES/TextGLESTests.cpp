// A cached text mesh and a text component's mesh drawn through the OpenGL ES
// device on llvmpipe with their font's atlas, read back against the same
// strings rendered by FreeType directly. The pictures are kept as
// build/screens/text_mesh.png and text_mesh_component.png (or in
// VELORA_SCREENS_DIR).
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/Base/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GpuProgramsGLES.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshDrawing.h"
#include "Runtime/Objects/Lifecycle/AddComponent.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Shaders/ProgramParameterValues.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Text/TextGeneratorCache.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/Textures/Texture2D.h"
#include "tests/Runtime/Text/TextTestSupport.h"
#include "tests/support/GLESScene/GLESScene.h"
#include "tests/support/GfxDevice/GLESTestPrograms.h"
#include "tests/support/GfxDevice/GLESTestTargets.h"
#include "tests/support/GfxDevice/GLESTestDraw.h"

namespace
{
const char* const kCoverageProgram = KOVEX_TEST_UV_VERTEX_STAGE_ES3
    "#ifdef FRAGMENT\n"
    "uniform mediump sampler2D _MainTex;\n"
    "in highp vec2 uv;\n"
    "out mediump vec4 colour;\n"
    "void main() { mediump float a = texture(_MainTex, uv).a; colour = vec4(a, a, a, 1.0); }\n"
    "#endif\n";

const char* const kWqyPath = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
constexpr int kWidth = 320, kHeight = 64, kSize = 32;
constexpr float kLeft = 8, kTop = 12;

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

class TextGLESTest : public TextTest, protected GLESTestDraw
{
protected:
    void SetUp() override
    {
        TextTest::SetUp();
        ASSERT_TRUE(scene.Open({}));
        gles = &scene.Device();
    }
    void TearDown() override
    {
        ClearGeneratorCache();
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            DestroySingleObject(*it);
        made.clear();
        ReleaseGLESDraw();
        TextTest::TearDown();
        scene.Close();
    }

    // Draws the mesh with the font's atlas, coverage as grey, into a square
    // target with y growing downward as the layout's; keeps the picture and
    // gives its top kHeight rows.
    void Draw(Font& font, Mesh& mesh, const Matrix4x4f& world, const char* pictureName, std::vector<uint8_t>& drawn)
    {
        UseProgram(kCoverageProgram);
        const int size = kWidth;
        surfaces.push_back(BindColourTargetGLES(*gles, size));
        const float black[4] = {0, 0, 0, 1};
        gles->Clear(7, black, 1.0f, 0);
        gles->SetRasterState(gles->CreateRasterState(GfxRasterState{0, 0, 0}));
        Matrix4x4f projection;
        projection.SetOrtho(0, float(size), float(size), 0, -1, 1);
        gles->SetProjectionMatrix(projection);
        gles->SetViewMatrix(Matrix4x4f::identity);
        gles->SetWorldMatrix(world);

        auto* atlas = dynamic_cast<Texture2D*>(static_cast<Texture*>(font.m_Texture));
        ASSERT_NE(atlas, nullptr);
        ShaderPropertySheet sheet(MemLabel::Default);
        sheet.SetTextureID(FastPropertyName(FastPropertyName::GetID("_MainTex")), atlas->GetTextureID(), 2);
        BindProgram(&sheet);
        DrawMeshRaw(output.GetChannels(), mesh, 0);

        bool read = false;
        const std::vector<uint8_t> pixels = ReadColourTargetGLES(*gles, size, &read);
        ASSERT_TRUE(read);
        // GL rows run bottom-up; the picture's top-down.
        drawn.assign(size_t(kWidth) * kHeight, 0);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                drawn[size_t(y) * kWidth + x] = pixels[(size_t(size - 1 - y) * size + x) * 4];
        // The picture: the target's top kHeight rows, opaque.
        std::vector<uint8_t> top(pixels.end() - ptrdiff_t(size_t(kHeight) * size * 4), pixels.end());
        for (size_t p = 3; p < top.size(); p += 4)
            top[p] = 255;
        WriteScreenPNG(top, size, kHeight, pictureName);
    }

    // Total coverage within 2%; at most 2% of the covered pixels off by more
    // than 8 levels.
    static void ExpectSameCoverage(const std::vector<uint8_t>& drawn, const std::vector<uint8_t>& reference,
                                   const char* pictureName)
    {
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
        EXPECT_LE(differing, covered / 50) << "see " << ScreensFolder() << "/" << pictureName;
    }

    GLESScene scene;
};

TEST_F(TextGLESTest, DrawnTextMeshMatchesFreeTypesOwnRendering)
{
    Font* font = LoadDynamicFont(kDejaVuSansPath, kSize);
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

    Matrix4x4f world;
    world.SetTranslate(Vector3f(kLeft, kTop, 0));
    std::vector<uint8_t> drawn;
    ASSERT_NO_FATAL_FAILURE(Draw(*font, *record->mesh, world, "text_mesh.png", drawn));
    ExpectSameCoverage(drawn, RenderWithFreeType(U"Kovex 偶像 Text", font->m_Ascent), "text_mesh.png");
}

// The text component's own mesh, as its mesh renderer holds it: in world
// units, y up, hanging from its upper-left anchor. Mapped back to pixels it
// covers what FreeType covers.
TEST_F(TextGLESTest, ATextMeshComponentDrawsThroughItsMeshRenderer)
{
    Font* font = LoadDynamicFont(kDejaVuSansPath, kSize);
    Kovex::GameObject* gameObject = CreateGameObject("Title", {"Transform", "MeshRenderer", "TextMesh"});
    auto* textMesh = dynamic_cast<TextMesh*>(gameObject->QueryComponentExactClassID(TextMesh::kClassID));
    auto* renderer = dynamic_cast<MeshRenderer*>(gameObject->QueryComponentExactClassID(MeshRenderer::kClassID));
    ASSERT_NE(textMesh, nullptr);
    ASSERT_NE(renderer, nullptr);
    textMesh->m_Font = font;
    textMesh->m_Text = EngineString("Idol 偶像 Stage");
    textMesh->m_CharacterSize = 0.5f;
    textMesh->ApplyToMesh();
    Mesh* mesh = dynamic_cast<Mesh*>(FindInstanceIDInMap(renderer->GetSharedMeshID()));
    ASSERT_NE(mesh, nullptr);

    const float k = font->m_PixelScale * textMesh->m_CharacterSize;
    // Not pixel-correct, the layout's baseline sits at the ascent itself;
    // FreeType's pen uses the rounded one.
    const float baselineShift = std::floor(font->m_Ascent + 0.5f) - font->m_Ascent;
    Matrix4x4f world;
    world.SetTranslate(Vector3f(kLeft, kTop + baselineShift, 0));
    world.Scale(Vector3f(1 / k, -1 / k, 1));
    std::vector<uint8_t> drawn;
    ASSERT_NO_FATAL_FAILURE(Draw(*font, *mesh, world, "text_mesh_component.png", drawn));
    DestroyObjectImmediateChecked(gameObject, true);
    ExpectSameCoverage(drawn, RenderWithFreeType(U"Idol 偶像 Stage", font->m_Ascent), "text_mesh_component.png");
}
} // namespace
