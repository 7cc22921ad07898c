// The camera effects through the OpenGL ES device on llvmpipe: a chain of
// three image filters, each a material blit, over a small scene; a script
// component filtering its camera's picture through "OnRenderImage"; a cubemap
// rendered face by face from six coloured walls; and a GUI layer drawing a
// nine-slice GUI texture. The filter chain and the GUI layer are written as
// build/screens/image-filter-chain.png and gui-layer.png (or into
// VELORA_SCREENS_DIR).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Camera/Effects/Blit.h"
#include "Runtime/Camera/Effects/CameraStandaloneRenders.h"
#include "Runtime/Camera/Effects/GUILayer.h"
#include "Runtime/Camera/Effects/GUITexture.h"
#include "Runtime/Camera/Effects/ImageFilters.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/PixelSpaceMatrices.h"
#include "Runtime/Camera/RenderLoops/CameraRendering.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "tests/Runtime/Camera/Effects/CameraEffectsTestSupport.h"
#include "tests/Runtime/Camera/RenderLoops/RenderLoopGLESTest.h"
#include "tests/Runtime/Camera/RenderLoops/ScriptedRenderTestSupport.h"
#include "tests/support/GfxDevice/GLESTestPrograms.h"

namespace
{
// Side in pixels of the square render targets. Read copies exactly this many rows and columns and
// Pixel uses it as the row length, so both work only on targets of this size; the 16 x 16 cubemap
// is read by another route.
constexpr int kSize = 64;

// A textured pass; the fragment body turns the texel c into the output.
std::string TexturedProgram(const char* body, bool vertexColour)
{
    // One source holds both stages, and the VERTEX and FRAGMENT defines pick which is compiled.
    // The body runs after c has been sampled and must write fragColor itself. It may read tint
    // only when vertexColour is true, because otherwise the varying is not declared and the
    // fragment stage would not compile.
    return std::string("#version 300 es\n"
                       "uniform highp mat4 glstate_matrix_mvp;\n"
                       "#ifdef VERTEX\n"
                       "in highp vec4 in_POSITION0;\n"
                       "in highp vec2 in_TEXCOORD0;\n") +
           (vertexColour ? "in mediump vec4 in_COLOR0;\nout mediump vec4 tint;\n" : "") +
           "out highp vec2 uv;\n"
           "void main() { gl_Position = glstate_matrix_mvp * in_POSITION0; uv = in_TEXCOORD0;" +
           (vertexColour ? " tint = in_COLOR0;" : "") +
           " }\n"
           "#endif\n"
           "#ifdef FRAGMENT\n"
           "uniform lowp sampler2D _MainTex;\n" +
           (vertexColour ? "in mediump vec4 tint;\n" : "") +
           "in highp vec2 uv;\n"
           "out mediump vec4 fragColor;\n"
           "void main() { mediump vec4 c = texture(_MainTex, uv); " +
           body +
           " }\n"
           "#endif\n";
}

// Wraps the render state in a single pass, so each test shader differs only in name, properties,
// state and program.
std::string ShaderText(const char* name, const char* properties, const char* state)
{
    return TestShaderText(name, "Geometry", properties, TestPassText(0, "ForwardBase", state));
}

// The names in vectors are the uniforms a material can set, such as _Color. The texture flag adds
// _MainTex as the one sampler, matching what TexturedProgram declares.
ShaderAssetBuilder Programs(const std::string& code, std::initializer_list<const char*> vectors, bool texture)
{
    return BuildTestPrograms(
        {{code, vectors, texture ? std::vector<const char*>{"_MainTex"} : std::vector<const char*>{}}});
}

// The three filters of the chain, each a blit through its own material.
Kovex::Material* g_FilterMaterials[3] = {};

// The material is looked up when the filter runs, which is during the camera's render, so the slot
// must be filled before Render and stay filled until it returns.
void BlitFilter(int index, RenderTexture* source, RenderTexture* destination)
{
    BlitWithMaterial(source, destination, g_FilterMaterials[index], -1, true, -1, Vector2f(1, 1), Vector2f(0, 0));
}
// ImageFilterFunction is a plain function pointer with no room for a material, so each of these
// three wrappers fixes one slot of g_FilterMaterials. The component argument is ignored.
void InvertFilter(Kovex::Component*, RenderTexture* source, RenderTexture* destination)
{
    BlitFilter(0, source, destination);
}
void RotateChannelsFilter(Kovex::Component*, RenderTexture* source, RenderTexture* destination)
{
    BlitFilter(1, source, destination);
}
void HalveFilter(Kovex::Component*, RenderTexture* source, RenderTexture* destination)
{
    BlitFilter(2, source, destination);
}

// Builds on the scene and object helpers of the base fixture, adding small square targets, cameras
// that draw into them, solid and textured materials, and a readback that yields plain bytes to
// compare.
class CameraEffectsGLESTest : public RenderLoopGLESTest
{
protected:
    // A fatal failure here makes gtest skip the test body, so the tests can take an open scene for
    // granted. TearDown still runs.
    void SetUp() override { ASSERT_TRUE(OpenScene({.releaseRenderTextures = true})); }
    void TearDown() override
    {
        // The base teardown goes first, then the state kept outside the fixture is dropped: the
        // GUI material, the blit copy material and the published shaders. The scene closes last,
        // after everything that was made while it was open.
        RenderLoopTest::TearDown();
        SetGUITextureMaterial(nullptr);
        CleanupBlitCopyMaterial();
        ForgetPublishedShaders();
        scene.Close();
    }
    RenderTexture* MakeTarget()
    {
        RenderTexture* texture = dynamic_cast<RenderTexture*>(
            Object::Produce(RenderTexture::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
        // Goes in front of everything already listed, so a walk through made from its start meets
        // this texture before the objects made earlier. The other objects produced here are listed
        // the same way.
        made.insert(made.begin(), texture);
        texture->SetWidth(kSize);
        texture->SetHeight(kSize);
        return texture;
    }
    // The camera carries a GUILayer in each test that uses this helper: the GUI test draws through
    // it, and the filter chain needs it as the third component. ResetAspect follows
    // SetTargetTexture so that it runs with the square target already in place.
    Camera* MakeTextureCamera(RenderTexture& target, const Vector3f& position)
    {
        Camera* camera = Get<Camera>(MakeGameObject({"Camera", "GUILayer"}));
        SetPosition(*camera, position);
        camera->SetTargetTexture(&target);
        camera->SetClearFlags(kClearSolidColor);
        camera->ResetAspect();
        return camera;
    }
    Kovex::Material* ColourMaterial(const ColorRGBAf& colour)
    {
        // Built once and shared by later tests, while the shader made from it is cached for one
        // fixture object only. Since gtest creates a new fixture per test, each test that needs
        // the shader publishes its own, and materials within a test share it and differ in _Color.
        static const ShaderAssetBuilder programs = Programs(kSolidColourProgramES3, {"_Color"}, false);
        if (colourShader == nullptr)
            colourShader = MakeShader(
                ShaderText("Test/Colour", "_Color (\"Colour\", Color) = (1, 1, 1, 1)\n", "  Cull Off\n"), &programs);
        Kovex::Material* material = MakeMaterial(*colourShader);
        material->SetColor(FastPropertyName(FastPropertyName::GetID("_Color")), colour);
        return material;
    }
    Kovex::Material* TexturedMaterial(const char* name, const char* body, bool vertexColour, const char* state)
    {
        // MakeShader is given a raw pointer to the builder. Holding each builder by unique_ptr
        // keeps that address valid when a later call makes the vector grow.
        programs.push_back(
            std::make_unique<ShaderAssetBuilder>(Programs(TexturedProgram(body, vertexColour), {}, true)));
        return MakeMaterial(
            *MakeShader(ShaderText(name, "_MainTex (\"Texture\", 2D) = \"white\" {}\n", state), programs.back().get()));
    }
    void Render(Camera& camera)
    {
        // The cull results live on the stack through both calls, as the draw works from what the
        // cull filled in. Culling afresh for each render lets changes between two renders take
        // effect.
        CullResults results;
        CameraCullDefault(camera, results);
        CameraRenderCulled(camera, results, kRenderFlagDefault);
    }
    // The texture's pixels, the bottom row first, read back as a script
    // would.
    std::vector<uint8_t> Read(RenderTexture& texture)
    {
        Texture2D* copy = dynamic_cast<Texture2D*>(
            Object::Produce(Texture2D::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
        made.insert(made.begin(), copy);
        // EXPECT rather than ASSERT, because gtest's fatal assertions need a function returning
        // void.
        EXPECT_TRUE(copy->InitTexture(kSize, kSize, kTexFormatARGB32, 0));
        // ReadPixels takes its pixels from the active render texture, so the target has to be made
        // active first. It is still active when Read returns.
        RenderTexture::SetActive(&texture, 0, -1, 0);
        copy->ReadPixels(0, 0, 0, kSize, kSize, 0, 0, 0);
        std::vector<ColorRGBA32> colours(size_t(kSize) * kSize);
        EXPECT_TRUE(copy->GetPixels32(0, colours.data(), int(colours.size())));
        std::vector<uint8_t> pixels(colours.size() * 4);
        for (size_t i = 0; i < colours.size(); ++i)
        {
            pixels[i * 4] = colours[i].r;
            pixels[i * 4 + 1] = colours[i].g;
            pixels[i * 4 + 2] = colours[i].b;
            // Alpha is forced to opaque, so the written images show plain colours whatever alpha
            // the shaders left behind. The comparisons look at red, green and blue only.
            pixels[i * 4 + 3] = 255;
        }
        return pixels;
    }
    void WritePNG(const std::vector<uint8_t>& bottomFirst, const char* name)
    {
        WriteScreenPNG(bottomFirst, kSize, kSize, name);
    }
    static std::array<int, 3> Pixel(const std::vector<uint8_t>& pixels, int x, int y)
    {
        // Four bytes per pixel, rows counted from the bottom: (2, 2) starts at byte (2 * 64 + 2) *
        // 4 = 520. Both coordinates must lie between 0 and 63.
        const uint8_t* p = &pixels[(size_t(y) * kSize + x) * 4];
        return {p[0], p[1], p[2]};
    }
    static void ExpectNear(const std::array<int, 3>& actual, const std::array<int, 3>& expected, const char* what)
    {
        // The tolerance of 3 steps out of 255 absorbs rounding, for example 0.3 * 255 = 76.5
        // checked against 77, and the rounding that adds up when a picture passes through several
        // 8-bit targets.
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(actual[k], expected[k], 3) << what << " channel " << k;
    }

    Shader* colourShader = nullptr;
    // Owns the builders behind the textured shaders. As a fixture member it is destroyed after
    // TearDown, by which time the published shaders have been forgotten.
    std::vector<std::unique_ptr<ShaderAssetBuilder>> programs;
};

TEST_F(CameraEffectsGLESTest, ThreeFiltersInAChainGiveInvertedRotatedHalvedColours)
{
    // A blit must write each pixel it covers, so depth neither rejects nor records it, and culling
    // is off so the winding of its quad does not matter.
    const char* const blitState = "  Cull Off\n  ZTest Always\n  ZWrite Off\n";
    g_FilterMaterials[0] = TexturedMaterial("Test/Invert", "fragColor = vec4(1.0 - c.rgb, 1.0);", false, blitState);
    g_FilterMaterials[1] = TexturedMaterial("Test/Rotate", "fragColor = vec4(c.gbr, 1.0);", false, blitState);
    g_FilterMaterials[2] = TexturedMaterial("Test/Halve", "fragColor = vec4(c.rgb * 0.5, 1.0);", false, blitState);

    RenderTexture* target = MakeTarget();
    Camera* camera = MakeTextureCamera(*target, Vector3f(0, 0, -5));
    camera->SetOrthographic(true);
    // The view reaches one unit from the centre each way, so the 64 pixels span -1 to 1. Pixel 2
    // then lies near -0.92, out in the background, and pixel 32 lies near 0, on the quad.
    camera->SetOrthographicSize(1.0f);
    camera->SetBackgroundColor(ColorRGBAf(0.2f, 0.4f, 0.8f, 1));
    MeshRenderer* quad = MakeMeshRenderer(*MakeQuad(), *ColourMaterial(ColorRGBAf(1, 0, 0, 1)), Vector3f(0, 0, 0));
    ASSERT_NE(quad, nullptr);
    // The place of the halving shows in the result. Halving the background before inverting it
    // would give (0.9, 0.8, 0.6), and rotated (0.8, 0.6, 0.9), far from the expected (0.3, 0.1,
    // 0.4).
    const ImageFilterFunction functions[3] = {&InvertFilter, &RotateChannelsFilter, &HalveFilter};
    Kovex::GameObject& gameObject = camera->GetGameObject();
    for (int i = 0; i < 3; ++i)
    {
        // On the Transform, the Camera and the GUILayer: component order
        // is chain order.
        ImageFilter filter;
        // The filters ignore the component they are given; it only sets their place in the chain.
        // Index 2 exists because MakeTextureCamera adds the GUILayer.
        filter.component = &gameObject.GetComponentAtIndex(i);
        filter.function = functions[i];
        CameraAddImageFilter(*camera, filter);
    }
    Render(*camera);

    const std::vector<uint8_t> pixels = Read(*target);
    WritePNG(pixels, "image-filter-chain.png");
    // Background (0.2, 0.4, 0.8): inverted (0.8, 0.6, 0.2), rotated
    // (0.6, 0.2, 0.8), halved (0.3, 0.1, 0.4).
    ExpectNear(Pixel(pixels, 2, 2), {77, 26, 102}, "background");
    // The red quad: (0, 1, 1), (1, 1, 0), (0.5, 0.5, 0).
    ExpectNear(Pixel(pixels, kSize / 2, kSize / 2), {128, 128, 0}, "quad");
    // The slots are globals and outlive the fixture, so they are emptied before its teardown gets
    // to the materials.
    for (Kovex::Material*& material : g_FilterMaterials)
        material = nullptr;
}

class ScriptImageFilterGLESTest : public CameraEffectsGLESTest
{
protected:
    // Starts the scripts once, before the first test of the suite. The test calls the same
    // function again to get the imageFilter class.
    static void SetUpTestSuite() { StartRenderTestScripts(); }
    void TearDown() override
    {
        // The body reaches the material through slot 0, so both are cleared before the base
        // teardown runs.
        SetRenderImageBody(nullptr);
        g_FilterMaterials[0] = nullptr;
        CameraEffectsGLESTest::TearDown();
    }
};

TEST_F(ScriptImageFilterGLESTest, AnOnRenderImageScriptOnTheCameraFiltersItsPictureWhileEnabled)
{
    g_FilterMaterials[0] = TexturedMaterial("Test/Invert", "fragColor = vec4(1.0 - c.rgb, 1.0);", false,
                                            "  Cull Off\n  ZTest Always\n  ZWrite Off\n");
    // The lambda captures nothing and finds its material through BlitFilter, as the native filters
    // do.
    SetRenderImageBody([](RenderTexture* source, RenderTexture* destination) { BlitFilter(0, source, destination); });
    RenderTexture* target = MakeTarget();
    Camera* camera = MakeTextureCamera(*target, Vector3f(0, 0, -5));
    camera->SetBackgroundColor(ColorRGBAf(0.2f, 0.4f, 0.8f, 1));
    MonoBehaviour* filter = AddScriptComponent(camera->GetGameObject(), StartRenderTestScripts().imageFilter);
    ASSERT_NE(filter, nullptr);

    Render(*camera);
    // The background (0.2, 0.4, 0.8) inverted.
    ExpectNear(Pixel(Read(*target), 2, 2), {204, 153, 51}, "filtered");
    // Without the filter the plain background must come through: 0.2, 0.4 and 0.8 times 255 are
    // 51, 102 and 204. The third render then shows that enabling the script brings the filter
    // back.
    filter->SetEnabled(false);
    Render(*camera);
    ExpectNear(Pixel(Read(*target), 2, 2), {51, 102, 204}, "after the filter is disabled");
    filter->SetEnabled(true);
    Render(*camera);
    ExpectNear(Pixel(Read(*target), 2, 2), {204, 153, 51}, "enabled again");
}

TEST_F(CameraEffectsGLESTest, ACubemapRenderFillsEachFaceWithTheWallAlongItsAxis)
{
    const std::array<int, 3> colours[6] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},
                                           {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};
    // The order matches the face index: +X, -X, +Y, -Y, +Z, -Z. The six colours all differ, so two
    // swapped faces would fail the comparison.
    const Vector3f axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    Mesh* quad = MakeQuad();
    for (int face = 0; face < 6; ++face)
    {
        const ColorRGBAf colour(colours[face][0] / 255.0f, colours[face][1] / 255.0f, colours[face][2] / 255.0f, 1);
        MeshRenderer* wall = MakeMeshRenderer(*quad, *ColourMaterial(colour), axes[face] * 2.0f);
        Transform* transform = dynamic_cast<Transform*>(wall->GetGameObject().GetTransform());
        // Turn the quad (in the xy plane) to face the centre; big enough to
        // fill a 90 degree view.
        const Vector3f a = axes[face];
        // Quaternions are given as x, y, z, w, and 0.7071 is the sine and cosine of 45 degrees,
        // which makes a turn of 90 degrees: about y for the X walls, about x for the Y walls. The
        // Z walls already lie in the right plane. Which side faces the centre is irrelevant, since
        // the colour shader does not cull.
        Quaternionf rotation(0, 0, 0, 1);
        if (a.x != 0)
            rotation = Quaternionf(0, 0.70710678f, 0, 0.70710678f);
        else if (a.y != 0)
            rotation = Quaternionf(0.70710678f, 0, 0, 0.70710678f);
        transform->SetRotation(rotation);
        // At a distance of 2 a 90 degree view is 4 units across, so a scaled wall has to be at
        // least that wide to fill its face.
        transform->SetLocalScale(Vector3f(6, 6, 6));
    }
    Camera* camera = Get<Camera>(MakeGameObject({"Camera"}));
    camera->SetClearFlags(kClearSolidColor);
    // Has to stay below the wall distance of 2, or the walls would be clipped away.
    camera->SetNear(0.1f);
    Cubemap* cubemap =
        dynamic_cast<Cubemap*>(Object::Produce(Cubemap::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
    made.insert(made.begin(), cubemap);
    ASSERT_TRUE(cubemap->InitTexture(16, 16, kTexFormatARGB32, 0));
    cubemap->SetIsReadable(true);

    // The mask has one bit per face: 63 is binary 111111, which asks for all six.
    ASSERT_TRUE(CameraRenderToCubemap(*camera, cubemap, 63));
    for (int face = 0; face < 6; ++face)
    {
        const ColorRGBAf c = cubemap->GetPixelBilinear(face, 0.5f, 0.5f);
        // Adding 0.5 before the cast rounds to the nearest value: 0.999 * 255 = 254.7 becomes 255
        // instead of 254.
        const std::array<int, 3> read{int(c.r * 255 + 0.5f), int(c.g * 255 + 0.5f), int(c.b * 255 + 0.5f)};
        // The temporary string lives until the end of the full expression, so the pointer stays
        // valid during the call.
        ExpectNear(read, colours[face], ("face " + std::to_string(face)).c_str());
    }
    // The camera is back as it was.
    EXPECT_EQ(camera->GetFov(), 60.0f);
    EXPECT_EQ(camera->GetTargetTexture(), nullptr);
}

// A GUI element that draws a nine-slice texture into a pixel rectangle of
// the camera.
class NineSliceElement : public Kovex::Component, public GUIElement
{
public:
    explicit NineSliceElement(MemLabel label) : Kovex::Component(label) {}
    void RenderGUIElement(const Rectf& cameraRect) override
    {
        // Must come before the draw, so that the rectangle below is taken in pixels of the
        // camera's rectangle.
        SetupPixelMatrix(cameraRect, GetGfxDevice(), true, false);
        // The four borders of 2 match the red frame of the test texture, and the white colour
        // leaves the texels unchanged where the shader multiplies by tint.
        DrawGUITextureWithBorders(rect, texture, 2, 2, 2, 2, ColorRGBA32(255, 255, 255, 255), nullptr);
    }
    Rectf GetGUIElementScreenRect(const Rectf&) override { return rect; }
    uint32_t GetGUIElementLayer() const override { return 0; }
    float GetGUIElementDepth() const override { return 0; }
    Rectf rect;
    // Not owned by the element. It must be set before the first render, which hands it straight to
    // the draw call.
    Texture2D* texture = nullptr;
};

TEST_F(CameraEffectsGLESTest, TheGUILayerDrawsANineSliceWhoseBordersKeepTheirPixelSize)
{
    SetGUITextureMaterial(TexturedMaterial("Test/GUITexture", "fragColor = c * tint;", true,
                                           "  Cull Off\n  ZTest Always\n  ZWrite Off\n"));
    // 8 x 8 texels: a red border two texels wide around green.
    Texture2D* texture =
        dynamic_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
    made.insert(made.begin(), texture);
    ASSERT_TRUE(texture->InitTexture(8, 8, kTexFormatRGBA32, 0));
    std::vector<ColorRGBAf> texels(64);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            texels[size_t(y) * 8 + x] =
                (x < 2 || x > 5 || y < 2 || y > 5) ? ColorRGBAf(1, 0, 0, 1) : ColorRGBAf(0, 1, 0, 1);
    // Fills the texture's pixels from the array; Apply has to follow before anything draws with
    // it.
    texture->SetPixels(0, 0, 8, 8, 64, texels.data(), 0, 0);
    texture->SetFilterMode(0);
    texture->Apply(false, false);

    RenderTexture* target = MakeTarget();
    Camera* camera = MakeTextureCamera(*target, Vector3f(0, 0, -5));
    camera->SetBackgroundColor(ColorRGBAf(0.1f, 0.1f, 0.1f, 1));
    // Created directly instead of through Object::Produce, so the instance ID is assigned by hand.
    // That has to happen before QueueAdd, which identifies the element by this ID.
    NineSliceElement* element = KOVEX_NEW(NineSliceElement, MemLabel::BaseObject)(MemLabel::BaseObject);
    Object::AssignRuntimeInstanceID(element);
    // Left 8, bottom 16, 48 wide and 32 high: columns 8 to 55 and rows 16 to 47. The frame should
    // therefore fill columns 8, 9, 54 and 55 and rows 16, 17, 46 and 47.
    element->rect = Rectf(8, 16, 48, 32);
    element->texture = texture;
    GetGUIElementRegistry()->QueueAdd(element->GetInstanceID());
    Render(*camera);

    const std::vector<uint8_t> pixels = Read(*target);
    WritePNG(pixels, "gui-layer.png");
    // The removal is only queued, so ApplyPending has to run before the element is destroyed;
    // otherwise the registry would still list an object that is gone.
    GetGUIElementRegistry()->QueueRemove(element->GetInstanceID());
    GetGUIElementRegistry()->ApplyPending();
    DestroySingleObject(element);

    ExpectNear(Pixel(pixels, 2, 2), {26, 26, 26}, "outside");
    // Two pixels of border on every side of the 48 x 32 rectangle.
    ExpectNear(Pixel(pixels, 8, 30), {255, 0, 0}, "left border");
    ExpectNear(Pixel(pixels, 9, 30), {255, 0, 0}, "left border inner pixel");
    // Tells a nine-slice from plain stretching. Stretched over 48 pixels, the 2 of 8 border texels
    // would be 12 pixels wide and this pixel would still be red.
    ExpectNear(Pixel(pixels, 10, 30), {0, 255, 0}, "middle after the left border");
    ExpectNear(Pixel(pixels, 55, 30), {255, 0, 0}, "right border");
    ExpectNear(Pixel(pixels, 53, 30), {0, 255, 0}, "middle before the right border");
    ExpectNear(Pixel(pixels, 30, 16), {255, 0, 0}, "bottom border");
    ExpectNear(Pixel(pixels, 30, 18), {0, 255, 0}, "middle above the bottom border");
    ExpectNear(Pixel(pixels, 30, 47), {255, 0, 0}, "top border");
    ExpectNear(Pixel(pixels, 30, 45), {0, 255, 0}, "middle below the top border");
}
TEST_F(CameraEffectsGLESTest, ABlitWithAMaterialCoversTheWholeTarget)
{
    // The added 0.25 makes the result differ from both a plain copy and an untouched target: red 1
    // becomes 0.75, or 191, and the channels at 0 become 0.25, or 64.
    Kovex::Material* material = TexturedMaterial("Test/HalveAndLift", "fragColor = vec4(c.rgb * 0.5 + 0.25, 1.0);",
                                                 false, "  Cull Off\n  ZTest Always\n  ZWrite Off\n");
    Texture2D* texture =
        dynamic_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
    made.insert(made.begin(), texture);
    ASSERT_TRUE(texture->InitTexture(8, 8, kTexFormatRGBA32, 0));
    std::vector<ColorRGBAf> texels(64, ColorRGBAf(1, 0, 0, 1));
    texture->SetPixels(0, 0, 8, 8, 64, texels.data(), 0, 0);
    texture->Apply(false, false);
    RenderTexture* target = MakeTarget();
    // No camera renders in this test, so it opens and closes the frame itself, with the blit and
    // the readback in between.
    GetGfxDevice().BeginFrame();
    BlitWithMaterial(texture, target, material, -1, true, -1, Vector2f(1, 1), Vector2f(0, 0));
    const std::vector<uint8_t> pixels = Read(*target);
    // Two opposite corners and the centre: a quad that was too small or shifted would miss at
    // least one of the corners.
    for (const std::array<int, 2> at : {std::array<int, 2>{0, 0}, {kSize / 2, kSize / 2}, {kSize - 1, kSize - 1}})
        ExpectNear(Pixel(pixels, at[0], at[1]), {191, 64, 64}, "blit");
    GetGfxDevice().EndFrame();
}
} // namespace
