// A script's OnGUI drawing a label, a button, a text field and a window
// through the OpenGL ES device on llvmpipe, read back and kept as
// build/screens/imgui_controls.png (or in VELORA_SCREENS_DIR); then a tap
// on the button reaching the script's button call as true once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/IMGUI/Module/GUIDrawing.h"
#include "Runtime/IMGUI/Module/GUIState.h"
#include "Runtime/IMGUI/Module/GUIStyleDrawing.h"
#include "Runtime/IMGUI/Module/IMGUIBindings.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextGeneratorCache.h"
#include "Runtime/Textures/Texture2D.h"
#include "tests/Runtime/IMGUI/IMGUITestSupport.h"
#include "tests/support/GLESScene/GLESScene.h"
#include "tests/support/GfxDevice/GLESTestTargets.h"
#include "tests/support/Scripting/TestEngineAssembly.h"
#include "tests/support/Scripting/TestScripts.h"
#include "tests/support/Serialize/SerializeTestSupport.h"

namespace
{
// Side of the square render target in pixels. SetUp gives the GUI the same size, so a rectangle's
// coordinates can be probed directly as pixel coordinates.
constexpr int kSize = 256;
const char* const kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

const Rectf kLabelRect(10, 10, 200, 22);
const Rectf kButtonRect(10, 40, 110, 30);
const Rectf kFieldRect(10, 82, 150, 26);
const Rectf kWindowRect(120, 130, 120, 90);
const Rectf kInsideRect(10, 30, 100, 22); // in the window's own space

// What the screen script draws with: native styles and their managed
// holders, and how often its button reported a press.
struct Screen
{
    GUIStyle label, button, field, window;
    ZarvikObject* windowStyleObject = nullptr;
    int presses = 0;
};
// The script callbacks are free functions and reach the styles and the press counter through this
// pointer. Screen_OnGUI and CallWindowDelegate dereference it unchecked, so it has to be set
// whenever the script can run: MakeScreen fills it before adding the script, TearDown clears it
// last.
Screen* g_Screen = nullptr;

// A managed object whose first field is a native style, as GUIStyle's.
struct StyleHolder : ZarvikObject
{
    void* native;
    static inline ZarvikClass* zarvik_class;
};

struct ScreenScript : TestEngineObject
{
    static inline ZarvikClass* zarvik_class;
};

// Handed over by address as one block, so the order and width of the fields are part of the call's
// contract; reordering them here would shift each later argument.
struct DrawWithTextSelectionArguments
{
    intptr_t style;
    Rectf rect;
    int32_t firstPos, lastPos;
    ColorRGBAf cursorColor, selectionColor;
    int32_t isHover, isActive, on, hasKeyboardFocus, drawSelectionAsComposition;
};

// Looks the internal call up by its full managed name and casts it to F. Nothing checks the
// signature, so each caller must spell out the exact parameter and return types.
template <class F>
F Call(const char* name)
{
    return reinterpret_cast<F>(zarvik_resolve_icall(name));
}

// Makes a new managed object per call and assigns its text alone; the other fields stay as
// zarvik_object_new leaves them.
ZarvikObject* Content(const char* text)
{
    auto* content = reinterpret_cast<ManagedGUIContent*>(zarvik_object_new(GetGUITestScripts().guiContent));
    content->text = scripting_string_new(text);
    return content;
}

// The calls take a native style as a plain integer holding its address, so the style must outlive
// the call.
intptr_t StyleArg(GUIStyle& style)
{
    return reinterpret_cast<intptr_t>(&style);
}

// GUI.Label, GUI.Button, a focused GUI.TextField and GUI.Window, as the
// managed wrappers call them.
void Screen_OnGUI(ScreenScript*, const ZarvikMethod*)
{
    Screen& screen = *g_Screen;
    // Local copies, because the calls take non-const Rectf pointers while the shared rectangles
    // are const. The window call also gets placed, whose value is not used here.
    Rectf label = kLabelRect, button = kButtonRect, field = kFieldRect, window = kWindowRect, placed;
    Call<void (*)(Rectf*, ZarvikObject*, intptr_t)>("KovexEngine.GUI::INTERNAL_CALL_DoLabel")(
        &label, Content("Velora idols"), StyleArg(screen.label));
    // OnGUI runs for input events as well as for repaints, so this counts each event for which the
    // button answers true.
    if (Call<bool (*)(Rectf*, ZarvikObject*, intptr_t)>("KovexEngine.GUI::INTERNAL_CALL_DoButton")(
            &button, Content("Cheer"), StyleArg(screen.button)))
        ++screen.presses;
    // The field is drawn directly through its style instead of through a control call, so it must
    // be limited to repaint; the label, button and window calls are made for whichever event is
    // current.
    if (GetCurrentGUIState().currentEvent->type == InputEvent::kRepaint)
    {
        // Both positions are 5, the length of "hello": an empty selection with the cursor after
        // the last letter. Of the five trailing flags the fourth, hasKeyboardFocus, is set.
        DrawWithTextSelectionArguments arguments{
            StyleArg(screen.field), field, 5, 5, ColorRGBAf(0, 0, 0, 1), ColorRGBAf(0.5f, 0.7f, 1, 1), 0, 0, 0, 1, 0};
        Call<void (*)(ZarvikObject*, DrawWithTextSelectionArguments*)>(
            "KovexEngine.GUIStyle::Internal_DrawWithTextSelection")(Content("hello"), &arguments);
    }
    // The window has id 1. The "function" object merely fills the delegate's place:
    // CallWindowDelegate ignores its arguments and draws the same label whatever is passed.
    Call<void (*)(int, Rectf*, ZarvikObject*, ZarvikObject*, ZarvikObject*, ZarvikObject*, bool, Rectf*)>(
        "KovexEngine.GUI::INTERNAL_CALL_DoWindow")(1, &window, Content("function"), Content("Stage"),
                                                   screen.windowStyleObject, nullptr, false, &placed);
}

void Screen_ctor(ScreenScript*, const ZarvikMethod*) {}

// KovexEngine.GUI.CallWindowDelegate: the window's function draws a label.
void CallWindowDelegate(void*, ZarvikObject*, int32_t, ZarvikObject*, bool, float, float, ZarvikObject*,
                        const ZarvikMethod*)
{
    Rectf inside = kInsideRect;
    Call<void (*)(Rectf*, ZarvikObject*, intptr_t)>("KovexEngine.GUI::INTERNAL_CALL_DoLabel")(
        &inside, Content("inside"), StyleArg(g_Screen->label));
}

// Has no fields of its own; it gives ClassDef a type to hang the static CallWindowDelegate on.
struct GUIClassHolder : ZarvikObject
{
    static inline ZarvikClass* zarvik_class;
};

// The classes are registered in the initialiser of a function-local static, so this happens on the
// first call and later calls return the same class.
ZarvikClass* ScreenClass()
{
    static ZarvikClass* klass = []
    {
        ZarvikImage* image = GetTestScriptClasses().image;
        zarvik::ClassDef<StyleHolder>(image, "", "StyleHolder").field("native", &StyleHolder::native).done();
        zarvik::ClassDef<GUIClassHolder>(image, "KovexEngine", "GUI")
            .static_method<&CallWindowDelegate>("CallWindowDelegate")
            .done();
        return zarvik::ClassDef<ScreenScript>(image, "", "GUIScreen", GetTestEngineClasses().monoBehaviour)
            .method<&Screen_ctor>(".ctor")
            .method<&Screen_OnGUI>("OnGUI")
            .done();
    }();
    return klass;
}

// An RGBA texture filled with a colour and a one-pixel frame of another.
Texture2D* FramedTexture(std::vector<Object*>& made, ColorRGBA32 fill, ColorRGBA32 frame)
{
    auto* texture =
        dynamic_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
    // Listed at once, so TearDown destroys the texture even if the test stops early.
    made.push_back(texture);
    texture->InitTexture(8, 8, kTexFormatRGBA32, 0, 1);
    std::vector<ColorRGBA32> pixels(64, fill);
    // The outermost texels take the frame colour: 28 of the 64, leaving a 6 by 6 fill.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if (x == 0 || y == 0 || x == 7 || y == 7)
                pixels[size_t(y) * 8 + x] = frame;
    texture->SetPixels32(0, pixels.data(), 64);
    texture->Apply(false, false);
    return texture;
}

class GUIControlsGLESTest : public IMGUITest
{
protected:
    static void SetUpTestSuite()
    {
        // Registration has to come before any MakeScreen, which allocates a StyleHolder through
        // its zarvik_class before it calls ScreenClass itself.
        ScreenClass();
        IMGUITest::SetUpTestSuite();
    }
    void SetUp() override
    {
        IMGUITest::SetUp();
        // A failed assertion leaves SetUp here with gles still null and no screen made. TearDown
        // runs even then, hence its null check.
        ASSERT_TRUE(scene.Open({}));
        gles = &scene.Device();
        target = BindColourTargetGLES(*gles, kSize);
        SetGUIRenderTargetSize(kSize, kSize);
        MakeScreen();
    }
    void TearDown() override
    {
        // What GUI drawing and the text generators keep is dropped before the fonts and textures
        // they worked with are destroyed.
        CleanupGUIDrawing();
        ClearGeneratorCache();
        // Newest first: LoadFont lists the atlas before the font that refers to it, so the font
        // goes before its atlas.
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            DestroySingleObject(*it);
        made.clear();
        IMGUITest::TearDown();
        if (gles != nullptr)
        {
            // The back buffer is bound again first, so the surface is not destroyed while it is
            // the current target.
            gles->SetRenderTargets(gles->CurrentFramebuffer().BackBufferSetup());
            gles->DestroyRenderSurface(target);
        }
        scene.Close();
        SetGUIRenderTargetSize(0, 0);
        // The default font is held by instance id and that font was destroyed above, so the id is
        // reset along with the target size; both would otherwise carry over into the next test.
        GUIStyles::SetDefaultFont(0);
        // Deleted after the base TearDown because the managed holder keeps a raw pointer to the
        // window style inside it.
        delete g_Screen;
        g_Screen = nullptr;
    }

    // Fills a temporary Font, serialises it and reads the bytes into a produced object, so the
    // font in use has gone through the loading path, AwakeAfterLoad included. The returned font
    // belongs to made.
    Font* LoadFont(int size)
    {
        Font written(MemLabel::Font);
        written.Reset();
        written.SetName("written");
        written.m_ConvertCase = Font::kDynamicConvertCase;
        written.m_FontSize = size;
        written.m_FontNames = {EngineString("Arial")};
        std::ifstream in(kFontPath, std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        written.m_FontData.assign(data.begin(), data.end());
        auto* atlas = dynamic_cast<Texture2D*>(
            Object::Produce(Texture2D::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
        made.push_back(atlas);
        written.m_Texture = atlas;
        const dynamic_array<uint8_t> bytes = WriteStream(written);
        auto* font = dynamic_cast<Font*>(Object::Produce(kClassFont, 0, MemLabel::BaseObject, kCreateObjectDefault));
        made.push_back(font);
        // Equal counts mean that reading consumed exactly what was written, so both directions
        // agree on the layout.
        EXPECT_EQ(ReadStream(*font, bytes), bytes.size());
        font->AwakeAfterLoad(0);
        return font;
    }

    void MakeScreen()
    {
        g_Screen = new Screen();
        Screen& s = *g_Screen;
        // None of the styles below names a font, so their text relies on this default.
        GUIStyles::SetDefaultFont(LoadFont(16)->GetInstanceID());
        const ColorRGBAf white(1, 1, 1, 1), dark(0.1f, 0.1f, 0.1f, 1);
        s.label.states[GUIStyle::kNormal].textColor = white;
        // The normal and active backgrounds share a frame and differ in fill, blue against red, so
        // one pixel of the fill tells which state was drawn.
        s.button.states[GUIStyle::kNormal].background =
            FramedTexture(made, ColorRGBA32(60, 60, 160, 255), ColorRGBA32(255, 200, 0, 255))->GetInstanceID();
        s.button.states[GUIStyle::kActive].background =
            FramedTexture(made, ColorRGBA32(160, 60, 60, 255), ColorRGBA32(255, 200, 0, 255))->GetInstanceID();
        s.button.states[GUIStyle::kNormal].textColor = white;
        // Two texels on each side are kept unstretched, so the one-texel frame stays one pixel
        // wide when the 8 by 8 texture covers 110 by 30 pixels.
        s.button.border = RectOffset{2, 2, 2, 2};
        s.button.alignment = 4;
        s.field.states[GUIStyle::kNormal].background =
            FramedTexture(made, ColorRGBA32(240, 240, 240, 255), ColorRGBA32(0, 160, 0, 255))->GetInstanceID();
        s.field.states[GUIStyle::kNormal].textColor = dark;
        s.field.border = RectOffset{2, 2, 2, 2};
        s.field.padding = RectOffset{4, 4, 3, 3};
        s.field.alignment = 3;
        s.window.states[GUIStyle::kNormal].background =
            FramedTexture(made, ColorRGBA32(40, 90, 40, 255), ColorRGBA32(255, 255, 255, 255))->GetInstanceID();
        // The same look in both states, so the expected colours hold whichever of the two the
        // window is drawn in.
        s.window.states[GUIStyle::kOnNormal].background = s.window.states[GUIStyle::kNormal].background;
        s.window.states[GUIStyle::kNormal].textColor = white;
        s.window.states[GUIStyle::kOnNormal].textColor = white;
        s.window.border = RectOffset{2, 2, 2, 2};
        s.window.padding = RectOffset{4, 4, 2, 4};
        s.window.alignment = 1;
        auto* holder = reinterpret_cast<StyleHolder*>(zarvik_object_new(StyleHolder::zarvik_class));
        holder->native = &s.window;
        s.windowStyleObject = holder;
        // Comes last, since from here on OnGUI may run and needs the styles, the font and the
        // window's style object.
        AddScript(ScreenClass());
    }

    // Clears the target to black, runs the scripts' OnGUI through the player loop's redraw hook
    // and returns the RGBA pixels. Black therefore means that nothing was drawn.
    std::vector<uint8_t> Draw()
    {
        const float black[4] = {0, 0, 0, 1};
        gles->Clear(7, black, 1.0f, 0);
        CallPlayerLoopHook(kIMGUIRedrawHook, 0);
        bool read = false;
        std::vector<uint8_t> pixels = ReadColourTargetGLES(*gles, kSize, &read);
        EXPECT_TRUE(read);
        return pixels;
    }
    // GL rows run bottom-up; GUI coordinates top-down.
    static const uint8_t* At(const std::vector<uint8_t>& pixels, int x, int y)
    {
        // For (10, 40) the row is 255 - 40 = 215, so the offset is (215 * 256 + 10) * 4 = 220200.
        return &pixels[(size_t(kSize - 1 - y) * kSize + x) * 4];
    }
    static bool Is(const uint8_t* p, int r, int g, int b)
    {
        // Allows 8 steps per channel for rounding and ignores alpha.
        return std::abs(p[0] - r) <= 8 && std::abs(p[1] - g) <= 8 && std::abs(p[2] - b) <= 8;
    }
    // Pixels in the rectangle whose brightness differs from the fill by
    // more than a quarter: the text drawn there.
    static int TextPixels(const std::vector<uint8_t>& pixels, const Rectf& r, int fillR, int fillG, int fillB)
    {
        int count = 0;
        // The inset of 3 keeps the frames out of the count: the window's white frame differs from
        // its fill by 765 - 170 = 595 and would pass for text. For the label it leaves x 13 to 206
        // and y 13 to 28.
        for (int y = int(r.y) + 3; y < int(r.GetYMax()) - 3; ++y)
            for (int x = int(r.x) + 3; x < int(r.GetXMax()) - 3; ++x)
            {
                const uint8_t* p = At(pixels, x, y);
                // Compares channel sums, so either light or dark text counts. White on the
                // button's fill gives 765 - 280 = 485; a faintly covered glyph edge stays under
                // 190.
                count += std::abs(int(p[0] + p[1] + p[2]) - (fillR + fillG + fillB)) > 190;
            }
        return count;
    }
    void Save(const std::vector<uint8_t>& pixels, const char* name)
    {
        // Blending can leave partial alpha in the target, which would make the picture
        // see-through. The copy is made opaque and the caller's pixels stay as read.
        std::vector<uint8_t> opaque = pixels;
        for (size_t p = 3; p < opaque.size(); p += 4)
            opaque[p] = 255;
        WriteScreenPNG(opaque, kSize, kSize, name);
    }

    GLESScene scene;
    // Borrowed from scene, and null until the scene has opened.
    GfxDeviceGLES* gles = nullptr;
    RenderSurfaceHandle target;
    // The objects this fixture must destroy, in order of creation.
    std::vector<Object*> made;
};

TEST_F(GUIControlsGLESTest, LabelButtonTextFieldAndWindowAreDrawnWithTheirFramesAndText)
{
    const std::vector<uint8_t> pixels = Draw();
    Save(pixels, "imgui_controls.png");

    // Frames: the one-pixel borders of the button, field and window at
    // their edges, their fills inside.
    EXPECT_TRUE(Is(At(pixels, 10, 40), 255, 200, 0)) << "button frame";
    // The button's last pixel: 10 + 110 - 1 = 119 and 40 + 30 - 1 = 69.
    EXPECT_TRUE(Is(At(pixels, 119, 69), 255, 200, 0)) << "button frame";
    EXPECT_TRUE(Is(At(pixels, 12, 42), 60, 60, 160)) << "button fill";
    EXPECT_TRUE(Is(At(pixels, 10, 82), 0, 160, 0)) << "field frame";
    // The field ends at (159, 107), so this lies just inside the frame, at the end away from the
    // text.
    EXPECT_TRUE(Is(At(pixels, 158, 105), 240, 240, 240)) << "field fill";
    EXPECT_TRUE(Is(At(pixels, 120, 130), 255, 255, 255)) << "window frame";
    EXPECT_TRUE(Is(At(pixels, 235, 215), 40, 90, 40)) << "window fill";
    EXPECT_TRUE(Is(At(pixels, 5, 5), 0, 0, 0)) << "nothing outside the controls";

    // Text: light glyphs on black in the label, on blue in the button,
    // dark ones in the field, the title and the window's own label.
    EXPECT_GT(TextPixels(pixels, kLabelRect, 0, 0, 0), 60);
    EXPECT_GT(TextPixels(pixels, kButtonRect, 60, 60, 160), 30);
    EXPECT_GT(TextPixels(pixels, kFieldRect, 240, 240, 240), 30);
    EXPECT_GT(TextPixels(pixels, Rectf(kWindowRect.x, kWindowRect.y, kWindowRect.width, 22), 40, 90, 40), 20);
    // The window's label moved into target coordinates: (120 + 10, 130 + 30) gives (130, 160).
    const Rectf inside(kWindowRect.x + kInsideRect.x, kWindowRect.y + kInsideRect.y, kInsideRect.width,
                       kInsideRect.height);
    EXPECT_GT(TextPixels(pixels, inside, 40, 90, 40), 30);
    // The window clips its contents: nothing of "inside" spills below it.
    EXPECT_TRUE(Is(At(pixels, 150, 225), 0, 0, 0));
}

// The clip rectangle maps onto the clip texture's inner texels, whose
// edges lie on its edges: everything inside is drawn at full strength up to
// the last pixel, nothing outside. A clip texture sampled between its
// texels faded a 176-pixel rectangle over half a texel (176 / 28 pixels) on
// each side of its edges: the inside's outer pixels, text near a scroll
// view's edge among them, came out faint, and the outside's nearest ones
// were drawn.
TEST_F(GUIControlsGLESTest, TheClipRectangleCutsAtItsEdgesAndFadesNothingInside)
{
    const float black[4] = {0, 0, 0, 1};
    gles->Clear(7, black, 1.0f, 0);
    // This test draws without the player loop, so it sets the viewport and matrices itself.
    gles->SetViewport(RectInt{0, 0, kSize, kSize});
    Matrix4x4f projection;
    // Bottom is 256 and top is 0, which makes y grow downwards as in GUI coordinates and as At
    // expects.
    projection.SetOrtho(0, float(kSize), float(kSize), 0, -1, 1);
    gles->SetProjectionMatrix(projection);
    gles->SetViewMatrix(Matrix4x4f::identity);
    const Rectf clip(40, 40, 176, 176);
    SetGUIClipRect(clip);
    // Fill and frame are the same red, so a differing pixel inside the clip can't be the texture's
    // own border.
    Texture2D* red = FramedTexture(made, ColorRGBA32(255, 0, 0, 255), ColorRGBA32(255, 0, 0, 255));
    // The quad covers the whole target, so a black pixel is the work of the clip alone.
    DrawGUITextureWithBorders(Rectf(0, 0, float(kSize), float(kSize)), red, RectOffset(), ColorRGBAf(1, 1, 1, 1));
    bool read = false;
    const std::vector<uint8_t> pixels = ReadColourTargetGLES(*gles, kSize, &read);
    ASSERT_TRUE(read);
    struct Probe
    {
        int x, y;
        bool inside;
    };
    // The clip starts at 40 and ends before 40 + 176 = 216. On each axis 40 and 215 are the
    // outermost pixels inside, 39 and 216 the nearest outside.
    const Probe probes[] = {
        {40, 40, true},   {41, 128, true},  {128, 41, true},   {215, 215, true},  {214, 128, true}, {128, 214, true},
        {39, 128, false}, {128, 39, false}, {216, 128, false}, {128, 216, false}, {20, 20, false},  {240, 240, false},
    };
    for (const Probe& probe : probes)
    {
        const uint8_t* p = At(pixels, probe.x, probe.y);
        // The channels are cast to int because a uint8_t would be streamed as a character.
        EXPECT_TRUE(probe.inside ? Is(p, 255, 0, 0) : Is(p, 0, 0, 0))
            << "(" << probe.x << ", " << probe.y << "): " << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
    }
}

TEST_F(GUIControlsGLESTest, MeasuringFollowsTheLaidOutTextAndThePadding)
{
    GUIState& state = GetGUIState(0);
    GUIStyle style;
    // The padding adds 3 + 5 = 8 to widths and 2 + 4 = 6 to heights, the 8 and 6 in the checks
    // below.
    style.padding = RectOffset{3, 5, 2, 4};
    GUIContent content;
    content.text = u"Velora idols on stage";
    const Vector2f size = GUIStyles::CalcSize(style, state, content);
    const float textWidth = size.x - 8;
    ASSERT_GT(textWidth, 100);
    float minimum = 0, maximum = 0;
    GUIStyles::CalcMinMaxWidth(style, state, content, minimum, maximum);
    // Without wrapping the text can't get narrower, so minimum and maximum are both the full
    // width.
    EXPECT_EQ(std::vector<float>({minimum, maximum}), std::vector<float>({textWidth + 8, textWidth + 8}));
    style.wordWrap = true;
    GUIStyles::CalcMinMaxWidth(style, state, content, minimum, maximum);
    // Wrapping lowers the minimum to 32 plus the padding, 40, and leaves the maximum at the
    // unbroken line.
    EXPECT_EQ(std::vector<float>({minimum, maximum}), std::vector<float>({32 + 8, textWidth + 8}));
    // Wrapped into a narrow column the text takes more lines.
    EXPECT_GT(GUIStyles::CalcHeight(style, state, content, 60), size.y);
    // Empty content measures one line.
    const float line = GUIStyles::GetLineHeight(style);
    EXPECT_GT(line, 10);
    // With no text the width is the padding alone, while the height still holds a full line.
    EXPECT_EQ(GUIStyles::CalcSize(style, state, GUIContent()), Vector2f(8, line + 6));
}

TEST_F(GUIControlsGLESTest, ATapOnTheButtonReachesTheScriptAsOnePress)
{
    Draw();
    // The point (30, 50) lies within the button and left of the window, which starts at x = 120.
    const float x = kButtonRect.x + 20, y = kButtonRect.y + 10;
    // A finger down and up, as touch-to-mouse emulation queues it.
    QueueGUIEvent(GetGUIEventManager(), MakeEvent(InputEvent::kMouseDown, x, y));
    CallPlayerLoopHook(kIMGUIInputHook, 0);
    // Empties the queue so that the next input pass handles the release without the press before
    // it.
    ClearGUIEvents(GetGUIEventManager());
    const std::vector<uint8_t> pressed = Draw();
    Save(pressed, "imgui_button_pressed.png");
    EXPECT_TRUE(Is(At(pressed, 12, 42), 160, 60, 60)) << "the active state shows while the finger is down";
    QueueGUIEvent(GetGUIEventManager(), MakeEvent(InputEvent::kMouseUp, x, y));
    CallPlayerLoopHook(kIMGUIInputHook, 0);
    ClearGUIEvents(GetGUIEventManager());
    // Counted after both events, so down and up together must make a single press.
    EXPECT_EQ(g_Screen->presses, 1);
    // One more redraw and input pass with nothing queued must not report the press again.
    Draw();
    CallPlayerLoopHook(kIMGUIInputHook, 0);
    EXPECT_EQ(g_Screen->presses, 1);
    // After the release no control may still hold the mouse.
    EXPECT_EQ(GetGUISharedState().hotControl, 0);
}
} // namespace
