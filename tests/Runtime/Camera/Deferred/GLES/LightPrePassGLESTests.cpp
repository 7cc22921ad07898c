// A lit cube and a tilted plane drawn by the camera's rendering sequence
// through the OpenGL ES device on llvmpipe, once forward and once with the
// light pre-pass: the two pictures agree, and the depth and depth-normals
// textures the pre-pass leaves read back with the scene's depths and
// normals. The pre-pass picture is written as
// build/screens/light-prepass-scene.png (or into VELORA_SCREENS_DIR).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Camera/Deferred/DeferredDepthTextures.h"
#include "Runtime/Camera/Deferred/DeferredLights.h"
#include "Runtime/Camera/Deferred/DeferredPathRegistration.h"
#include "Runtime/Camera/Deferred/LightPrePass.h"
#include "Runtime/Camera/RenderLoops/CameraRendering.h"
#include "Runtime/Camera/RenderLoops/DeferredPathHooks.h"
#include "Runtime/Camera/RenderLoops/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderingCommandBuffer.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Shaders/Runtime/ScriptMapper.h"
#include "Runtime/Textures/RenderTexture.h"
#include "tests/Runtime/Camera/RenderLoops/RenderLoopGLESTest.h"
#include "tests/support/GfxDevice/GLESTestPrograms.h"
#include "tests/support/GfxDevice/GLESTestTargets.h"

// A named namespace: the test files share unity translation units.
namespace light_prepass_gles_tests
{
// Draws one small scene through a real OpenGL ES device and checks pixels read back from it. SetUp
// opens the device, registers the deferred paths and installs the two managers the renderer looks
// up globally; MakeScene then fills them with shaders and builds the objects, light and camera.
// Each test picks a rendering path, renders and compares bytes, either between two pictures or
// against values worked out from the scene's geometry. Textures that live inside the rendering
// sequence are reached through command buffers hung on the camera, so these have to be added after
// MakeScene and before the render.
constexpr int kSize = 96;
// The planes are also spelled out as the `_Planes` defaults "(1, 10, 0, 0)" in the combine and
// depth-reading shaders, and nothing here sets that property from code. Changing either constant
// means changing both strings too.
constexpr float kNear = 1.0f;
constexpr float kFar = 10.0f;
// Not of unit length (about 0.986); MakeScene normalises it before turning the light.
const Vector3f kTowardsLight(-0.4f, 0.5f, -0.75f);
const Vector3f kAlbedo(0.9f, 0.45f, 0.2f);

// Forward: albedo x (ambient + light x n.l). Pre-pass: the normals, then
// each light multiplies exp2(-light) into the buffer (cleared to white), and
// the final pass takes the light back out of it.
const char* const kNormalsProgram =
    KOVEX_TEST_NORMAL_VERTEX_STAGE_ES3 "#ifdef FRAGMENT\n"
                                       "in highp vec3 normal;\n"
                                       "out mediump vec4 fragColor;\n"
                                       "void main() { fragColor = vec4(normalize(normal) * 0.5 + 0.5, 0.0); }\n"
                                       "#endif\n";

// Light passes multiply, so their amounts add up in the exponent: lights of 0.5 and 0.25 leave
// 2^-0.75, and -log2 gives 0.75 back. An untouched white texel gives 0, so only the 0.25 ambient
// term remains. The floor of 1/1024 keeps log2 away from zero and caps the recovered light at 10.
const char* const kFinalProgram = KOVEX_TEST_VERTEX_STAGE_ES3
    "#ifdef FRAGMENT\n"
    "uniform mediump vec4 _Color;\n"
    "uniform highp sampler2D _LightBuffer;\n"
    "out mediump vec4 fragColor;\n"
    "void main() {\n"
    "  highp vec3 encoded = texture(_LightBuffer, gl_FragCoord.xy / vec2(textureSize(_LightBuffer, 0))).rgb;\n"
    "  highp vec3 light = -log2(max(encoded, vec3(1.0 / 1024.0)));\n"
    "  fragColor = vec4(_Color.rgb * (0.25 + light), 1.0);\n"
    "}\n"
    "#endif\n";

// The legacy lighting shader's pass: a directional light over the view quad.
const char* const kLightProgram =
    KOVEX_TEST_VERTEX_STAGE_ES3 "#ifdef FRAGMENT\n"
                                "uniform highp vec4 _LightDir;\n"
                                "uniform mediump vec4 _LightColor;\n"
                                "uniform highp sampler2D _CameraNormalsTexture;\n"
                                "out mediump vec4 fragColor;\n"
                                "void main() {\n"
                                "  highp vec2 uv = gl_FragCoord.xy / vec2(textureSize(_CameraNormalsTexture, 0));\n"
                                "  highp vec3 n = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);\n"
                                "  highp vec3 light = _LightColor.rgb * max(0.0, dot(n, -_LightDir.xyz));\n"
                                "  fragColor = vec4(exp2(-light), 1.0);\n"
                                "}\n"
                                "#endif\n";

// The view-space depth of the depth texture, 0 at the near and 1 at the far plane.
const char* const kDepthReadProgram =
    KOVEX_TEST_UV_VERTEX_STAGE_ES3 "#ifdef FRAGMENT\n"
                                   "uniform highp sampler2D _MainTex;\n"
                                   "uniform highp vec4 _Planes;\n"
                                   "in highp vec2 uv;\n"
                                   "out mediump vec4 fragColor;\n"
                                   "void main() {\n"
                                   "  highp float z = texture(_MainTex, uv).r * 2.0 - 1.0;\n"
                                   "  highp float n = _Planes.x, f = _Planes.y;\n"
                                   "  highp float view = 2.0 * n * f / (f + n - z * (f - n));\n"
                                   "  fragColor = vec4((view - n) / (f - n), 0.0, 0.0, 1.0);\n"
                                   "}\n"
                                   "#endif\n";

// The combine: the world normal's x and y, and the linear depth; the sky is
// left as the clear put it.
const char* const kCombineProgram = KOVEX_TEST_VERTEX_STAGE_ES3
    "#ifdef FRAGMENT\n"
    "uniform highp sampler2D _CameraNormalsTexture;\n"
    "uniform highp sampler2D _CameraDepthTexture;\n"
    "uniform highp vec4 _Planes;\n"
    "out mediump vec4 fragColor;\n"
    "void main() {\n"
    "  highp vec2 uv = gl_FragCoord.xy / vec2(textureSize(_CameraNormalsTexture, 0));\n"
    "  highp float d = texture(_CameraDepthTexture, uv).r;\n"
    "  if (d >= 1.0) discard;\n"
    "  highp float z = d * 2.0 - 1.0;\n"
    "  highp float n = _Planes.x, f = _Planes.y;\n"
    "  highp float view = 2.0 * n * f / (f + n - z * (f - n));\n"
    "  fragColor = vec4(texture(_CameraNormalsTexture, uv).xy, (view - n) / (f - n), 1.0);\n"
    "}\n"
    "#endif\n";

// Passes all four channels through unchanged, so the alpha of the depth-normals texture can be
// checked as well.
const char* const kCopyProgram = KOVEX_TEST_UV_VERTEX_STAGE_ES3 "#ifdef FRAGMENT\n"
                                                                "uniform highp sampler2D _MainTex;\n"
                                                                "in highp vec2 uv;\n"
                                                                "out mediump vec4 fragColor;\n"
                                                                "void main() { fragColor = texture(_MainTex, uv); }\n"
                                                                "#endif\n";

// `program` is an index into the list given to BuildTestPrograms for the same shader, so
// reordering that list means renumbering the passes. `lightMode` is null for passes that carry no
// light mode.
std::string Pass(int program, const char* lightMode, const char* state)
{
    return TestPassText(program, lightMode, state);
}

// `passes` is plain concatenated text, so the order in which the Pass strings are added is the
// order of the passes in the shader.
std::string ShaderText(const char* name, const char* properties, const std::string& passes)
{
    return TestShaderText(name, nullptr, properties, passes);
}

class LightPrePassGLESTest : public RenderLoopGLESTest
{
protected:
    void SetUp() override
    {
        // A fatal failure here leaves SetUp at once and skips the test body, but TearDown still
        // runs. The pointers below are then still null, which is why they start out null and why
        // TearDown tests `camera` first.
        ASSERT_TRUE(OpenScene({.targetSize = kSize, .suiteDevice = true}));
        GetGraphicsCaps().supportsLightPrePass = true;
        RegisterDeferredPaths();
        settings = new GraphicsSettings(MemLabel::BaseObject);
        // The global slot only refers to the object; the fixture keeps ownership and deletes it in
        // TearDown. The same goes for the mapper.
        SetGlobalManager(kGraphicsSettings, settings);
        mapper = new ScriptMapper(MemLabel::BaseObject);
        SetGlobalManager(kScriptMapper, mapper);
    }
    void TearDown() override
    {
        // ReadTexture leaves its texture active, so it is unbound before the read-back textures
        // are handed over for destruction.
        RenderTexture::SetActive(nullptr, 0, -1, 0);
        // The camera exists only once MakeScene has run. Its buffers are removed while it is still
        // alive, since the lists are reached through it.
        if (camera != nullptr)
            RemoveAllCommandBuffers(GetCameraCommandBuffers(*camera), kCameraEventCount);
        // Fetched before the cleanup call below, while it can still be looked up, and put at the
        // front of `made`, ahead of what the scene added.
        if (Kovex::Material* legacy = GetLegacyDeferredMaterial())
            made.insert(made.begin(), legacy);
        CleanupLegacyDeferredMaterial();
        CleanupDepthNormalsCombineMaterial();
        // Each global slot is emptied before its object is deleted, so no lookup can find a
        // dangling manager.
        SetGlobalManager(kScriptMapper, nullptr);
        delete mapper;
        SetGlobalManager(kGraphicsSettings, nullptr);
        delete settings;
        // Default-constructed hooks replace the ones RegisterDeferredPaths installed, so later
        // tests in the same process do not inherit them.
        SetDeferredPathHooks(DeferredPathHooks());
        for (RenderTexture* texture : readTargets)
            made.insert(made.begin(), texture);
        // Objects are torn down before the scene closes, while the device their graphics resources
        // belong to is still there.
        RenderLoopTest::TearDown();
        scene.Close();
    }
    // Counterpart of `suiteDevice = true` in SetUp: the device is shared by the suite's tests and
    // closed once, after the last of them.
    static void TearDownTestSuite() { GLESScene::CloseSuiteDevice(); }

    // The scene: a lit cube and a plane tilted towards the light, seen by a
    // perspective camera; a white directional light.
    void MakeScene()
    {
        // Each entry lists a program, its uniforms and then its textures. The positions 0, 1 and 2
        // are the numbers the three passes below refer to.
        const ShaderAssetBuilder objectPrograms =
            BuildTestPrograms({{kLitDirectionalProgramES3, {"_Color", "_WorldSpaceLightPos0", "_LightColor0"}, {}},
                               {kNormalsProgram, {}, {}},
                               {kFinalProgram, {"_Color"}, {"_LightBuffer"}}});
        Shader* objectShader = MakeShader(
            ShaderText("Test/PrePassLit", "_Color (\"Colour\", Color) = (1, 1, 1, 1)\n",
                       Pass(0, "ForwardBase", "") + Pass(1, "PrePassBase", "") + Pass(2, "PrePassFinal", "")),
            &objectPrograms);
        // Cube and plane share this one material, so the pictures differ by shape and lighting
        // only, not by colour.
        Kovex::Material* material = MakeMaterial(*objectShader);
        material->SetColor(FastPropertyName(FastPropertyName::GetID("_Color")),
                           ColorRGBAf(kAlbedo.x, kAlbedo.y, kAlbedo.z, 1));

        const ShaderAssetBuilder lightPrograms =
            BuildTestPrograms({{kLightProgram, {"_LightDir", "_LightColor"}, {"_CameraNormalsTexture"}}});
        // `Blend DstColor Zero` stores source times destination, which makes each light multiply
        // into the buffer: over white, a light of 0.5 leaves about 0.71. Any other blend would
        // break the -log2 decoding in the final pass.
        const std::string lightPass = Pass(0, nullptr, "  ZWrite Off\n  Blend DstColor Zero\n");
        settings->m_LegacyDeferred.m_Shader =
            PPtr<Shader>(MakeShader(ShaderText("Test/LegacyLighting", "", lightPass + lightPass), &lightPrograms));

        const ShaderAssetBuilder combinePrograms =
            BuildTestPrograms({{kCombineProgram, {"_Planes"}, {"_CameraNormalsTexture", "_CameraDepthTexture"}}});
        Shader* combine = MakeShader(ShaderText("Hidden/Internal-CombineDepthNormals",
                                                "_Planes (\"Planes\", Vector) = (1, 10, 0, 0)\n",
                                                Pass(0, nullptr, "  ZTest Always\n  ZWrite Off\n  Cull Off\n")),
                                     &combinePrograms);
        // The mapper entry carries the same name as the shader text; keep the two strings equal.
        mapper->GetShaders().Add(combine, "Hidden/Internal-CombineDepthNormals");

        Mesh* cube = MakeCube();
        Mesh* quad = MakeQuad();
        MeshRenderer* cubeRenderer = MakeMeshRenderer(*cube, *material, Vector3f(-0.7f, 0.35f, 1.0f));
        Transform* cubeTransform = dynamic_cast<Transform*>(cubeRenderer->GetGameObject().GetTransform());
        cubeTransform->SetRotation(AxisAngle(Vector3f(1, 0, 0), 25.0f) * AxisAngle(Vector3f(0, 1, 0), 35.0f));
        cubeTransform->SetLocalScale(Vector3f(1.3f, 1.3f, 1.3f));
        // The quad's normal turned from +z towards the camera and tilted up.
        MeshRenderer* planeRenderer = MakeMeshRenderer(*quad, *material, kPlaneCentre);
        Transform* planeTransform = dynamic_cast<Transform*>(planeRenderer->GetGameObject().GetTransform());
        // The right-hand rotation acts first: the half turn takes the quad's normal from +z to -z,
        // then 30 degrees about x lifts it to (0, 0.5, -0.866). Swapping the factors would tilt it
        // down instead, and the expected normal in the read-back test would no longer hold.
        planeTransform->SetRotation(AxisAngle(Vector3f(1, 0, 0), 30.0f) * AxisAngle(Vector3f(0, 1, 0), 180.0f));
        planeTransform->SetLocalScale(Vector3f(1.8f, 1.8f, 1));

        const Vector3f towards = kTowardsLight * (1.0f / std::sqrt(Dot(kTowardsLight, kTowardsLight)));
        // The light shines along its own z axis, so it is turned to the direction opposite to
        // `towards`.
        MakeDirectionalLight(RotationFromZ(-towards));

        // At z = -4 and unrotated, the camera sees a point at view distance z + 4; the read-back
        // test relies on this.
        camera = MakeCamera(Vector3f(0, 0, -4), colour, depth);
        camera->SetFov(50.0f);
        camera->SetNear(kNear);
        camera->SetFar(kFar);
        camera->SetBackgroundColor(ColorRGBAf(0.1f, 0.1f, 0.2f, 1));
    }

    // The chosen path stays set on the camera afterwards. The pixels are read straight after the
    // render, before another one can overwrite the targets.
    std::vector<uint8_t> RenderWithPath(int path)
    {
        camera->SetRenderingPath(path);
        GetRenderManager().RenderCameras(0);
        return scene.ReadTargets();
    }

    // A colour render texture a command buffer at the camera's end blits a
    // built-in texture of the loop into, through a material.
    RenderTexture* AddReadBack(int builtinType, Kovex::Material& material)
    {
        RenderTexture* target = dynamic_cast<RenderTexture*>(
            Object::Produce(RenderTexture::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
        // Recorded before anything can fail, so TearDown finds the texture even if Create does not
        // succeed.
        readTargets.push_back(target);
        target->SetWidth(kSize);
        target->SetHeight(kSize);
        target->SetColorFormat(0);
        target->SetDepthFormat(0);
        EXPECT_TRUE(target->Create());
        RenderingCommandBuffer* buffer = KOVEX_NEW(RenderingCommandBuffer, MemLabel::Renderer)("read back");
        CommandBufferWriter write(*buffer);
        RenderTargetRef source;
        source.builtinType = builtinType;
        RenderTargetRef destination;
        destination.textureInstanceID = target->GetInstanceID();
        write.Blit(source, destination, material.GetInstanceID(), 0);
        // The buffer stays attached for every later render of this camera, until TearDown removes
        // it.
        GetCameraCommandBuffers(*camera)[kCameraEventCameraEnd].push_back(buffer);
        return target;
    }

    // Leaves `texture` active; TearDown resets that. Call it after the render whose blit fills the
    // texture.
    std::vector<uint8_t> ReadTexture(RenderTexture& texture)
    {
        RenderTexture::SetActive(&texture, 0, -1, 0);
        return ReadColourTargetGLES(*gles, kSize);
    }

    std::string WritePicture(const std::vector<uint8_t>& pixels, const char* name)
    {
        return WriteScreenPNG(pixels, kSize, kSize, name);
    }

    // Where a world point lands, in pixels with the bottom row first.
    void PixelOf(const Vector3f& p, int& x, int& y) const
    {
        // Column-major storage: elements 12, 13 and 15 are the translation terms of x, y and w.
        // Clip z is not needed for a pixel position, so its row is skipped.
        const Matrix4x4f& m = camera->GetWorldToClipMatrix();
        const float* d = m.m_Data;
        const float cx = d[0] * p.x + d[4] * p.y + d[8] * p.z + d[12];
        const float cy = d[1] * p.x + d[5] * p.y + d[9] * p.z + d[13];
        const float cw = d[3] * p.x + d[7] * p.y + d[11] * p.z + d[15];
        // Maps -1..1 to 0..96 and truncates: the plane's centre has x of about 0.286 and y of
        // about -0.214 after the division, which gives pixel (61, 37). Nothing is clamped, so the
        // point must lie in front of the camera and inside the view.
        x = int((cx / cw * 0.5f + 0.5f) * kSize);
        y = int((cy / cw * 0.5f + 0.5f) * kSize);
    }

    const Vector3f kPlaneCentre = Vector3f(0.8f, -0.6f, 2.0f);
    GraphicsSettings* settings = nullptr;
    ScriptMapper* mapper = nullptr;
    Camera* camera = nullptr;
    std::vector<RenderTexture*> readTargets;
};

// Global because the callback is a lambda without captures and has nowhere else to keep a count.
int g_PrePassEvents = 0;

TEST_F(LightPrePassGLESTest, TheSceneDrawnWithTheLightPrePassMatchesItsForwardPicture)
{
    MakeScene();
    // The lighting and final-pass events count the pre-pass renders.
    for (int event : {kCameraEventLightingEnd, kCameraEventFinalPassEnd})
    {
        RenderingCommandBuffer* buffer = KOVEX_NEW(RenderingCommandBuffer, MemLabel::Renderer)("count");
        CommandBufferWriter(*buffer).PluginCallback([](int) { ++g_PrePassEvents; }, 0);
        GetCameraCommandBuffers(*camera)[event].push_back(buffer);
    }
    // The counting buffers stay on the camera for both renders, so the forward render must leave 0
    // and the pre-pass render must then add one per event.
    g_PrePassEvents = 0;
    const std::vector<uint8_t> forward = RenderWithPath(kRenderPathForward);
    EXPECT_EQ(g_PrePassEvents, 0);
    const std::vector<uint8_t> prePass = RenderWithPath(kRenderPathLightPrePass);
    EXPECT_EQ(g_PrePassEvents, 2);
    const std::string picture = WritePicture(prePass, "light-prepass-scene.png");
    WritePicture(forward, "light-prepass-scene-forward.png");

    const int differing = CountDifferingPixels(prePass, forward, 6);
    int lit = 0;
    // The red limit of 60 leaves out the sky (26) and surfaces with ambient light only (0.9 x 0.25
    // x 255, about 57), so just pixels the light reaches are counted.
    for (size_t p = 0; p < size_t(kSize) * kSize; ++p)
        lit += forward[p * 4] > 60 ? 1 : 0;
    // Both objects cover a good part of the view, and the lighting agrees
    // everywhere but along edges.
    EXPECT_GT(lit, kSize * kSize / 10);
    // One percent of 9216 pixels allows 92 to differ.
    EXPECT_LE(differing, kSize * kSize / 100) << "see " << picture;
    // The sky keeps the background colour.
    EXPECT_EQ(prePass[0], 26);
    // The first pixel is a corner that neither object covers. The background's 0.1 becomes 25.5,
    // stored as 26, and 0.2 becomes 51.
    EXPECT_EQ(prePass[2], 51);
}

TEST_F(LightPrePassGLESTest, TheDepthAndDepthNormalsTexturesReadBackTheScene)
{
    MakeScene();
    camera->SetDepthTextureMode(3);
    const ShaderAssetBuilder depthPrograms = BuildTestPrograms({{kDepthReadProgram, {"_Planes"}, {"_MainTex"}}});
    Kovex::Material* depthReader = MakeMaterial(*MakeShader(
        ShaderText("Test/DepthRead",
                   "_MainTex (\"Depth\", 2D) = \"white\" {}\n_Planes (\"Planes\", Vector) = (1, 10, 0, 0)\n",
                   Pass(0, nullptr, "  ZTest Always\n  ZWrite Off\n  Cull Off\n")),
        &depthPrograms));
    const ShaderAssetBuilder copyPrograms = BuildTestPrograms({{kCopyProgram, {}, {"_MainTex"}}});
    Kovex::Material* copy =
        MakeMaterial(*MakeShader(ShaderText("Test/Copy", "_MainTex (\"Texture\", 2D) = \"white\" {}\n",
                                            Pass(0, nullptr, "  ZTest Always\n  ZWrite Off\n  Cull Off\n")),
                                 &copyPrograms));
    // Both blits run at the end of the same camera render, so one call to RenderWithPath fills
    // both textures.
    RenderTexture* depthRead = AddReadBack(kBuiltinSlotDeferredDepth, *depthReader);
    RenderTexture* normalsRead = AddReadBack(kBuiltinSlotDepthNormals, *copy);
    RenderWithPath(kRenderPathLightPrePass);
    const std::vector<uint8_t> depths = ReadTexture(*depthRead);
    const std::vector<uint8_t> normals = ReadTexture(*normalsRead);

    // The plane's centre: its view distance, its tilted normal.
    int x = 0, y = 0;
    PixelOf(kPlaneCentre, x, y);
    // Four bytes a pixel, rows from the bottom: pixel (61, 37) starts at (37 x 96 + 61) x 4 =
    // 14452.
    const size_t centre = (size_t(y) * kSize + x) * 4;
    const float distance = kPlaneCentre.z + 4.0f;
    // The distance is 6, so the expected value is (6 - 1) / 9, about 0.556 or 142 of 255. The
    // tolerance is two steps of an 8-bit channel.
    EXPECT_NEAR(depths[centre] / 255.0f, (distance - kNear) / (kFar - kNear), 2.0f / 255.0f);
    // The normal that the plane's rotation in MakeScene produces; a changed angle there has to be
    // changed here too.
    const Vector3f normal =
        Vector3f(0, std::sin(30.0f * 3.14159265f / 180.0f), -std::cos(30.0f * 3.14159265f / 180.0f));
    EXPECT_NEAR(normals[centre] / 255.0f, normal.x * 0.5f + 0.5f, 2.0f / 255.0f);
    // A y of 0.5 is stored as 0.75, about 191.
    EXPECT_NEAR(normals[centre + 1] / 255.0f, normal.y * 0.5f + 0.5f, 2.0f / 255.0f);
    // The combine writes linear depth in blue, so the same distance is expected here as in the
    // depth texture.
    EXPECT_NEAR(normals[centre + 2] / 255.0f, (distance - kNear) / (kFar - kNear), 2.0f / 255.0f);
    // The sky: the far plane in the depth texture, the clear value where the
    // combine leaves the depth-normals texture untouched.
    EXPECT_EQ(depths[0], 255);
    // The combine discards texels whose depth is 1, so these four bytes come from the clear alone.
    EXPECT_EQ(std::vector<int>(normals.begin(), normals.begin() + 4), (std::vector<int>{128, 128, 255, 255}));
}
} // namespace light_prepass_gles_tests
