// An orange unit cube on a white plane under a directional light with hard shadows, drawn
// through the OpenGL ES device on llvmpipe. The plane behind the cube, seen
// from the camera, is darker than the open plane by the light's share times
// the shadow strength. Written as build/screens/shadow-cube.png (or into
// VELORA_SCREENS_DIR).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/RenderLoops/CameraRendering.h"
#include "Runtime/Camera/RenderLoops/RenderingCommandBuffer.h"
#include "Runtime/Camera/RenderLoops/ForwardShadowHooks.h"
#include "Runtime/Camera/RenderLoops/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/RenderObject.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/GfxDevice/Base/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Lighting/ActiveLights.h"
#include "Runtime/Lighting/CullLights.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/ShadowRangeHooks.h"
#include "Runtime/Lighting/Shadows/ForwardShadows.h"
#include "Runtime/Lighting/Shadows/ScreenSpaceShadows.h"
#include "Runtime/Lighting/Shadows/ShadowCascadeFit.h"
#include "Runtime/Lighting/Shadows/ShadowCullData.h"
#include "Runtime/Lighting/Shadows/ShadowKeywords.h"
#include "Runtime/Lighting/Shadows/ShadowMapCache.h"
#include "Runtime/Lighting/Shadows/ShadowMaps.h"
#include "Runtime/Lighting/Shadows/ShadowedLights.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/Runtime/ScriptMapper.h"
#include "Runtime/Textures/RenderTexture.h"
#include "tests/Runtime/Camera/RenderLoops/RenderLoopGLESTest.h"
#include "tests/support/GfxDevice/GLESTestPrograms.h"
#include "tests/support/GfxDevice/GLESTestTargets.h"
#include "tools/make-engine-data/HiddenShaderTexts.h"

namespace
{
constexpr int kSize = 192;
const Vector3f kLightTravel(0.35f, -1.0f, 0.25f);
const Vector3f kAlbedo(0.8f, 0.8f, 0.8f);
constexpr float kStrength = 0.8f;

// Lit by the main light, its shadow looked up in the map with the
// hardware comparison.
const char* const kLitProgram = KOVEX_TEST_SHADOW_RECEIVER_START_ES3
    "in highp vec3 in_NORMAL0;\n"
    "out highp vec3 normal;\n"
    "out highp vec4 shadowCoord;\n"
    "void main() {\n"
    "  gl_Position = glstate_matrix_mvp * in_POSITION0;\n"
    "  normal = (_Object2World * vec4(in_NORMAL0, 0.0)).xyz;\n"
    "  shadowCoord = _World2Shadow * (_Object2World * in_POSITION0);\n"
    "}\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "uniform mediump vec4 _Color;\n"
    "uniform highp vec4 _WorldSpaceLightPos0;\n"
    "uniform mediump vec4 _LightColor0;\n"
    "uniform highp vec4 _LightShadowData;\n"
    "uniform highp sampler2DShadow _ShadowMapTexture;\n"
    "in highp vec3 normal;\n"
    "in highp vec4 shadowCoord;\n"
    "out mediump vec4 fragColor;\n"
    "void main() {\n"
    "  highp float d = max(0.0, dot(normalize(normal), normalize(_WorldSpaceLightPos0.xyz)));\n"
    "  highp float lit = texture(_ShadowMapTexture, shadowCoord.xyz / shadowCoord.w);\n"
    "  highp float shade = _LightShadowData.x + (1.0 - _LightShadowData.x) * lit;\n"
    "  fragColor = vec4(_Color.rgb * (0.25 + _LightColor0.rgb * d * shade), 1.0);\n"
    "}\n"
    "#endif\n";

// Depth only, pushed away from the light by the bias.
const char* const kCasterProgram = "#version 300 es\n"
                                   "uniform highp mat4 glstate_matrix_mvp;\n"
                                   "uniform highp vec4 kovex_LightShadowBias;\n"
                                   "#ifdef VERTEX\n"
                                   "in highp vec4 in_POSITION0;\n"
                                   "void main() {\n"
                                   "  gl_Position = glstate_matrix_mvp * in_POSITION0;\n"
                                   "  gl_Position.z += kovex_LightShadowBias.x * gl_Position.w;\n"
                                   "}\n"
                                   "#endif\n"
                                   "#ifdef FRAGMENT\n"
                                   "out mediump vec4 fragColor;\n"
                                   "void main() { fragColor = vec4(1.0); }\n"
                                   "#endif\n";

// A lit shader's properties and its base pass, programs 0 and 1.
#define KOVEX_TEST_LIT_BASE_PASS                                                                                       \
    "Properties {\n_Color (\"Colour\", Color) = (1, 1, 1, 1)\n}\n"                                                     \
    "SubShader {\n"                                                                                                    \
    " Tags { \"Queue\" = \"Geometry\" }\n"                                                                             \
    " Pass {\n  Tags { \"LightMode\" = \"ForwardBase\" }\n  Cull Off\n"                                                \
    "  Program \"vp\" { SubProgram { GpuProgramIndex 0 } }\n"                                                          \
    "  Program \"fp\" { SubProgram { GpuProgramIndex 1 } }\n }\n"

const char* const kShaderText =
    "Shader \"Test/ShadowedLit\" {\n" KOVEX_TEST_LIT_BASE_PASS " Pass {\n  Tags { \"LightMode\" = \"ShadowCaster\" }\n"
    "  Program \"vp\" { SubProgram { GpuProgramIndex 2 } }\n"
    "  Program \"fp\" { SubProgram { GpuProgramIndex 3 } }\n }\n"
    "}\nFallback Off\n}\n";

ShaderAssetBuilder Programs(std::initializer_list<const char*> codes)
{
    std::vector<TestProgramSource> programs;
    for (const char* code : codes)
        programs.push_back({code, {}, {}});
    return BuildTestPrograms(programs);
}

// Reads the collected shadow by screen position.
const char* const kScreenLitProgram =
    "#version 300 es\n"
    "uniform highp mat4 glstate_matrix_mvp;\n"
    "uniform highp mat4 _Object2World;\n"
    "#ifdef VERTEX\n"
    "in highp vec4 in_POSITION0;\n"
    "in highp vec3 in_NORMAL0;\n"
    "out highp vec3 normal;\n"
    "void main() {\n"
    "  gl_Position = glstate_matrix_mvp * in_POSITION0;\n"
    "  normal = (_Object2World * vec4(in_NORMAL0, 0.0)).xyz;\n"
    "}\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "uniform mediump vec4 _Color;\n"
    "uniform highp vec4 _WorldSpaceLightPos0;\n"
    "uniform mediump vec4 _LightColor0;\n"
    "uniform highp vec4 _LightShadowData;\n"
    "uniform highp vec4 _ScreenParams;\n"
    "uniform highp sampler2D _ShadowMapTexture;\n"
    "in highp vec3 normal;\n"
    "out mediump vec4 fragColor;\n"
    "void main() {\n"
    "  highp float d = max(0.0, dot(normalize(normal), normalize(_WorldSpaceLightPos0.xyz)));\n"
    "  highp float lit = texture(_ShadowMapTexture, gl_FragCoord.xy / _ScreenParams.xy).r;\n"
    "  highp float shade = _LightShadowData.x + (1.0 - _LightShadowData.x) * lit;\n"
    "  fragColor = vec4(_Color.rgb * (0.25 + _LightColor0.rgb * d * shade), 1.0);\n"
    "}\n"
    "#endif\n";

const char* const kScreenShaderText = "Shader \"Test/ScreenShadowedLit\" {\n"
                                      "Properties {\n_Color (\"Colour\", Color) = (1, 1, 1, 1)\n}\n"
                                      "SubShader {\n"
                                      " Tags { \"Queue\" = \"Geometry\" }\n"
                                      " Pass {\n  Tags { \"LightMode\" = \"ForwardBase\" }\n  Cull Off\n"
                                      "  Program \"vp\" { SubProgram { GpuProgramIndex 0 } }\n"
                                      "  Program \"fp\" { SubProgram { GpuProgramIndex 1 } }\n }\n"
                                      " Pass {\n  Tags { \"LightMode\" = \"ShadowCaster\" }\n"
                                      "  Program \"vp\" { SubProgram { GpuProgramIndex 2 } }\n"
                                      "  Program \"fp\" { SubProgram { GpuProgramIndex 3 } }\n }\n"
                                      "}\nFallback Off\n}\n";

// The shipped collection shader's text, which the test's script mapper
// names as the player's does.
const char* ShippedShaderText(const char* name)
{
    for (const HiddenShaderText& text : GetHiddenShaderTexts())
        if (std::strcmp(text.name, name) == 0)
            return text.shader;
    return nullptr;
}

// Lit by one additive light, no fall-off, inside a spot light's cone only.
// A spot light's shadow is its map compared at the projected position; a
// point light's is the distance to the light kept in the cube, compared
// with the pixel's own.
std::string LocalLitProgram(bool cube)
{
    std::string text = KOVEX_TEST_SHADOW_RECEIVER_START_ES3 "in highp vec3 in_NORMAL0;\n"
                                                            "out highp vec3 normal;\n"
                                                            "out highp vec3 world;\n"
                                                            "out highp vec4 shadowCoord;\n"
                                                            "void main() {\n"
                                                            "  gl_Position = glstate_matrix_mvp * in_POSITION0;\n"
                                                            "  normal = (_Object2World * vec4(in_NORMAL0, 0.0)).xyz;\n"
                                                            "  world = (_Object2World * in_POSITION0).xyz;\n"
                                                            "  shadowCoord = _World2Shadow * vec4(world, 1.0);\n"
                                                            "}\n"
                                                            "#endif\n"
                                                            "#ifdef FRAGMENT\n"
                                                            "uniform mediump vec4 _Color;\n"
                                                            "uniform highp vec4 _WorldSpaceLightPos0;\n"
                                                            "uniform mediump vec4 _LightColor0;\n"
                                                            "uniform highp vec4 _LightShadowData;\n"
                                                            "uniform highp vec4 _LightPositionRange;\n";
    if (cube)
        text += "uniform highp samplerCube _ShadowMapTexture;\n";
    else
        text += "uniform highp sampler2DShadow _ShadowMapTexture;\n";
    text += "in highp vec3 normal;\n"
            "in highp vec3 world;\n"
            "in highp vec4 shadowCoord;\n"
            "out mediump vec4 fragColor;\n"
            "void main() {\n"
            "  highp float d = max(0.0, dot(normalize(normal), normalize(_WorldSpaceLightPos0.xyz - world)));\n";
    if (cube)
        text += "  highp vec3 toPixel = world - _LightPositionRange.xyz;\n"
                "  highp float stored = dot(texture(_ShadowMapTexture, toPixel),\n"
                "                           vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));\n"
                "  highp float lit = stored + 0.01 >= length(toPixel) * _LightPositionRange.w ? 1.0 : 0.0;\n"
                "  highp float inside = 1.0;\n";
    else
        text += "  highp vec3 c = shadowCoord.xyz / shadowCoord.w;\n"
                "  highp float inside = shadowCoord.w > 0.0 && length(c.xy - 0.5) < 0.5 ? 1.0 : 0.0;\n"
                "  highp float lit = texture(_ShadowMapTexture, vec3(c.xy, c.z - 0.002));\n";
    text += "  highp float shade = _LightShadowData.x + (1.0 - _LightShadowData.x) * lit;\n"
            "  fragColor = vec4(_Color.rgb * _LightColor0.rgb * d * shade * inside, 1.0);\n"
            "}\n"
            "#endif\n";
    return text;
}

// Ambient only; the light comes in the additive pass.
const char* const kAmbientProgram =
    KOVEX_TEST_VERTEX_STAGE_ES3 "#ifdef FRAGMENT\n"
                                "uniform mediump vec4 _Color;\n"
                                "out mediump vec4 fragColor;\n"
                                "void main() { fragColor = vec4(_Color.rgb * 0.25, 1.0); }\n"
                                "#endif\n";

// Depth, and the distance to a point light over its range in four bytes
// (the cube map's colour; a spot light's depth map keeps no colour).
const char* const kDistanceCasterProgram =
    "#version 300 es\n"
    "uniform highp mat4 glstate_matrix_mvp;\n"
    "uniform highp mat4 _Object2World;\n"
    "#ifdef VERTEX\n"
    "in highp vec4 in_POSITION0;\n"
    "out highp vec3 world;\n"
    "void main() {\n"
    "  gl_Position = glstate_matrix_mvp * in_POSITION0;\n"
    "  world = (_Object2World * in_POSITION0).xyz;\n"
    "}\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "uniform highp vec4 _LightPositionRange;\n"
    "in highp vec3 world;\n"
    "out highp vec4 fragColor;\n"
    "void main() {\n"
    "  highp float v = min(length(world - _LightPositionRange.xyz) * _LightPositionRange.w, 0.999);\n"
    "  highp vec4 e = fract(vec4(1.0, 255.0, 65025.0, 16581375.0) * v);\n"
    "  fragColor = e - e.yzww * vec4(1.0 / 255.0, 1.0 / 255.0, 1.0 / 255.0, 0.0);\n"
    "}\n"
    "#endif\n";

// Lit through an additive pass, which samples the light's shadow when
// tagged to support shadows.
std::string LocalShaderText(bool additiveShadows)
{
    return std::string("Shader \"Test/LocalShadowedLit\" {\n" KOVEX_TEST_LIT_BASE_PASS
                       " Pass {\n  Tags { \"LightMode\" = \"ForwardAdd\" ") +
           (additiveShadows ? "\"ShadowSupport\" = \"True\" " : "") +
           "}\n  Blend One One\n  ZWrite Off\n  Cull Off\n"
           "  Program \"vp\" { SubProgram { GpuProgramIndex 2 } }\n"
           "  Program \"fp\" { SubProgram { GpuProgramIndex 3 } }\n }\n"
           " Pass {\n  Tags { \"LightMode\" = \"ShadowCaster\" }\n"
           "  Program \"vp\" { SubProgram { GpuProgramIndex 4 } }\n"
           "  Program \"fp\" { SubProgram { GpuProgramIndex 5 } }\n }\n"
           "}\nFallback Off\n}\n";
}

class ShadowGLESTest : public RenderLoopGLESTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(OpenScene({.targetSize = kSize, .suiteDevice = true}));
        InstallForwardShadows();
        InstallShadowCasterCulling();
        quality = dynamic_cast<QualitySettings*>(
            Object::Produce(QualitySettings::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
        ASSERT_NE(quality, nullptr);
        QualitySetting level;
        level.pixelLightCount = 4;
        level.shadows = 1;
        level.shadowResolution = 3;
        level.shadowProjection = 1;
        level.shadowCascades = 1;
        level.shadowDistance = 10.0f;
        quality->SetLevels({level});
        quality->SetCurrentIndex(0);
        SetGlobalManager(kQualitySettings, quality);
    }
    void TearDown() override
    {
        DropScreenSpaceShadows();
        RenderLoopTest::TearDown();
        SetGlobalManager(kQualitySettings, nullptr);
        if (quality != nullptr)
            DestroyObjectImmediateChecked(quality, true);
        SetForwardShadowHooks(ForwardShadowHooks());
        SetShadowCasterCullingHooks(ShadowCasterCullingHooks());
        scene.Close();
    }
    // Workers as in the player, so the culling and shadow preparation jobs
    // run beside the main thread.
    static void SetUpTestSuite() { CreateJobQueue("Kovex Job System", "Worker Thread"); }
    static void TearDownTestSuite()
    {
        GLESScene::CloseSuiteDevice();
        DestroyJobQueue();
    }

    // The scene: a plane facing up at y = 0, a unit cube standing on it, a
    // camera above and in front looking down at them.
    Camera* MakeScene(const char* shaderText = kShaderText, const ShaderAssetBuilder* programs = nullptr)
    {
        static const ShaderAssetBuilder direct = Programs({kLitProgram, kCasterProgram});
        Kovex::Material* material = MakeMaterial(*MakeShader(shaderText, programs != nullptr ? programs : &direct));
        material->SetColor(FastPropertyName(FastPropertyName::GetID("_Color")),
                           ColorRGBAf(kAlbedo.x, kAlbedo.y, kAlbedo.z, 1));
        MeshRenderer* plane = MakeMeshRenderer(*MakeQuad(), *material, Vector3f(0, 0, 2));
        Transform* planeTransform = dynamic_cast<Transform*>(plane->GetGameObject().GetTransform());
        planeTransform->SetRotation(AxisAngle(Vector3f(1, 0, 0), -90.0f));
        planeTransform->SetLocalScale(Vector3f(6, 6, 1));
        plane->SetCastShadows(0);
        scenePlane = plane;
        Kovex::Material* orange = MakeMaterial(*material->GetShader());
        orange->SetColor(FastPropertyName(FastPropertyName::GetID("_Color")), ColorRGBAf(0.9f, 0.45f, 0.2f, 1));
        MakeMeshRenderer(*MakeCube(), *orange, Vector3f(0, 0.5f, 2));
        sceneMaterials = {material, orange};

        travel = kLightTravel * (1.0f / std::sqrt(Dot(kLightTravel, kLightTravel)));
        Light* light = MakeDirectionalLight(RotationFromZ(travel));
        sceneLight = light;
        ShadowSettings shadows;
        shadows.m_Type = 1;
        shadows.m_Strength = kStrength;
        light->SetShadows(shadows);

        Camera* camera = MakeCamera(Vector3f(0, 4, -3), colour, depth);
        dynamic_cast<Transform*>(camera->GetGameObject().GetTransform())
            ->SetRotation(AxisAngle(Vector3f(1, 0, 0), 38.66f));
        camera->SetFar(30.0f);
        camera->SetBackgroundColor(ColorRGBAf(0.1f, 0.1f, 0.2f, 1));
        return camera;
    }

    // Writes the picture (top row first) into the screens folder; returns the folder.
    std::string WriteScreen(const std::vector<uint8_t>& actual, const char* name, int width = kSize)
    {
        WriteScreenPNG(actual, width, kSize, name);
        return ScreensFolder();
    }

    // The pixel a world point lands on.
    static const uint8_t* PixelAt(const Camera& camera, const std::vector<uint8_t>& actual, const Vector3f& world)
    {
        const float* m = camera.GetWorldToClipMatrix().m_Data;
        const float x = m[0] * world.x + m[4] * world.y + m[8] * world.z + m[12];
        const float y = m[1] * world.x + m[5] * world.y + m[9] * world.z + m[13];
        const float w = m[3] * world.x + m[7] * world.y + m[11] * world.z + m[15];
        const int px = int((x / w * 0.5f + 0.5f) * kSize), py = int((y / w * 0.5f + 0.5f) * kSize);
        return &actual[(size_t(std::clamp(py, 0, kSize - 1)) * kSize + std::clamp(px, 0, kSize - 1)) * 4];
    }

    // Graphics settings asking for screen-space shadows, and a script
    // mapper that finds the collection shader; both go at tear-down.
    void UseScreenSpaceShadows()
    {
        graphics = dynamic_cast<GraphicsSettings*>(
            Object::Produce(GraphicsSettings::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
        ASSERT_NE(graphics, nullptr);
        graphics->m_ShaderSettings.useScreenSpaceShadows = true;
        SetGlobalManager(kGraphicsSettings, graphics);
        mapper = dynamic_cast<ScriptMapper*>(
            Object::Produce(kClassScriptMapper, 0, MemLabel::BaseObject, kCreateObjectDefault));
        ASSERT_NE(mapper, nullptr);
        SetGlobalManager(4, mapper);
        static const ShaderAssetBuilder collect = Programs({kCollectShadowsProgram});
        Shader* collector = MakeShader(ShippedShaderText("Hidden/Internal-PrePassCollectShadows"), &collect);
        mapper->GetShaders().Add(collector, kCollectShadowsShaderName);
    }
    void DropScreenSpaceShadows()
    {
        if (graphics != nullptr)
        {
            SetGlobalManager(kGraphicsSettings, nullptr);
            DestroyObjectImmediateChecked(graphics, true);
            graphics = nullptr;
        }
        if (mapper != nullptr)
        {
            SetGlobalManager(4, nullptr);
            DestroyObjectImmediateChecked(mapper, true);
            mapper = nullptr;
        }
    }

    QualitySettings* quality = nullptr;
    GraphicsSettings* graphics = nullptr;
    ScriptMapper* mapper = nullptr;
    Vector3f travel;
    Light* sceneLight = nullptr;
    std::vector<Kovex::Material*> sceneMaterials;
    MeshRenderer* scenePlane = nullptr;
};

TEST_F(ShadowGLESTest, ACubeOnAPlaneCastsItsShadow)
{
    Camera* camera = MakeScene();
    const uint64_t prepared = GetPreparedShadowMapCount();
    GetRenderManager().RenderCameras(0);
    EXPECT_EQ(GetPreparedShadowMapCount(), prepared + 1);

    const std::vector<uint8_t> actual = ReadColourTargetGLES(*gles, kSize);
    const std::string folder = WriteScreen(actual, "shadow-cube.png");

    // The camera's cache gave its map back at the end of the render.
    EXPECT_EQ(GetShadowMapCache(*camera).Size(), 0u);

    const float lightScale = gles->GetBuiltinParamValues().vectors[FindBuiltinVectorParam("_LightColor0")].x;
    auto pixelOf = [&](const Vector3f& world) { return PixelAt(*camera, actual, world); };
    // The ground right of the cube lies in its shadow; further left it is open.
    const uint8_t* shadowed = pixelOf(Vector3f(0.68f, 0, 2.0f));
    const uint8_t* open = pixelOf(Vector3f(-1.6f, 0, 1.5f));
    const float facing = -travel.y;
    const float litValue = kAlbedo.x * (0.25f + lightScale * facing);
    const float shadowValue = kAlbedo.x * (0.25f + lightScale * facing * (1.0f - kStrength));
    EXPECT_NEAR(open[0] / 255.0f, litValue, 0.03f) << "see " << folder << "/shadow-cube.png";
    EXPECT_NEAR(shadowed[0] / 255.0f, shadowValue, 0.03f) << "see " << folder << "/shadow-cube.png";
    EXPECT_NEAR((open[0] - shadowed[0]) / 255.0f, kAlbedo.x * lightScale * facing * kStrength, 0.04f);
    // The cube's top faces the light and is not in its own shadow.
    EXPECT_NEAR(pixelOf(Vector3f(0, 1, 2))[1] / 255.0f, 0.45f * (0.25f + lightScale * facing), 0.03f);
}

// With a shadow distance shorter than the way to the ground and the cube,
// neither is in the shadow range: though a small caster that receives no
// shadow floats within it, no receiver asks for the light's map.
TEST_F(ShadowGLESTest, ReceiversBeyondTheShadowDistanceAskForNoMap)
{
    QualitySetting level = quality->GetCurrent();
    level.shadowDistance = 1.0f;
    quality->SetLevels({level});
    quality->SetCurrentIndex(0);
    MakeScene();
    // 0.8 ahead of the camera, along its view.
    MeshRenderer* floating = MakeMeshRenderer(*MakeCube(), *sceneMaterials[1], Vector3f(0, 3.5f, -2.375f));
    dynamic_cast<Transform*>(floating->GetGameObject().GetTransform())->SetLocalScale(Vector3f(0.1f, 0.1f, 0.1f));
    floating->SetReceiveShadows(false);
    const uint64_t prepared = GetPreparedShadowMapCount();
    GetRenderManager().RenderCameras(0);
    EXPECT_EQ(GetPreparedShadowMapCount(), prepared);

    // With the range back at 10 the ground and the cube ask for it.
    level.shadowDistance = 10.0f;
    quality->SetLevels({level});
    GetRenderManager().RenderCameras(0);
    EXPECT_EQ(GetPreparedShadowMapCount(), prepared + 1);
}

// Light culling sees the camera's shadow sphere (stable fit here) as the
// shadow cull data has it, once the shadows hand it over.
TEST_F(ShadowGLESTest, LightCullingGetsTheCamerasShadowSphere)
{
    Camera* camera = MakeScene();
    Plane planes[kPlaneFrustumCount];
    ExtractFrustumPlanes(camera->GetWorldToClipMatrix(), planes);
    EXPECT_FALSE(MakeLightCullingCamera(*camera, planes, kPlaneFrustumCount).hasShadowCullingSphere);
    InstallShadowRange();
    const LightCullingCamera view = MakeLightCullingCamera(*camera, planes, kPlaneFrustumCount);
    InstalledShadowRangeHooks() = ShadowRangeHooks();
    ShadowCullData data;
    SetupShadowCullData(*camera, camera->GetCameraToWorldMatrix().GetPosition(), data);
    ASSERT_TRUE(data.useShadowSphere);
    ASSERT_TRUE(view.hasShadowCullingSphere);
    EXPECT_NEAR(view.shadowCullingSphere.radius, data.shadowSphereRadius, 1e-4f);
    const Vector3f offset = view.shadowCullingSphere.center - data.shadowSphereCenter;
    EXPECT_LT(Dot(offset, offset), 1e-8f);
}

// Four cascades, collected per pixel from the camera depth: the shadow next
// to the cube falls in the first cascade, the open ground further back in a
// later one, and both read as with one cascade. The cube stands in the
// third and fourth cascades' slices, so it is drawn into those tiles only.
TEST_F(ShadowGLESTest, FourCascadesAreCollectedPerPixel)
{
    QualitySetting level = quality->GetCurrent();
    level.shadowCascades = 4;
    quality->SetLevels({level});
    quality->SetCurrentIndex(0);
    UseScreenSpaceShadows();
    static const ShaderAssetBuilder screen = Programs({kScreenLitProgram, kCasterProgram});
    Camera* camera = MakeScene(kScreenShaderText, &screen);
    camera->SetDepthTextureMode(1);
    GetRenderManager().RenderCameras(0);

    const std::vector<uint8_t> actual = ReadColourTargetGLES(*gles, kSize);
    const std::string folder = WriteScreen(actual, "shadow-cascades.png");
    EXPECT_EQ(GetShadowMapCache(*camera).Size(), 0u);

    const float lightScale = gles->GetBuiltinParamValues().vectors[FindBuiltinVectorParam("_LightColor0")].x;
    auto pixelOf = [&](const Vector3f& world) { return PixelAt(*camera, actual, world); };
    const float facing = -travel.y;
    const float litValue = kAlbedo.x * (0.25f + lightScale * facing);
    const float shadowValue = kAlbedo.x * (0.25f + lightScale * facing * (1.0f - kStrength));
    EXPECT_NEAR(pixelOf(Vector3f(0.68f, 0, 2.0f))[0] / 255.0f, shadowValue, 0.03f)
        << "see " << folder << "/shadow-cascades.png";
    EXPECT_NEAR(pixelOf(Vector3f(-1.6f, 0, 1.5f))[0] / 255.0f, litValue, 0.03f);
    EXPECT_NEAR(pixelOf(Vector3f(-2.0f, 0, 4.5f))[0] / 255.0f, litValue, 0.03f);
    EXPECT_NEAR(pixelOf(Vector3f(0, 1, 2))[1] / 255.0f, 0.45f * (0.25f + lightScale * facing), 0.03f);
}

namespace
{
// A stand-in stereo display: both eyes render the camera as it is, then
// the camera's shadow maps are given back, as after a stereo render.
bool g_StereoOn = false;
bool StandInStereo(const Camera&)
{
    return g_StereoOn;
}
void RenderBothEyes(Camera& camera, uint32_t)
{
    GetRenderManager().RenderOneCamera(camera);
    GetRenderManager().RenderOneCamera(camera);
    GetForwardShadowHooks().clearCameraShadows(camera);
}
// What the end of the opaque list saw: the name of the texture the
// camera's cache held for the light, and how many the pool had lent.
Camera* g_ListCamera = nullptr;
int32_t g_ListLightID = 0;
std::string g_CachedAtListEnd;
size_t g_TakenAtListEnd = 0;
void LookAtTheCache(int)
{
    const ShadowMapCacheEntry* entry = GetShadowMapCache(*g_ListCamera).Find(g_ListLightID);
    g_CachedAtListEnd = entry != nullptr && entry->texture != nullptr ? entry->texture->GetName() : "none";
    g_TakenAtListEnd = GetRenderBufferManager()->GetTakenCount();
}
} // namespace

// A stereo camera's cache keeps the directional light's map, not its
// screen-space shadow, so that the other eye collects its own from it
// without drawing the map again; each eye's collection goes back to the
// pool when its list ends and the map when the stereo render does. A mono
// camera keeps the collection.
TEST_F(ShadowGLESTest, AStereoCameraKeepsTheMapForTheOtherEyeAndGivesBackEachEyesMask)
{
    UseScreenSpaceShadows();
    static const ShaderAssetBuilder screen = Programs({kScreenLitProgram, kCasterProgram});
    Camera* camera = MakeScene(kScreenShaderText, &screen);
    camera->SetDepthTextureMode(1);
    const CameraRenderFunctions saved = GetRenderManager().GetCameraRenderFunctions();
    CameraRenderFunctions functions = saved;
    functions.isStereoEnabled = &StandInStereo;
    functions.renderStereo = &RenderBothEyes;
    GetRenderManager().SetCameraRenderFunctions(functions);
    RenderingCommandBuffer* buffer = KOVEX_NEW(RenderingCommandBuffer, MemLabel::Renderer)("look at the cache");
    CommandBufferWriter(*buffer).PluginCallback(&LookAtTheCache, 0);
    GetCameraCommandBuffers(*camera)[kCameraEventForwardOpaqueEnd].push_back(buffer);
    g_ListCamera = camera;
    g_ListLightID = sceneLight->GetSharedLightData().m_InstanceID;

    size_t takenAtMonoListEnd = 0;
    for (bool stereo : {false, true})
    {
        SCOPED_TRACE(stereo ? "stereo" : "mono");
        g_StereoOn = stereo;
        const size_t taken = GetRenderBufferManager()->GetTakenCount();
        const uint64_t prepared = GetPreparedShadowMapCount();
        g_CachedAtListEnd.clear();
        GetRenderManager().RenderCameras(0);
        EXPECT_EQ(GetPreparedShadowMapCount(), prepared + 1);
        EXPECT_EQ(g_CachedAtListEnd, stereo ? "Shadowmap" : "Screenspace ShadowMap");
        // The stereo list holds the map and the eye's collection at its end.
        if (stereo)
        {
            EXPECT_EQ(g_TakenAtListEnd, takenAtMonoListEnd + 1);
        }
        takenAtMonoListEnd = g_TakenAtListEnd;
        EXPECT_EQ(GetShadowMapCache(*camera).Size(), 0u);
        EXPECT_EQ(GetRenderBufferManager()->GetTakenCount(), taken);
    }
    g_StereoOn = false;
    g_ListCamera = nullptr;
    GetRenderManager().SetCameraRenderFunctions(saved);
}

namespace
{
// The width of the texture the last additive pass's shadow sampling read,
// from the texel offsets it set.
ForwardShadowHooks g_AddShadowsBeforeWidth;
float g_AddShadowWidth = 0.0f;

bool NoteAddShadowWidth(void* state, const RenderObject& object, const uint8_t* block, int additiveIndex,
                        ShaderPassContext& context)
{
    const bool answer = g_AddShadowsBeforeWidth.setupAddShadows(state, object, block, additiveIndex, context);
    const float offset = GetGfxDevice().GetBuiltinParamValues().vectors[FindBuiltinVectorParam("_ShadowOffsets1")].x;
    g_AddShadowWidth = answer && offset > 0.0f ? 0.5f / offset : 0.0f;
    return answer;
}
} // namespace

// A point light and a spot light, each the only light, throw the cube's
// shadow on the plane through the additive pass: the point light's from a
// cube of six faces, the spot light's from its one map, also when the
// settings collect shadows in screen space (only a directional light's map
// is collected). The pictures side by side in
// build/screens/shadow-point-spot.png.
TEST_F(ShadowGLESTest, PointAndSpotLightsCastShadows)
{
    struct Case
    {
        const char* name;
        int type;
        Vector3f position, aim;
        // On the ground: in the cube's shadow, and open to the light.
        Vector3f shadowed, open;
        bool screenSpace;
    };
    const Case cases[] = {
        {"point", kLightPoint, Vector3f(1.2f, 2.2f, 2.0f), Vector3f(0, 0, 0), Vector3f(-1.1f, 0, 2.0f),
         Vector3f(1.5f, 0, 0.5f), false},
        {"spot", kLightSpot, Vector3f(-1.5f, 3.0f, 2.0f), Vector3f(0.5f, 0, 2.0f), Vector3f(1.0f, 0, 2.0f),
         Vector3f(-1.0f, 0, 1.0f), false},
        {"spot, screen-space shadows on", kLightSpot, Vector3f(-1.5f, 3.0f, 2.0f), Vector3f(0.5f, 0, 2.0f),
         Vector3f(1.0f, 0, 2.0f), Vector3f(-1.0f, 0, 1.0f), true},
    };
    const std::string cubeLit = LocalLitProgram(true), spotLit = LocalLitProgram(false);
    const ShaderAssetBuilder cubePrograms = Programs({kAmbientProgram, cubeLit.c_str(), kDistanceCasterProgram});
    const ShaderAssetBuilder spotPrograms = Programs({kAmbientProgram, spotLit.c_str(), kDistanceCasterProgram});
    const std::string shaderText = LocalShaderText(true);
    Camera* camera = MakeScene(shaderText.c_str(), &cubePrograms);
    Shader* spotShader = MakeShader(shaderText.c_str(), &spotPrograms);
    Transform* lightTransform = dynamic_cast<Transform*>(sceneLight->GetGameObject().GetTransform());
    const size_t pictures = std::size(cases);
    std::vector<uint8_t> both(size_t(kSize) * kSize * pictures * 4);
    g_AddShadowsBeforeWidth = GetForwardShadowHooks();
    ForwardShadowHooks noting = g_AddShadowsBeforeWidth;
    noting.setupAddShadows = &NoteAddShadowWidth;
    SetForwardShadowHooks(noting);
    for (size_t n = 0; n < std::size(cases); ++n)
    {
        const Case& c = cases[n];
        SCOPED_TRACE(c.name);
        if (c.screenSpace)
        {
            UseScreenSpaceShadows();
            camera->SetDepthTextureMode(1);
        }
        sceneLight->SetType(c.type);
        sceneLight->SetRange(10.0f);
        sceneLight->SetSpotAngle(90.0f);
        lightTransform->SetPosition(c.position);
        if (c.type == kLightSpot)
        {
            const Vector3f to = c.aim - c.position;
            lightTransform->SetRotation(RotationFromZ(to * (1.0f / std::sqrt(Dot(to, to)))));
            for (Kovex::Material* material : sceneMaterials)
                material->SetShader(spotShader);
        }
        const uint64_t prepared = GetPreparedShadowMapCount();
        g_AddShadowWidth = 0.0f;
        GetRenderManager().RenderCameras(0);
        EXPECT_EQ(GetPreparedShadowMapCount(), prepared + 1);
        // The light's own map, not a camera-sized screen-space mask.
        EXPECT_GT(g_AddShadowWidth, 0.0f);
        EXPECT_NE(g_AddShadowWidth, float(kSize));
        EXPECT_EQ(GetShadowMapCache(*camera).Size(), 0u);
        const std::vector<uint8_t> actual = ReadColourTargetGLES(*gles, kSize);
        for (int y = 0; y < kSize; ++y)
            std::copy_n(&actual[size_t(y) * kSize * 4], kSize * 4,
                        &both[(size_t(y) * kSize * pictures + n * kSize) * 4]);

        const float lightScale = gles->GetBuiltinParamValues().vectors[FindBuiltinVectorParam("_LightColor0")].x;
        auto facing = [&](const Vector3f& p)
        {
            const Vector3f toLight = c.position - p;
            return toLight.y / std::sqrt(Dot(toLight, toLight));
        };
        const float openValue = kAlbedo.x * (0.25f + lightScale * facing(c.open));
        const float shadowValue = kAlbedo.x * (0.25f + lightScale * facing(c.shadowed) * (1.0f - kStrength));
        EXPECT_NEAR(PixelAt(*camera, actual, c.open)[0] / 255.0f, openValue, 0.03f);
        EXPECT_NEAR(PixelAt(*camera, actual, c.shadowed)[0] / 255.0f, shadowValue, 0.03f);
    }
    const std::string folder = WriteScreen(both, "shadow-point-spot.png", kSize * int(pictures));
    SUCCEED() << "see " << folder << "/shadow-point-spot.png";
}

namespace
{
// The installed shadow calls, wrapped to note which renderers drew with
// shadow keywords on.
ForwardShadowHooks g_InstalledShadows;
std::vector<const BaseRenderer*> g_ShadowedDraws;

bool HasShadowKeyword(const ShaderPassContext& context)
{
    return context.keywords.IsEnabled(kKeywordShadowsDepth) || context.keywords.IsEnabled(kKeywordShadowsScreen) ||
           context.keywords.IsEnabled(kKeywordShadowsCube);
}

bool RecordBaseShadows(void* state, const RenderObject& object, const uint8_t* block, ShaderPassContext& context)
{
    const bool answer = g_InstalledShadows.setupBaseShadows(state, object, block, context);
    if (HasShadowKeyword(context))
        g_ShadowedDraws.push_back(object.node->renderer);
    return answer;
}

bool RecordAddShadows(void* state, const RenderObject& object, const uint8_t* block, int additiveIndex,
                      ShaderPassContext& context)
{
    const bool answer = g_InstalledShadows.setupAddShadows(state, object, block, additiveIndex, context);
    if (HasShadowKeyword(context))
        g_ShadowedDraws.push_back(object.node->renderer);
    return answer;
}

void RecordShadowedDraws()
{
    g_InstalledShadows = GetForwardShadowHooks();
    ForwardShadowHooks recording = g_InstalledShadows;
    recording.setupBaseShadows = &RecordBaseShadows;
    recording.setupAddShadows = &RecordAddShadows;
    SetForwardShadowHooks(recording);
    g_ShadowedDraws.clear();
}

bool DrewShadowed(const BaseRenderer* renderer)
{
    return std::find(g_ShadowedDraws.begin(), g_ShadowedDraws.end(), renderer) != g_ShadowedDraws.end();
}
} // namespace

// A receiver far beyond the shadow distance, drawn in the same list as
// those the map was made for, samples no shadow: its pass gets no shadow
// keyword, while the plane's does. Its own material makes it a state
// change of its own, so its pass is set up for it.
TEST_F(ShadowGLESTest, AReceiverBeyondTheShadowRangeDrawsUnshadowed)
{
    MakeScene();
    // About 23.5 along the camera's view, beyond the plane; the shadow distance is 10.
    MeshRenderer* far =
        MakeMeshRenderer(*MakeCube(), *MakeMaterial(*sceneMaterials[1]->GetShader()), Vector3f(0, 0.5f, 17.7f));
    RecordShadowedDraws();
    GetRenderManager().RenderCameras(0);
    EXPECT_TRUE(DrewShadowed(scenePlane));
    EXPECT_FALSE(DrewShadowed(far));
}

// A point light's shadow is only asked for by receivers whose sub-shader's
// additive pass samples it: with a pass blind to shadows no map is made and
// no pass gets a shadow keyword.
TEST_F(ShadowGLESTest, AnAdditivePassBlindToShadowsAsksForNoMap)
{
    const std::string lit = LocalLitProgram(true);
    const ShaderAssetBuilder programs = Programs({kAmbientProgram, lit.c_str(), kDistanceCasterProgram});
    MakeScene(LocalShaderText(false).c_str(), &programs);
    sceneLight->SetType(kLightPoint);
    sceneLight->SetRange(10.0f);
    dynamic_cast<Transform*>(sceneLight->GetGameObject().GetTransform())->SetPosition(Vector3f(1.2f, 2.2f, 2.0f));
    Shader* supporting = MakeShader(LocalShaderText(true), &programs);
    RecordShadowedDraws();
    for (bool additiveShadows : {false, true})
    {
        SCOPED_TRACE(additiveShadows ? "shadow support" : "no shadow support");
        if (additiveShadows)
            for (Kovex::Material* material : sceneMaterials)
                material->SetShader(supporting);
        g_ShadowedDraws.clear();
        const uint64_t prepared = GetPreparedShadowMapCount();
        GetRenderManager().RenderCameras(0);
        EXPECT_EQ(GetPreparedShadowMapCount(), prepared + (additiveShadows ? 1 : 0));
        EXPECT_EQ(DrewShadowed(scenePlane), additiveShadows);
    }
}

TEST_F(ShadowGLESTest, TheCacheDrawsALightOncePerCameraFrame)
{
    Camera* camera = MakeScene();
    CullResults results;
    CameraCullDefault(*camera, results);
    results.SyncJobs();
    const ActiveLights& lights = GetActiveLights(results);
    ASSERT_FALSE(lights.lights.empty());
    const MinMaxAABB receivers(Vector3f(-3, -0.1f, -1), Vector3f(3, 1, 5));
    ShaderPassContext context;
    const uint64_t prepared = GetPreparedShadowMapCount();
    ForwardShadowMap first, second;
    ASSERT_TRUE(FindOrRenderShadowMap(*camera, results, lights.lights[0], receivers, context, first));
    ASSERT_NE(first.shadow.texture, nullptr);
    EXPECT_EQ(first.shadow.texture->GetDataWidth(), first.shadow.texture->GetDataHeight());
    EXPECT_EQ(first.shadow.cascadeCount, 1);
    EXPECT_FALSE(first.release);
    ASSERT_TRUE(FindOrRenderShadowMap(*camera, results, lights.lights[0], receivers, context, second));
    EXPECT_EQ(second.shadow.texture, first.shadow.texture);
    EXPECT_EQ(GetShadowMapCache(*camera).Size(), 1u);
    EXPECT_EQ(GetPreparedShadowMapCount(), prepared + 1);
    // Empty receivers ask for nothing.
    ClearShadowMapCache(*camera);
    EXPECT_FALSE(FindOrRenderShadowMap(*camera, results, lights.lights[0], EmptyShadowBounds(), context, first));
    EXPECT_EQ(GetPreparedShadowMapCount(), prepared + 1);
}

// The camera's culling starts the shadowed light's caster culling and keeps
// it in the cull results: the light's map is drawn from those lists (the
// cube, not the plane, which casts no shadow), and with them emptied there
// is nothing to draw.
TEST_F(ShadowGLESTest, SceneCullingStartsTheCasterCullingTheMapUses)
{
    Camera* camera = MakeScene();
    CullResults results;
    CameraCullDefault(*camera, results);
    const ActiveLights& lights = GetActiveLights(results);
    ASSERT_FALSE(lights.lights.empty());
    ShadowedLight* shadowed = lights.lights[0].shadowedLight;
    ASSERT_NE(shadowed, nullptr);
    ASSERT_NE(results.shadowedLights, nullptr);
    results.SyncJobs();
    EXPECT_EQ(shadowed->culling.casters.Total(), 1u);
    const MinMaxAABB receivers(Vector3f(-3, -0.1f, -1), Vector3f(3, 1, 5));
    ShaderPassContext context;
    ForwardShadowMap drawn;
    ASSERT_TRUE(FindOrRenderShadowMap(*camera, results, lights.lights[0], receivers, context, drawn));
    EXPECT_NE(drawn.shadow.texture, nullptr);
    ClearShadowMapCache(*camera);
    for (std::vector<uint32_t>& list : shadowed->culling.casters.lists)
        list.clear();
    EXPECT_FALSE(FindOrRenderShadowMap(*camera, results, lights.lights[0], receivers, context, drawn));
    ClearShadowMapCache(*camera);
}
} // namespace
