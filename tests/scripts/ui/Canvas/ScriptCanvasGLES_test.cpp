// The script-built UI drawn through the native canvas on the OpenGL ES
// device (llvmpipe), probed at places worked out by hand and written as
// build/screens/ui-canvas-script.png (or into VELORA_SCREENS_DIR).
#include "tests/scripts/ui/Canvas/ScriptUI.h"
#include "tests/scripts/ui/GLES/UIFrameDrawing.h"

namespace
{
// The comma expression makes the call during static initialization and yields true, so the
// registration is in place before any test starts. The variable exists only to trigger it.
const bool g_TextClassesAdded = (AddRenderLoopTestClasses(&RegisterTextClasses), true);
}
using namespace script_canvas;

namespace
{
constexpr int kScreenSize = 256;
}

class ScriptCanvasGLESTest : public ScriptCanvasTestBase
{
protected:
    void SetUp() override
    {
        // The device choice and screen size are set before the base set-up runs, so that it finds
        // them in place. The scene is opened afterwards with the same size.
        useRecordingDevice = false;
        screen.width = screen.height = kScreenSize;
        ScriptCanvasTestBase::SetUp();
        ASSERT_TRUE(scene.Open({.targetSize = kScreenSize}));
    }
    void TearDown() override
    {
        // The base is torn down while the scene is still open, so anything it releases goes before
        // the scene does.
        ScriptCanvasTestBase::TearDown();
        scene.Close();
    }

    GLESScene scene;
};

// The same script UI on a 256 x 256 screen: pixel = canvas unit + 128.
TEST_F(ScriptCanvasGLESTest, TheScriptUIIsDrawnThroughTheNativeCanvas)
{
    const ShaderAssetBuilder programs =
        BuildTestPrograms({{kUIProgramES3, {"_TextureSampleAdd", "_ClipRect"}, {"_MainTex"}}});
    Shader* shader = MakeShader(TestShaderText("UI/Test", "Transparent", "_MainTex (\"Texture\", 2D) = \"white\" {}\n",
                                               TestPassText(0, nullptr,
                                                            "  ZTest Always\n  ZWrite Off\n  Cull Off\n"
                                                            "  Blend SrcAlpha OneMinusSrcAlpha\n")),
                                &programs);
    UI::Canvas* canvas = MakeCanvas(UI::kScreenSpaceOverlay);
    const ColorRGBAf whiteTexel(1, 1, 1, 1);
    K::Texture* white = Managed<K::Texture>(MakePointTexture(1, 1, &whiteTexel));
    ScriptUI ui(*this, *canvas, TransformOf(*canvas), Managed<K::Material>(MakeMaterial(*shader)), white);

    const std::vector<uint8_t> pixels = DrawUIFrame(scene, [this] { Frame(); });
    const std::string picture = WriteScreenPNG(pixels, kScreenSize, kScreenSize, "ui-canvas-script.png");

    auto at = [&](int canvasX, int canvasY)
    {
        // Row 0 is the bottom of the canvas, and each pixel takes four bytes. For (-60, 0) the
        // column is 68 and the row 128, giving byte (128 * 256 + 68) * 4 = 131344. Both
        // coordinates must stay within -128 to 127.
        const uint8_t* p = &pixels[(size_t(canvasY + 128) * kScreenSize + size_t(canvasX + 128)) * 4];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(at(-60, 0), (std::array<int, 3>{255, 0, 0})) << "the image's centre, " << picture;
    EXPECT_EQ(at(-108, -23), (std::array<int, 3>{255, 0, 0})) << "inside its bottom-left corner";
    EXPECT_EQ(at(-112, 0), (std::array<int, 3>{0, 0, 0})) << "left of the image";
    EXPECT_EQ(at(-60, 27), (std::array<int, 3>{0, 0, 0})) << "above the image";
    EXPECT_EQ(at(0, 100), (std::array<int, 3>{0, 0, 0})) << "background";
    // The two glyphs light white pixels inside the text's rect only.
    int litInside = 0, litOutside = 0;
    // Scans the right half at full height, so white pixels above, below or left of the text's rect
    // are counted as outside.
    for (int y = -128; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
        {
            const std::array<int, 3> p = at(x, y);
            // All three channels must be bright, which leaves out pure red and the dim edges of
            // glyphs.
            const bool lit = p[0] > 200 && p[1] > 200 && p[2] > 200;
            const bool inside = x >= 10 && x < 130 && y >= -20 && y < 20;
            (inside ? litInside : litOutside) += lit;
        }
    // The part of the rect on screen is 118 by 40 pixels, so more than 40 lit ones shows that
    // glyphs were drawn without fixing their exact shape.
    EXPECT_GT(litInside, 40) << picture;
    EXPECT_EQ(litOutside, 0) << picture;
}
