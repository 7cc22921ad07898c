// A script drawing with GL after its camera rendered (Camera.onPostRender):
// a quad, the same quad moved by a pushed matrix, and lines, each with the
// pass of a material whose colour it set; read back through a Texture2D,
// kept as build/screens/script-gl-immediate.png and checked pixel by pixel.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "scripts/engine/Camera.h"
#include "scripts/engine/Immediate.h"
#include "tests/scripts/engine/Rendering/ScriptRenderingFixture.h"
#include "tests/support/GfxDevice/GLESTestPrograms.h"
#include "tests/support/Scripting/ScriptFrames.h"

namespace KovexEngine
{
namespace
{
constexpr int kSize = 64;
Material* g_Paint = nullptr;

void SetPaint(float r, float g, float b)
{
    Material_SetColor(g_Paint, Text("_Color"), Color{r, g, b, 1}, nullptr);
    ASSERT_TRUE(Material_SetPass(g_Paint, 0, nullptr));
}

void Square(float left, float bottom, float size)
{
    GL_Begin(nullptr, kGLQuads, nullptr);
    GL_Vertex(nullptr, Vector3{left, bottom, 0}, nullptr);
    GL_Vertex(nullptr, Vector3{left, bottom + size, 0}, nullptr);
    GL_Vertex(nullptr, Vector3{left + size, bottom + size, 0}, nullptr);
    GL_Vertex(nullptr, Vector3{left + size, bottom, 0}, nullptr);
    GL_End(nullptr, nullptr);
}

// The script's post-render handler: world space, the camera's matrices.
void Painter_OnPostRender(ZarvikObject*, Camera*, const ZarvikMethod*)
{
    SetPaint(1, 0, 0);
    Square(-1.5f, -1.5f, 1.0f);
    GL_PushMatrix(nullptr, nullptr);
    Matrix4x4 moved{};
    moved.m00 = moved.m11 = moved.m22 = moved.m33 = 1;
    moved.m03 = 2.0f; // along x
    GL_MultMatrix(nullptr, moved, nullptr);
    SetPaint(0, 0, 1);
    Square(-1.5f, -1.5f, 1.0f);
    GL_PopMatrix(nullptr, nullptr);
    SetPaint(0, 1, 0);
    GL_Begin(nullptr, kGLLines, nullptr);
    GL_Vertex(nullptr, Vector3{-2, 1.03f, 0}, nullptr);
    GL_Vertex(nullptr, Vector3{2, 1.03f, 0}, nullptr);
    GL_Vertex(nullptr, Vector3{0.03f, -2, 0}, nullptr);
    GL_Vertex(nullptr, Vector3{0.03f, 2, 0}, nullptr);
    GL_End(nullptr, nullptr);
}

const ZarvikMethod* PainterMethod()
{
    static const ZarvikMethod* method = []
    {
        zarvik::ClassDef<ZarvikObject> painter(zarvik::register_image("Assembly-CSharp.dll"), "Game", "GLPainter");
        painter.static_method<&Painter_OnPostRender>("OnPostRender");
        const ZarvikMethod* made = painter.last_method();
        painter.done();
        return made;
    }();
    return method;
}

const char* const kSolidProgram = KOVEX_TEST_UV_VERTEX_STAGE_ES3 "#ifdef FRAGMENT\n"
                                                                 "uniform mediump vec4 _Color;\n"
                                                                 "out mediump vec4 fragColor;\n"
                                                                 "void main() { fragColor = _Color; }\n"
                                                                 "#endif\n";
}

class ScriptImmediateTest : public ScriptRenderingTest
{
protected:
    void TearDown() override
    {
        GetCameraStatics().onPostRender = nullptr;
        g_Paint = nullptr;
        ScriptRenderingTest::TearDown();
    }
};

TEST_F(ScriptImmediateTest, ImmediateQuadsAndLinesAreDrawnWithTheMaterialsPassAndThePushedMatrix)
{
    const ShaderAssetBuilder programs = BuildTestPrograms({{kSolidProgram, {"_Color"}, {}}});
    MakeShader(TestShaderText("Test/ScriptSolid", "Geometry", "_Color (\"Colour\", Color) = (1, 1, 1, 1)\n",
                              TestPassText(0, nullptr, "  Cull Off\n  ZTest Always\n")),
               &programs);
    ::Camera* native = Get<::Camera>(MakeGameObject({"Camera"}));
    SetPosition(*native, Vector3f(0, 0, -5));
    native->SetOrthographic(true);
    native->SetOrthographicSize(2.0f);
    native->SetClearFlags(kClearSolidColor);
    native->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
    auto* camera = static_cast<Camera*>(GetOrCreateScriptingWrapper(native));

    g_Paint = New<Material>();
    Material_ctor_shader(g_Paint, Shader_Find(nullptr, Text("Test/ScriptSolid"), nullptr), nullptr);
    Keep(g_Paint);
    RenderTexture* target = New<RenderTexture>();
    RenderTexture_ctor(target, kSize, kSize, 16, nullptr);
    Keep(target);
    Camera_set_targetTexture(camera, target, nullptr);
    GetCameraStatics().onPostRender =
        reinterpret_cast<CameraCallback*>(zarvik::NewDelegate(CameraCallback::zarvik_class, nullptr, PainterMethod()));
    Camera_Render(camera, nullptr);

    RenderTexture_set_active(nullptr, target, nullptr);
    Texture2D* readBack = New<Texture2D>();
    Texture2D_ctor_format(readBack, kSize, kSize, kTextureFormatARGB32, false, nullptr);
    Keep(readBack);
    Texture2D_ReadPixels(readBack, Rect{0, 0, float(kSize), float(kSize)}, 0, 0, nullptr);
    Texture2D_Apply(readBack, nullptr);
    RenderTexture_set_active(nullptr, nullptr, nullptr);
    ZarvikArray* png = Texture2D_EncodeToPNG(readBack, nullptr);
    ASSERT_NE(png, nullptr);
    std::ofstream(ScreensFolder() + "/script-gl-immediate.png", std::ios::binary)
        .write(zarvik_array_data(png), std::streamsize(zarvik_array_length32(png)));

    // Pixels, the bottom row first: 16 pixels a world unit, origin at 32.
    ZarvikArray* pixels = Texture2D_GetPixels32(readBack, nullptr);
    ASSERT_EQ(zarvik_array_length32(pixels), kSize * kSize);
    auto at = [&](int x, int y) { return zarvik::ArrayAt<Color32>(pixels, y * kSize + x); };
    auto expect = [&](int x, int y, int r, int g, int b, const char* what)
    {
        const Color32 c = at(x, y);
        EXPECT_EQ(int(c.r), r) << what << " at " << x << "," << y;
        EXPECT_EQ(int(c.g), g) << what << " at " << x << "," << y;
        EXPECT_EQ(int(c.b), b) << what << " at " << x << "," << y;
    };
    expect(16, 16, 255, 0, 0, "the red square's middle");              // world (-1, -1)
    expect(48, 16, 0, 0, 255, "the blue square, moved by the matrix"); // world (1, -1)
    expect(16, 56, 0, 0, 0, "background above the line");
    expect(8, 48, 0, 255, 0, "the horizontal line"); // world y 1.03
    expect(32, 8, 0, 255, 0, "the vertical line");   // world x 0.03
    expect(32, 16, 0, 255, 0, "the vertical line over nothing else");
    expect(40, 40, 0, 0, 0, "background");
}

TEST_F(ScriptImmediateTest, BeginRefusesAnUnknownModeAndAClearOfNothingClearsNothing)
{
    EXPECT_EQ(ManagedExceptionRaisedBy([] { GL_Begin(nullptr, 2, nullptr); }),
              "KovexException: Invalid mode for GL.Begin");
    RenderTexture* target = New<RenderTexture>();
    RenderTexture_ctor(target, 8, 8, 16, nullptr);
    Keep(target);
    RenderTexture_set_active(nullptr, target, nullptr);
    GL_Clear(nullptr, true, true, Color{0, 1, 0, 1}, nullptr);
    GL_Clear(nullptr, false, false, Color{1, 0, 0, 1}, nullptr);
    Texture2D* readBack = New<Texture2D>();
    Texture2D_ctor_format(readBack, 8, 8, kTextureFormatARGB32, false, nullptr);
    Keep(readBack);
    Texture2D_ReadPixels(readBack, Rect{0, 0, 8, 8}, 0, 0, nullptr);
    RenderTexture_set_active(nullptr, nullptr, nullptr);
    const Color32 c = zarvik::ArrayAt<Color32>(Texture2D_GetPixels32(readBack, nullptr), 27);
    EXPECT_EQ(int(c.r), 0);
    EXPECT_EQ(int(c.g), 255) << "the second clear cleared nothing";
}
}
