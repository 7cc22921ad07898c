// A script drawing with GL after its camera rendered (Camera.onPostRender):
// a quad, the same quad moved by a pushed matrix, and lines, each with the
// pass of a material whose colour it set; read back through a Texture2D,
// kept as build/screens/script-gl-immediate.png and checked pixel by pixel;
// and Graphics.DrawTexture of a checker's whole and of one texel
// (script-draw-texture.png).
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Effects/GUITexture.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "scripts/engine/Camera.h"
#include "scripts/engine/Immediate.h"
#include "tests/scripts/engine/Rendering/DrawnMeshScene.h"
#include "tests/scripts/engine/Rendering/ScriptRenderingFixture.h"
#include "tests/support/Log/LogCapture.h"
#include "tests/support/GfxDevice/GLESTestPrograms.h"
#include "tests/support/Scripting/ScriptFrames.h"

namespace KovexEngine
{
namespace
{
// Side of the square target in pixels. The two camera tests use an orthographic half height of 2,
// so 4 world units span 64 pixels and a world coordinate w lands on pixel 32 + 16 * w; -1.5, for
// example, falls on 8. The pixel coordinates checked below depend on this.
constexpr int kSize = 64;
// The post-render handlers are static script methods without a target object, so a test hands them
// its material through this global. It must be set before Camera_Render and is null between tests.
Material* g_Paint = nullptr;

// The colour is set before SetPass so that the pass is applied with it. The ASSERT returns from
// this function only, so after a refused pass the handler still goes on drawing and the pixel
// checks fail as well.
void SetPaint(float r, float g, float b)
{
    Material_SetColor(g_Paint, Text("_Color"), Color{r, g, b, 1}, nullptr);
    ASSERT_TRUE(Material_SetPass(g_Paint, 0, nullptr));
}

// Emits the corners bottom left, top left, top right, bottom right, in the plane z = 0. They are
// taken through the world matrix current at the time, which is how the same arguments give two
// squares in the handler below.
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
    // World -1.5 to -0.5 on both axes is pixels 8 to 24, so the red square's middle is at (16,
    // 16).
    SetPaint(1, 0, 0);
    Square(-1.5f, -1.5f, 1.0f);
    // Saves the matrices, so that the lines drawn after the pop are not shifted along with the
    // second square.
    GL_PushMatrix(nullptr, nullptr);
    // The braces zero every element, so the whole diagonal has to be filled in, m33 included;
    // otherwise the matrix would collapse the square instead of moving it.
    Matrix4x4 moved{};
    moved.m00 = moved.m11 = moved.m22 = moved.m33 = 1;
    // With the shift of 2 the square covers world x 0.5 to 1.5, which is pixels 40 to 56 with the
    // middle at 48.
    moved.m03 = 2.0f; // along x
    GL_MultMatrix(nullptr, moved, nullptr);
    SetPaint(0, 0, 1);
    Square(-1.5f, -1.5f, 1.0f);
    GL_PopMatrix(nullptr, nullptr);
    // The lines sit 0.03 off a whole unit to stay clear of pixel edges: 32 + 16 * 1.03 = 48.48
    // lies inside row 48, while 1.0 would fall exactly between rows 47 and 48. In the same way x =
    // 0.03 gives 32.48, inside column 32.
    SetPaint(0, 1, 0);
    GL_Begin(nullptr, kGLLines, nullptr);
    GL_Vertex(nullptr, Vector3{-2, 1.03f, 0}, nullptr);
    GL_Vertex(nullptr, Vector3{2, 1.03f, 0}, nullptr);
    GL_Vertex(nullptr, Vector3{0.03f, -2, 0}, nullptr);
    GL_Vertex(nullptr, Vector3{0.03f, 2, 0}, nullptr);
    GL_End(nullptr, nullptr);
}

// Inputs of the texture handler, passed through globals for the same reason as g_Paint. The
// DrawTexture test fills all three before it renders.
Material* g_Tinted = nullptr;
Texture2D* g_Checker = nullptr;
Texture2D* g_Stripes = nullptr;

// The second script's handler: the checker's whole into the middle, its
// bottom-right texel alone into the top-right corner, a draw without a
// material, which takes the default GUI texture material, and one without
// a texture, which is reported and draws nothing.
void TexturePainter_OnPostRender(ZarvikObject*, Camera*, const ZarvikMethod*)
{
    // World -1 to 1 is pixels 16 to 48, so each of the 2 x 2 texels covers 16 pixels, and the
    // checks at 24 and 40 hit texel middles.
    Graphics_DrawTexture(nullptr, Rect{-1, -1, 2, 2}, g_Checker, g_Tinted, nullptr);
    // Source rectangles are fractions of the texture counted from its bottom left: x from 0.5 and
    // y from 0, each half a texture long, is the bottom-right texel. The target is pixels 52 to
    // 60, and the four zeros are the borders, unused here.
    Graphics_DrawTextureColor(nullptr, Rect{1.25f, 1.25f, 0.5f, 0.5f}, g_Checker, Rect{0.5f, 0, 0.5f, 0.5f}, 0, 0, 0, 0,
                              Color{1, 1, 1, 1}, g_Tinted, nullptr);
    // Covers pixels 0 to 16 across and 48 to 64 up, 8 pixels a texel. The test puts its own
    // material in place of the default one while it renders, so the colours here are predictable.
    Graphics_DrawTexture(nullptr, Rect{-2, 1, 1, 1}, g_Checker, nullptr, nullptr);
    // Would cover pixels 48 to 64 across and 0 to 16 up; the test expects (56, 8) to stay black
    // and one message in the log.
    Graphics_DrawTexture(nullptr, Rect{1, -2, 1, 1}, nullptr, g_Tinted, nullptr);
    // In pixels (a world unit is 16): the stripes stretched over 24 with
    // borders of one pixel left and right, which stay one texel wide.
    GL_PushMatrix(nullptr, nullptr);
    // Maps target pixels to world units as p / 16 - 2. Pixel 4 becomes -1.75, which the camera
    // puts back on 32 - 28 = 4, so the rectangle below can be given in pixels.
    Matrix4x4 pixels{};
    pixels.m00 = pixels.m11 = 1.0f / 16.0f;
    pixels.m22 = pixels.m33 = 1;
    pixels.m03 = pixels.m13 = -2.0f;
    GL_MultMatrix(nullptr, pixels, nullptr);
    // Spans pixels 4 to 28 across and 4 to 12 up. The borders take column 4 and column 27, which
    // leaves 22 pixels for the two green texel columns between them.
    Graphics_DrawTextureBorders(nullptr, Rect{4, 4, 24, 8}, g_Stripes, 1, 1, 0, 0, g_Tinted, nullptr);
    GL_PopMatrix(nullptr, nullptr);
}

// The function-local static registers the class on the first call only; later calls return the
// same method. The method pointer is taken from the builder before done() and is used after the
// builder has gone out of scope.
const ZarvikMethod* TexturePainterMethod()
{
    static const ZarvikMethod* method = []
    {
        zarvik::ClassDef<ZarvikObject> painter(zarvik::register_image("Assembly-CSharp.dll"), "Game", "TexturePainter");
        painter.static_method<&TexturePainter_OnPostRender>("OnPostRender");
        const ZarvikMethod* made = painter.last_method();
        painter.done();
        return made;
    }();
    return method;
}

// Works like TexturePainterMethod, with its own static and its own class name, so each handler is
// registered once whichever test runs first.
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

// Writes the uniform unchanged, so a colour component of 1 reads back as exactly 255 and the
// checks need no tolerance. The uniform's name has to match both the name given to
// BuildTestPrograms and the property in the shader text.
const char* const kSolidProgram = KOVEX_TEST_UV_VERTEX_STAGE_ES3 "#ifdef FRAGMENT\n"
                                                                 "uniform mediump vec4 _Color;\n"
                                                                 "out mediump vec4 fragColor;\n"
                                                                 "void main() { fragColor = _Color; }\n"
                                                                 "#endif\n";
}

class ScriptImmediateTest : public ScriptRenderingTest
{
protected:
    // The callback and the globals are static and outlive the test object. They are cleared before
    // the base fixture tears down, so that no camera rendered later calls a handler that draws
    // with this test's objects.
    void TearDown() override
    {
        GetCameraStatics().onPostRender = nullptr;
        g_Paint = g_Tinted = nullptr;
        g_Checker = g_Stripes = nullptr;
        ScriptRenderingTest::TearDown();
    }
};

// The handler does the drawing from inside Camera_Render; the test prepares its inputs, renders
// once and compares single pixels of the copy it reads back.
TEST_F(ScriptImmediateTest, ImmediateQuadsAndLinesAreDrawnWithTheMaterialsPassAndThePushedMatrix)
{
    const ShaderAssetBuilder programs = BuildTestPrograms({{kSolidProgram, {"_Color"}, {}}});
    // Cull Off makes the corner order of the squares irrelevant, and ZTest Always lets the later
    // draws appear whatever depth is already in the target. Findable has to come before the
    // Shader_Find below.
    Findable(MakeShader(TestShaderText("Test/ScriptSolid", "Geometry", "_Color (\"Colour\", Color) = (1, 1, 1, 1)\n",
                                       TestPassText(0, nullptr, "  Cull Off\n  ZTest Always\n")),
                        &programs));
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
    // The delegate's target is null because the method is static. It has to be in place before
    // Camera_Render, which is the call that invokes it.
    GetCameraStatics().onPostRender =
        reinterpret_cast<CameraCallback*>(zarvik::NewDelegate(CameraCallback::zarvik_class, nullptr, PainterMethod()));
    Camera_Render(camera, nullptr);

    // ReadPixels copies from the active render texture, so the target is made active first and
    // released once the copy is taken.
    RenderTexture_set_active(nullptr, target, nullptr);
    Texture2D* readBack = New<Texture2D>();
    Texture2D_ctor_format(readBack, kSize, kSize, kTextureFormatARGB32, false, nullptr);
    Keep(readBack);
    Texture2D_ReadPixels(readBack, Rect{0, 0, float(kSize), float(kSize)}, 0, 0, nullptr);
    Texture2D_Apply(readBack, nullptr);
    RenderTexture_set_active(nullptr, nullptr, nullptr);
    ZarvikArray* png = Texture2D_EncodeToPNG(readBack, nullptr);
    ASSERT_NE(png, nullptr);
    // The picture is written before any pixel is compared, so a failing run still leaves an image
    // to look at.
    std::ofstream(ScreensFolder() + "/script-gl-immediate.png", std::ios::binary)
        .write(zarvik_array_data(png), std::streamsize(zarvik_array_length32(png)));

    // Pixels, the bottom row first: 16 pixels a world unit, origin at 32.
    ZarvikArray* pixels = Texture2D_GetPixels32(readBack, nullptr);
    // An assertion rather than an expectation, because the lookups below index the array on the
    // strength of this length.
    ASSERT_EQ(zarvik_array_length32(pixels), kSize * kSize);
    // Pixels are stored row by row: (48, 16) is element 16 * 64 + 48 = 1072.
    auto at = [&](int x, int y) { return zarvik::ArrayAt<Color32>(pixels, y * kSize + x); };
    // The channels are bytes; turning them into int makes a failure print numbers instead of
    // characters.
    auto expect = [&](int x, int y, int r, int g, int b, const char* what)
    {
        const Color32 c = at(x, y);
        EXPECT_EQ(int(c.r), r) << what << " at " << x << "," << y;
        EXPECT_EQ(int(c.g), g) << what << " at " << x << "," << y;
        EXPECT_EQ(int(c.b), b) << what << " at " << x << "," << y;
    };
    expect(16, 16, 255, 0, 0, "the red square's middle");              // world (-1, -1)
    expect(48, 16, 0, 0, 255, "the blue square, moved by the matrix"); // world (1, -1)
    // Row 56 is world y 1.5, above the line at 1.03, and column 16 is well left of the vertical
    // line.
    expect(16, 56, 0, 0, 0, "background above the line");
    expect(8, 48, 0, 255, 0, "the horizontal line"); // world y 1.03
    expect(32, 8, 0, 255, 0, "the vertical line");   // world x 0.03
    // Column 32 runs through the gap between the squares: the red one ends at pixel 24 and the
    // blue one starts at 40.
    expect(32, 16, 0, 255, 0, "the vertical line over nothing else");
    expect(40, 40, 0, 0, 0, "background");
}

// Works on the device's matrices directly, without a camera. The three translations differ, so a
// matrix restored from the wrong stack would show.
TEST_F(ScriptImmediateTest, PopMatrixRestoresTheViewWorldAndProjectionMatricesOfThePush)
{
    GfxDevice& device = GetGfxDevice();
    auto translation = [](float x)
    {
        Matrix4x4f m;
        m.SetTranslate(Vector3f(x, 0, 0));
        return m;
    };
    device.SetViewMatrix(translation(1));
    device.SetWorldMatrix(translation(2));
    device.SetProjectionMatrix(translation(3));
    // These are copies, not references, because the loop below overwrites the device's matrices.
    const Matrix4x4f view = device.GetViewMatrix(), world = device.GetWorldMatrix();
    const Matrix4x4f projection = device.GetProjectionMatrix();
    // The first push saves the translations 1, 2 and 3; the second saves 10, 20 and 30. One pop
    // would therefore leave 10, 20 and 30 in place, and only the second brings the starting
    // matrices back.
    for (int depth = 0; depth < 2; ++depth)
    {
        GL_PushMatrix(nullptr, nullptr);
        device.SetViewMatrix(translation(10));
        device.SetWorldMatrix(translation(20));
        device.SetProjectionMatrix(translation(30));
    }
    GL_PopMatrix(nullptr, nullptr);
    GL_PopMatrix(nullptr, nullptr);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(device.GetViewMatrix()[i], view[i]) << i;
        EXPECT_EQ(device.GetWorldMatrix()[i], world[i]) << i;
        EXPECT_EQ(device.GetProjectionMatrix()[i], projection[i]) << i;
    }
    // The capture starts after the two matched pops, so the count covers the surplus pop alone.
    LogCapture log(LogCapture::kPlainLinesAsMessages);
    GL_PopMatrix(nullptr, nullptr);
    EXPECT_EQ(log.Count("Matrix stack empty"), 3u) << "a pop without its push: once for each stack";
}

TEST_F(ScriptImmediateTest, MultMatrixReplacesTheWorldMatrix)
{
    GfxDevice& device = GetGfxDevice();
    Matrix4x4f before;
    // A starting world matrix other than the identity is what tells replacing from multiplying: a
    // product would give x = 5 + 2 = 7.
    before.SetTranslate(Vector3f(5, 0, 0));
    device.SetWorldMatrix(before);
    Matrix4x4 given{};
    given.m00 = given.m11 = given.m22 = given.m33 = 1;
    given.m03 = 2.0f;
    given.m13 = -3.0f;
    GL_MultMatrix(nullptr, given, nullptr);
    const Matrix4x4f& world = device.GetWorldMatrix();
    // The native matrix is indexed column by column, so elements 12 and 13 hold the x and y
    // translation that the script's matrix calls m03 and m13.
    EXPECT_EQ(world[12], 2.0f) << "the given translation alone, not 5 + 2";
    EXPECT_EQ(world[13], -3.0f);
    EXPECT_EQ(world[0], 1.0f);
    EXPECT_EQ(world[15], 1.0f);
}

TEST_F(ScriptImmediateTest, BeginRefusesAnUnknownModeAndAClearOfNothingClearsNothing)
{
    // The exception is raised by GL_Begin itself, so nothing has been begun and no GL_End follows.
    EXPECT_EQ(ManagedExceptionRaisedBy([] { GL_Begin(nullptr, 2, nullptr); }),
              "KovexException: Invalid mode for GL.Begin");
    RenderTexture* target = New<RenderTexture>();
    RenderTexture_ctor(target, 8, 8, 16, nullptr);
    Keep(target);
    RenderTexture_set_active(nullptr, target, nullptr);
    // The first flag is for depth, the second for colour. The green clear sets a known content, so
    // that a red clear with both flags off would be noticed if it wrote anything.
    GL_Clear(nullptr, true, true, Color{0, 1, 0, 1}, nullptr);
    GL_Clear(nullptr, false, false, Color{1, 0, 0, 1}, nullptr);
    Texture2D* readBack = New<Texture2D>();
    Texture2D_ctor_format(readBack, 8, 8, kTextureFormatARGB32, false, nullptr);
    Keep(readBack);
    Texture2D_ReadPixels(readBack, Rect{0, 0, 8, 8}, 0, 0, nullptr);
    RenderTexture_set_active(nullptr, nullptr, nullptr);
    // Element 27 is row 3, column 3 of the 8 x 8 target.
    const Color32 c = zarvik::ArrayAt<Color32>(Texture2D_GetPixels32(readBack, nullptr), 27);
    EXPECT_EQ(int(c.r), 0);
    EXPECT_EQ(int(c.g), 255) << "the second clear cleared nothing";
}

// The device clears whole targets only (GLES): a clear inside a smaller
// viewport leaves the rest of the target as it was. (Inside, the clear
// shader's quad clears; this fixture loads no clear shader.)
TEST_F(ScriptImmediateTest, ClearClearsOnlyTheViewport)
{
    RenderTexture* target = New<RenderTexture>();
    RenderTexture_ctor(target, 8, 8, 16, nullptr);
    Keep(target);
    RenderTexture_set_active(nullptr, target, nullptr);
    GL_Clear(nullptr, true, true, Color{0, 1, 0, 1}, nullptr);
    GfxDevice& device = GetGfxDevice();
    // The premise of the test: on a device that can clear any viewport, the path meant here would
    // not be taken.
    ASSERT_FALSE(GetGraphicsCaps().hasClearForAnyViewport);
    // Limits drawing to the left half, columns 0 to 3. The full viewport is set again before the
    // pixels are read.
    device.SetViewport(RectInt{0, 0, 4, 8});
    GL_Clear(nullptr, false, true, Color{1, 0, 0, 1}, nullptr);
    device.SetViewport(RectInt{0, 0, 8, 8});
    Texture2D* readBack = New<Texture2D>();
    Texture2D_ctor_format(readBack, 8, 8, kTextureFormatARGB32, false, nullptr);
    Keep(readBack);
    Texture2D_ReadPixels(readBack, Rect{0, 0, 8, 8}, 0, 0, nullptr);
    RenderTexture_set_active(nullptr, nullptr, nullptr);
    ZarvikArray* pixels = Texture2D_GetPixels32(readBack, nullptr);
    // Row 3, column 6, which lies in the half the viewport leaves out, so it must keep the green
    // of the first clear.
    const Color32 outside = zarvik::ArrayAt<Color32>(pixels, 3 * 8 + 6);
    EXPECT_EQ(int(outside.r), 0) << "right of the viewport";
    EXPECT_EQ(int(outside.g), 255) << "right of the viewport";
}

TEST_F(ScriptImmediateTest, DrawTextureDrawsTheSourceRectangleTopFirstWithTheMaterialOrTheDefaultOne)
{
    const ShaderAssetBuilder programs = DrawnMeshScene::ShaderPrograms();
    Findable(MakeShader(DrawnMeshScene::ShaderText(), &programs));
    ::Camera* native = Get<::Camera>(MakeGameObject({"Camera"}));
    SetPosition(*native, Vector3f(0, 0, -5));
    native->SetOrthographic(true);
    native->SetOrthographicSize(2.0f);
    native->SetClearFlags(kClearSolidColor);
    native->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
    auto* camera = static_cast<Camera*>(GetOrCreateScriptingWrapper(native));

    g_Tinted = New<Material>();
    Material_ctor_shader(g_Tinted, Shader_Find(nullptr, Text("Test/ScriptTinted"), nullptr), nullptr);
    Keep(g_Tinted);
    g_Checker = New<Texture2D>();
    Texture2D_ctor_format(g_Checker, 2, 2, kTextureFormatRGBA32, false, nullptr);
    Keep(g_Checker);
    ZarvikArray* texels = zarvik_array_new(Color32::zarvik_class, 4);
    for (int i = 0; i < 4; ++i)
        zarvik::ArrayAt<Color32>(texels, i) = DrawnMeshScene::Texels()[size_t(i)];
    Texture2D_SetPixels32(g_Checker, texels, nullptr);
    // Filter mode 0 is point sampling. Each pixel takes one texel's exact colour, without blends
    // at the texel edges that would break the exact comparisons.
    Texture_set_filterMode(g_Checker, 0, nullptr);
    // SetPixels32 changes the texture's pixels in memory; Apply uploads them, so it has to run
    // before the texture is drawn.
    Texture2D_Apply(g_Checker, nullptr);
    // Four columns: red, green, green, blue.
    g_Stripes = New<Texture2D>();
    Texture2D_ctor_format(g_Stripes, 4, 4, kTextureFormatRGBA32, false, nullptr);
    Keep(g_Stripes);
    ZarvikArray* stripes = zarvik_array_new(Color32::zarvik_class, 16);
    // All four rows are alike, so the result does not depend on which way up the texture is drawn.
    for (int i = 0; i < 16; ++i)
    {
        const int column = i % 4;
        zarvik::ArrayAt<Color32>(stripes, i) = column == 0   ? Color32{255, 0, 0, 255}
                                               : column == 3 ? Color32{0, 0, 255, 255}
                                                             : Color32{0, 255, 0, 255};
    }
    Texture2D_SetPixels32(g_Stripes, stripes, nullptr);
    Texture_set_filterMode(g_Stripes, 0, nullptr);
    Texture2D_Apply(g_Stripes, nullptr);
    RenderTexture* target = New<RenderTexture>();
    RenderTexture_ctor(target, kSize, kSize, 16, nullptr);
    Keep(target);
    Camera_set_targetTexture(camera, target, nullptr);
    GetCameraStatics().onPostRender = reinterpret_cast<CameraCallback*>(
        zarvik::NewDelegate(CameraCallback::zarvik_class, nullptr, TexturePainterMethod()));
    // The default GUI material is shared by the whole engine, so it is swapped just around the
    // render and put back before anything is checked. The setter wants the native material, hence
    // the step through the wrapper's cached pointer.
    Kovex::Material* keptDefault = GetGUITextureMaterial();
    SetGUITextureMaterial(static_cast<Kovex::Material*>(ScriptingWrapperGetCachedPtr(g_Tinted)));
    LogCapture log;
    Camera_Render(camera, nullptr);
    SetGUITextureMaterial(keptDefault);
    // Compares the whole log, so the one message for the null texture is confirmed and the other
    // draws are shown to have reported nothing.
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"DrawGUITexture: texture is null"}));

    RenderTexture_set_active(nullptr, target, nullptr);
    Texture2D* readBack = New<Texture2D>();
    Texture2D_ctor_format(readBack, kSize, kSize, kTextureFormatARGB32, false, nullptr);
    Keep(readBack);
    Texture2D_ReadPixels(readBack, Rect{0, 0, float(kSize), float(kSize)}, 0, 0, nullptr);
    Texture2D_Apply(readBack, nullptr);
    RenderTexture_set_active(nullptr, nullptr, nullptr);
    ZarvikArray* png = Texture2D_EncodeToPNG(readBack, nullptr);
    ASSERT_NE(png, nullptr);
    std::ofstream(ScreensFolder() + "/script-draw-texture.png", std::ios::binary)
        .write(zarvik_array_data(png), std::streamsize(zarvik_array_length32(png)));

    // 16 pixels a world unit, origin at 32, bottom row first. The rectangle's
    // top (its smaller y) shows the checker's top row: blue, red.
    ZarvikArray* pixels = Texture2D_GetPixels32(readBack, nullptr);
    auto expect = [&](int x, int y, int r, int g, int b, const char* what)
    {
        const Color32 c = zarvik::ArrayAt<Color32>(pixels, y * kSize + x);
        EXPECT_EQ(int(c.r), r) << what << " at " << x << "," << y;
        EXPECT_EQ(int(c.g), g) << what << " at " << x << "," << y;
        EXPECT_EQ(int(c.b), b) << what << " at " << x << "," << y;
    };
    expect(24, 24, 0, 0, 255, "top-left texel at the rectangle's top left");
    expect(40, 24, 255, 0, 0, "top-right texel");
    expect(24, 40, 255, 255, 255, "bottom-left texel at the rectangle's bottom");
    expect(40, 40, 0, 255, 0, "bottom-right texel");
    expect(56, 56, 0, 255, 0, "the source rectangle of the bottom-right texel alone");
    expect(4, 60, 255, 255, 255, "the default material's bottom-left texel");
    expect(12, 52, 255, 0, 0, "the default material's top-right texel");
    expect(56, 8, 0, 0, 0, "nothing drawn without a texture");
    // Left of the large rectangle, which starts at column 16, and below the default material's
    // one, which starts at row 48.
    expect(8, 30, 0, 0, 0, "background");
    // The borders: one pixel of the edge columns each side, the middle
    // stretched (without borders the red column would be six pixels wide).
    expect(4, 8, 255, 0, 0, "the left border");
    // Along row 8 the expected run is red at 4, green from 5 to 26, blue at 27 and background from
    // 28; the checks sit on both sides of each change.
    expect(5, 8, 0, 255, 0, "just inside the left border");
    expect(16, 8, 0, 255, 0, "the stretched middle");
    expect(26, 8, 0, 255, 0, "just inside the right border");
    expect(27, 8, 0, 0, 255, "the right border");
    expect(28, 8, 0, 0, 0, "past the rectangle");
}
}
