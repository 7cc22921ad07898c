// The small scene of the forward loop (a lit cube, a textured plane and a
// see-through quad under one directional light) drawn with deferred
// shading through the OpenGL ES device on llvmpipe, and compared with the
// same scene drawn forward. The G-buffer holds albedo, normal and the
// emission, the light adds its part into the lighting buffer by
// multiplying exp2(-light), and the final pass turns that back with -log2.
// The picture is written as build/screens/deferred-scene.png (or into
// VELORA_SCREENS_DIR).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Camera/Deferred/DeferredLights.h"
#include "Runtime/Camera/Deferred/DeferredPathRegistration.h"
#include "Runtime/Camera/RenderLoops/CameraRendering.h"
#include "Runtime/Camera/RenderLoops/DeferredPathHooks.h"
#include "Runtime/Camera/RenderLoops/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/Texture2D.h"
#include "tests/Runtime/Camera/RenderLoops/RenderLoopGLESTest.h"
#include "tests/support/GfxDevice/GLESTestTargets.h"

namespace deferred_shading_gles_tests
{
// Edge of the square target in pixels. The limits at the end of the test are fractions of its
// area, 96 x 96 = 9216 pixels, so they scale with it.
constexpr int kSceneSize = 96;
// Points from the surfaces to the light and is not of unit length (about 0.986), so the test
// normalises it before building the light's rotation.
const Vector3f kTowardsLight(-0.4f, 0.5f, -0.75f);
const Vector3f kCubeAlbedo(0.9f, 0.45f, 0.2f);
// The alpha of 0.5 feeds the SrcAlpha blend: half glass colour, half of whatever was already drawn
// behind it.
const Vector4f kGlassColour(0.2f, 0.4f, 1.0f, 0.5f);

// GLSL wants #version ahead of everything else, so this goes in front of each program's code. The
// programs below use the two matrices without declaring them; declaring one again there would
// clash.
const char* const kVertexHeader = "#version 300 es\n"
                                  "uniform highp mat4 glstate_matrix_mvp;\n"
                                  "uniform highp mat4 _Object2World;\n";

// Forward: albedo x (ambient + light), as the forward scene test draws it.
const char* const kLitForward =
    "#ifdef VERTEX\n"
    "in highp vec4 in_POSITION0;\n in highp vec3 in_NORMAL0;\n out highp vec3 normal;\n"
    "void main() { gl_Position = glstate_matrix_mvp * in_POSITION0; normal = (_Object2World * vec4(in_NORMAL0, "
    "0.0)).xyz; }\n"
    "#endif\n#ifdef FRAGMENT\n"
    "uniform mediump vec4 _Color;\n uniform highp vec4 _WorldSpaceLightPos0;\n uniform mediump vec4 _LightColor0;\n"
    "in highp vec3 normal;\n out mediump vec4 fragColor;\n"
    "void main() {\n"
    "  highp float d = max(0.0, dot(normalize(normal), normalize(_WorldSpaceLightPos0.xyz)));\n"
    "  fragColor = vec4(_Color.rgb * (0.25 + _LightColor0.rgb * d), 1.0);\n}\n#endif\n";

// Deferred: albedo, nothing, the normal, and the ambient part encoded for
// the multiplying lighting buffer.
const char* const kLitGBuffer =
    "#ifdef VERTEX\n"
    "in highp vec4 in_POSITION0;\n in highp vec3 in_NORMAL0;\n out highp vec3 normal;\n"
    "void main() { gl_Position = glstate_matrix_mvp * in_POSITION0; normal = (_Object2World * vec4(in_NORMAL0, "
    "0.0)).xyz; }\n"
    "#endif\n#ifdef FRAGMENT\n"
    "uniform mediump vec4 _Color;\n in highp vec3 normal;\n"
    "layout(location = 0) out mediump vec4 albedo;\n layout(location = 1) out mediump vec4 specular;\n"
    "layout(location = 2) out mediump vec4 normals;\n layout(location = 3) out mediump vec4 emission;\n"
    "void main() {\n"
    "  albedo = vec4(_Color.rgb, 1.0); specular = vec4(0.0);\n"
    "  normals = vec4(normalize(normal) * 0.5 + 0.5, 1.0);\n"
    "  emission = vec4(exp2(-_Color.rgb * 0.25), 1.0);\n}\n#endif\n";

// Takes no light at all, so its G-buffer counterpart has to come out of the final pass as the bare
// texture colour.
const char* const kTexturedForward =
    "#ifdef VERTEX\n"
    "in highp vec4 in_POSITION0;\n in highp vec2 in_TEXCOORD0;\n out highp vec2 uv;\n"
    "void main() { gl_Position = glstate_matrix_mvp * in_POSITION0; uv = in_TEXCOORD0; }\n"
    "#endif\n#ifdef FRAGMENT\n"
    "uniform lowp sampler2D _MainTex;\n in highp vec2 uv;\n out mediump vec4 fragColor;\n"
    "void main() { fragColor = texture(_MainTex, uv); }\n#endif\n";

// Unlit: no albedo for the light to scale, the texture as emission.
const char* const kTexturedGBuffer =
    "#ifdef VERTEX\n"
    "in highp vec4 in_POSITION0;\n in highp vec2 in_TEXCOORD0;\n out highp vec2 uv;\n"
    "void main() { gl_Position = glstate_matrix_mvp * in_POSITION0; uv = in_TEXCOORD0; }\n"
    "#endif\n#ifdef FRAGMENT\n"
    "uniform lowp sampler2D _MainTex;\n in highp vec2 uv;\n"
    "layout(location = 0) out mediump vec4 albedo;\n layout(location = 1) out mediump vec4 specular;\n"
    "layout(location = 2) out mediump vec4 normals;\n layout(location = 3) out mediump vec4 emission;\n"
    "void main() {\n"
    "  albedo = vec4(0.0); specular = vec4(0.0); normals = vec4(0.5, 0.5, 1.0, 1.0);\n"
    "  emission = vec4(exp2(-texture(_MainTex, uv).rgb), 1.0);\n}\n#endif\n";

// Has no G-buffer counterpart: blending needs the finished colour behind it, which the G-buffer
// does not hold. In both pictures the forward loop draws it, in the deferred one after the final
// pass.
const char* const kGlassForward =
    "#ifdef VERTEX\n"
    "in highp vec4 in_POSITION0;\n void main() { gl_Position = glstate_matrix_mvp * in_POSITION0; }\n"
    "#endif\n#ifdef FRAGMENT\n"
    "uniform mediump vec4 _Color;\n out mediump vec4 fragColor;\n void main() { fragColor = _Color; }\n#endif\n";

// The deferred shading shader: pass 0 one light over the G-buffer, pass 1
// the lighting buffer back into colour.
const char* const kLightPass =
    "#ifdef VERTEX\n"
    "in highp vec4 in_POSITION0;\n void main() { gl_Position = glstate_matrix_mvp * in_POSITION0; }\n"
    "#endif\n#ifdef FRAGMENT\n"
    "uniform highp sampler2D _CameraGBufferTexture0;\n uniform highp sampler2D _CameraGBufferTexture2;\n"
    "uniform highp vec4 _LightDir;\n uniform mediump vec4 _LightColor;\n out mediump vec4 fragColor;\n"
    "void main() {\n"
    "  highp vec2 uv = gl_FragCoord.xy / vec2(textureSize(_CameraGBufferTexture0, 0));\n"
    "  highp vec3 albedo = texture(_CameraGBufferTexture0, uv).rgb;\n"
    "  highp vec3 n = normalize(texture(_CameraGBufferTexture2, uv).xyz * 2.0 - 1.0);\n"
    "  highp float d = max(0.0, dot(n, -normalize(_LightDir.xyz)));\n"
    "  fragColor = vec4(exp2(-albedo * _LightColor.rgb * d), 1.0);\n}\n#endif\n";

// Multiplied exponentials add up: the cube's red starts as exp2(-0.9 x 0.25) = exp2(-0.225), a
// light giving 0.3 multiplies in exp2(-0.3), and -log2 of the product returns 0.525, the sum the
// forward shader computes directly. The floor of 1/1024 keeps log2 away from zero and so caps a
// channel at 10.
const char* const kFinalPass =
    "#ifdef VERTEX\n"
    "in highp vec4 in_POSITION0;\n void main() { gl_Position = glstate_matrix_mvp * in_POSITION0; }\n"
    "#endif\n#ifdef FRAGMENT\n"
    "uniform highp sampler2D _LightBuffer;\n out mediump vec4 fragColor;\n"
    "void main() {\n"
    "  highp vec2 uv = gl_FragCoord.xy / vec2(textureSize(_LightBuffer, 0));\n"
    "  fragColor = vec4(-log2(max(texture(_LightBuffer, uv).rgb, vec3(1.0 / 1024.0))), 1.0);\n}\n#endif\n";

// Two records (vertex, fragment) per program, in order; each program's
// code after the common vertex header.
ShaderAssetBuilder Programs(std::vector<TestProgramSource> programs)
{
    // The list was taken by value, so the header goes into this copy and the caller's sources stay
    // as they were.
    for (TestProgramSource& program : programs)
        program.code = kVertexHeader + program.code;
    return BuildTestPrograms(programs);
}

// The program number is the position in the list given to Programs for the same shader, so the
// order there and the numbers here must agree. A null light mode is for the deferred shading
// shader, whose passes are told apart by position.
std::string PassText(const char* lightMode, int program, const char* state)
{
    return TestPassText(program, lightMode, state);
}

std::string ShaderText(const char* name, const char* queue, const char* properties, const std::string& passes)
{
    return TestShaderText(name, queue, properties, passes);
}

// Sets up the OpenGL ES scene with the deferred path registered and a graphics settings manager of
// its own. The shader of the path is left unset here; the test must assign it before it renders
// deferred.
class DeferredSceneGLESTest : public RenderLoopGLESTest
{
protected:
    void SetUp() override
    {
        // A failed assertion leaves SetUp at once and skips the test body, but TearDown still
        // runs, so it has to cope with settings being null.
        ASSERT_TRUE(OpenScene({.targetSize = kSceneSize}));
        GetGraphicsCaps().supportsDeferredShading = true;
        RegisterDeferredPaths();
        settings = dynamic_cast<GraphicsSettings*>(
            Object::Produce(GraphicsSettings::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
        ASSERT_NE(settings, nullptr);
        // Neither the forward shaders nor the light pass has a reflection term, so the comparison
        // is about direct light, ambient and emission only.
        settings->m_DeferredReflections.m_Mode = 0;
        SetGlobalManager(kGraphicsSettings, settings);
    }
    void TearDown() override
    {
        // The objects of the test go first, while the settings and the device they were drawn with
        // still exist.
        RenderLoopTest::TearDown();
        // Empty hooks take the deferred path out again; left in place, they would carry over into
        // later tests in the same process.
        SetDeferredPathHooks(DeferredPathHooks());
        // Unregistered before it is destroyed, so no lookup of the manager can return a deleted
        // object.
        SetGlobalManager(kGraphicsSettings, nullptr);
        if (settings != nullptr)
            DestroyObjectImmediateChecked(settings, true);
        scene.Close();
    }

    // Made in SetUp and destroyed in TearDown; the global manager slot only refers to it in
    // between.
    GraphicsSettings* settings = nullptr;
};

// One scene and one camera are drawn twice into the same target, and only the rendering path
// changes in between, so a difference in the pictures comes from the path.
TEST_F(DeferredSceneGLESTest, TheForwardSceneDrawnDeferredMatchesItsForwardPicture)
{
    // Program 0 is the forward one and program 1 the G-buffer one. The first list after each
    // source names its uniforms, the second its textures.
    const ShaderAssetBuilder lit = Programs(
        {{kLitForward, {"_Color", "_WorldSpaceLightPos0", "_LightColor0"}, {}}, {kLitGBuffer, {"_Color"}, {}}});
    const ShaderAssetBuilder textured =
        Programs({{kTexturedForward, {}, {"_MainTex"}}, {kTexturedGBuffer, {}, {"_MainTex"}}});
    const ShaderAssetBuilder glass = Programs({{kGlassForward, {"_Color"}, {}}});
    // The light program comes first and the final one second, matching the numbers in the passes
    // of the shader below.
    const ShaderAssetBuilder shading =
        Programs({{kLightPass, {"_LightDir", "_LightColor"}, {"_CameraGBufferTexture0", "_CameraGBufferTexture2"}},
                  {kFinalPass, {}, {"_LightBuffer"}}});
    // A single material serves both paths: each picks its pass by light mode, so the scene need
    // not be rebuilt between the two pictures.
    Kovex::Material* litMaterial =
        MakeMaterial(*MakeShader(ShaderText("Test/Lit", "Geometry", "_Color (\"Colour\", Color) = (1, 1, 1, 1)\n",
                                            PassText("ForwardBase", 0, "") + PassText("Deferred", 1, "")),
                                 &lit));
    Kovex::Material* planeMaterial = MakeMaterial(
        *MakeShader(ShaderText("Test/Textured", "Geometry", "_MainTex (\"Texture\", 2D) = \"white\" {}\n",
                               PassText("ForwardBase", 0, "  Cull Off\n") + PassText("Deferred", 1, "  Cull Off\n")),
                    &textured));
    Kovex::Material* glassMaterial = MakeMaterial(*MakeShader(
        ShaderText("Test/Glass", "Transparent", "_Color (\"Colour\", Color) = (1, 1, 1, 1)\n",
                   PassText("ForwardBase", 0, "  Blend SrcAlpha OneMinusSrcAlpha\n  ZWrite Off\n  Cull Off\n")),
        &glass));
    // The blend factors are properties because the path sets them per camera: multiplying in low
    // dynamic range, adding in high. The final pass compares only bit 128 of the stencil, which
    // the G-buffer pass sets for each object: 192 & 128 = 128 passes, while an untouched 0 fails,
    // so the background keeps its clear colour.
    Shader* deferredShader = MakeShader(
        ShaderText(
            "Test/DeferredShading", "Geometry",
            "_SrcBlend (\"\", Float) = 1\n_DstBlend (\"\", Float) = 0\n_StencilNonBackground (\"\", Float) = 128\n",
            PassText(nullptr, 0, "  ZWrite Off\n  Blend [_SrcBlend] [_DstBlend]\n") +
                PassText(nullptr, 1,
                         "  ZTest Always\n  ZWrite Off\n  Cull Off\n"
                         "  Stencil { Ref [_StencilNonBackground] ReadMask [_StencilNonBackground] Comp Equal }\n")),
        &shading);
    ASSERT_NE(deferredShader, nullptr);
    // The path reaches these passes by index, so a missing one is caught here and not as a
    // puzzling difference between pictures.
    ASSERT_EQ(deferredShader->GetRuntimeShader()->GetActiveSubShader().GetPassCount(), 2);
    // Has to precede the deferred render: without this shader the path draws nothing.
    settings->m_Deferred.m_Shader = PPtr<Shader>(deferredShader);

    const FastPropertyName colourName(FastPropertyName::GetID("_Color"));
    litMaterial->SetColor(colourName, ColorRGBAf(kCubeAlbedo.x, kCubeAlbedo.y, kCubeAlbedo.z, 1));
    glassMaterial->SetColor(colourName, ColorRGBAf(kGlassColour.x, kGlassColour.y, kGlassColour.z, kGlassColour.w));
    MakeCubePlaneGlass(*litMaterial, *planeMaterial, *glassMaterial);

    // The light's z axis is the way its rays travel, hence the negated vector below. The light
    // pass negates _LightDir once more and arrives back at this direction.
    const Vector3f towards = kTowardsLight * (1.0f / std::sqrt(Dot(kTowardsLight, kTowardsLight)));
    MakeDirectionalLight(RotationFromZ(-towards));

    // Deferred shading needs a perspective camera.
    Camera* camera = MakeCamera(Vector3f(0, 0, -5), colour, depth);
    camera->SetOrthographic(false);
    camera->SetFov(40.0f);
    // The coverage count below recognises the background by this exact colour, so the two must
    // change together.
    camera->SetBackgroundColor(ColorRGBAf(0.1f, 0.1f, 0.2f, 1));

    camera->SetRenderingPath(kRenderPathForward);
    GetRenderManager().RenderCameras(0);
    // Read back at once, since the deferred render draws over the same target.
    const std::vector<uint8_t> forward = ReadColourTargetGLES(*gles, kSceneSize);
    WriteScreenPNG(forward, kSceneSize, kSceneSize, "deferred-scene-forward.png");

    camera->SetRenderingPath(kRenderPathDeferred);
    // A camera may fall back to forward when deferred shading is not available. Two forward
    // pictures would then match and the test would pass without testing anything.
    ASSERT_EQ(GetCameraRenderingPath(*camera), kRenderPathDeferred);
    // Counted after the forward render, so buffers which that one left in the pool are not
    // credited to the deferred one.
    const size_t pooled = GetRenderBufferManager()->GetFreeCount();
    GetRenderManager().RenderCameras(0);
    // The four G-buffer textures went back to the pool at the end.
    EXPECT_GE(GetRenderBufferManager()->GetFreeCount(), pooled + 4);
    const std::vector<uint8_t> deferred = ReadColourTargetGLES(*gles, kSceneSize);
    const std::string picture = WriteScreenPNG(deferred, kSceneSize, kSceneSize, "deferred-scene.png");

    // Normals and light pass through stored textures and the exp2 and log2 pair on the deferred
    // side, so rounding alone can shift a colour slightly.
    const int differing = CountDifferingPixels(forward, deferred, 6);
    // Two empty pictures would agree perfectly, so the test also counts the pixels that show an
    // object.
    int covered = 0;
    for (size_t p = 0; p < size_t(kSceneSize) * kSceneSize; ++p)
    {
        // Four bytes a pixel: pixel 100 starts at byte 400.
        const uint8_t* f = &forward[p * 4];
        // The clear colour in bytes: 0.1 x 255 = 25.5 is stored as 26, and 0.2 x 255 = 51. An
        // object pixel of just this colour would count as background, which only makes the
        // coverage check stricter.
        const bool background = f[0] == 26 && f[1] == 26 && f[2] == 51;
        covered += background ? 0 : 1;
    }
    // The objects cover a good part of the view, and only pixels an edge
    // runs through may differ.
    EXPECT_GT(covered, kSceneSize * kSceneSize / 5);
    // With 9216 pixels and integer division, more than 1843 must be covered and at most 92 may
    // differ.
    EXPECT_LE(differing, kSceneSize * kSceneSize / 100) << "see " << picture;
}
} // namespace deferred_shading_gles_tests
