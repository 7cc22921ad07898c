// A realtime reflection probe inside six coloured walls renders its cube
// through the OpenGL ES device on llvmpipe; quads in its box, which the
// probe does not see, draw the colour their cube lookup finds. A mirror the
// probe sees shows the probe's earlier bounce; a render can go to a target
// texture, and a card probe renders the flat view along its axis.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Camera/Effects/Blit.h"
#include "Runtime/Camera/RenderLoops/ForwardReflectionHooks.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Lighting/ReflectionProbes/CubeBlend.h"
#include "Runtime/Lighting/ReflectionProbes/CubemapConvolution.h"
#include "Runtime/Lighting/ReflectionProbes/ForwardReflections.h"
#include "Runtime/Lighting/ReflectionProbeRenderCount.h"
#include "Runtime/Lighting/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/RenderTexture.h"
#include "tests/Runtime/Camera/Effects/CameraEffectsTestSupport.h"
#include "tests/Runtime/Camera/RenderLoops/RenderLoopGLESTest.h"
#include "tests/support/GfxDevice/GLESTestPrograms.h"
#include "tests/support/GfxDevice/GLESTestTargets.h"
#include "tools/make-engine-data/HiddenShaderTexts.h"

namespace
{
constexpr int kSize = 64;
constexpr uint32_t kWallLayer = 8;
constexpr float kMirrorSize = 0.5f;

// Flat colour, for the walls the probe sees.
const char* const kColourProgram = KOVEX_TEST_VERTEX_STAGE_ES3 "#ifdef FRAGMENT\n"
                                                               "uniform mediump vec4 _Color;\n"
                                                               "out mediump vec4 fragColor;\n"
                                                               "void main() { fragColor = vec4(_Color.rgb, 1.0); }\n"
                                                               "#endif\n";

// The first probe cube looked up along _Dir, scaled by its decode value.
const char* const kReflectiveProgram = KOVEX_TEST_VERTEX_STAGE_ES3
    "#ifdef FRAGMENT\n"
    "uniform highp vec4 _Dir;\n"
    "uniform mediump vec4 kovex_SpecCube0_HDR;\n"
    "uniform lowp samplerCube kovex_SpecCube0;\n"
    "out mediump vec4 fragColor;\n"
    "void main() { fragColor = vec4(texture(kovex_SpecCube0, _Dir.xyz).rgb * kovex_SpecCube0_HDR.x, 1.0); }\n"
    "#endif\n";

// A blur that is easy to follow through the chain: half the texel at
// "_Level", half the mean of the six face centres there.
const char* const kTraceableCubeBlurProgram = KOVEX_CUBE_FACE_VERTEX_STAGE
    "#ifdef FRAGMENT\n"
    "uniform highp float _Level;\n"
    "uniform lowp samplerCube _MainTex;\n"
    "in highp vec3 dir;\n"
    "out mediump vec4 fragColor;\n"
    "void main() {\n"
    "  highp vec4 mean = (textureLod(_MainTex, vec3(1, 0, 0), _Level) + textureLod(_MainTex, vec3(-1, 0, 0), _Level)\n"
    "    + textureLod(_MainTex, vec3(0, 1, 0), _Level) + textureLod(_MainTex, vec3(0, -1, 0), _Level)\n"
    "    + textureLod(_MainTex, vec3(0, 0, 1), _Level) + textureLod(_MainTex, vec3(0, 0, -1), _Level)) / 6.0;\n"
    "  fragColor = mix(textureLod(_MainTex, dir, _Level), mean, 0.5);\n"
    "}\n"
    "#endif\n";

enum TestProgram
{
    kFlatProgram,
    kReflectiveProgramIndex,
    kBlitProgramIndex,
    kCubeCopyProgramIndex,
    kCubeBlurProgramIndex,
    kCubeBlendProgramIndex,
};

std::string ShaderText(const char* name, int program)
{
    // The copy declares "_MainTex": a blit sets the source only on a
    // material that has it, and would otherwise sample whatever texture the
    // unit held last.
    return std::string("Shader \"") + name + "\" {\n" +
           (program == kBlitProgramIndex ? "Properties {\n _MainTex (\"Texture\", 2D) = \"white\" {}\n}\n" : "") +
           "SubShader {\n Tags { \"Queue\" = \"Geometry\" }\n"
           " Pass {\n  Tags { \"LightMode\" = \"ForwardBase\" }\n  Cull Off\n" +
           (program >= kBlitProgramIndex ? "  ZTest Always\n  ZWrite Off\n" : "") +
           "  Program \"vp\" { SubProgram { GpuProgramIndex " + std::to_string(program * 2) +
           " } }\n  Program \"fp\" { SubProgram { GpuProgramIndex " + std::to_string(program * 2 + 1) +
           " } }\n }\n}\nFallback Off\n}\n";
}

ShaderAssetBuilder Programs()
{
    // The shipped copy, cube copy and cube blend programs; the blur is the
    // test's own, whose result the convolution checks can compute.
    std::vector<TestProgramSource> programs;
    for (const char* code : {kColourProgram, kReflectiveProgram, kBlitCopyProgram, kCubeCopyProgram,
                             kTraceableCubeBlurProgram, kCubeBlendProgram})
        programs.push_back({code, {}, {}});
    return BuildTestPrograms(programs);
}

const std::array<int, 3> kWallColours[6] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},
                                            {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};
const Vector3f kAxes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};

class ReflectionProbeGLESTest : public RenderLoopGLESTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(OpenScene({.targetSize = kSize, .releaseRenderTextures = true}));
        RegisterReflectionProbes();
        quality = dynamic_cast<QualitySettings*>(
            Object::Produce(QualitySettings::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
        ASSERT_NE(quality, nullptr);
        QualitySetting level;
        level.realtimeReflectionProbes = false;
        quality->SetLevels({level});
        quality->SetCurrentIndex(0);
        SetGlobalManager(kQualitySettings, quality);
    }
    void TearDown() override
    {
        GetReflectionProbes().Cleanup();
        CleanupBlitCopyMaterial();
        ForgetPublishedShaders();
        RenderLoopTest::TearDown();
        SetGlobalManager(kQualitySettings, nullptr);
        if (quality != nullptr)
            DestroyObjectImmediateChecked(quality, true);
        SetForwardReflectionHooks(ForwardReflectionHooks());
        SetDefaultReflectionHandler(nullptr);
        CameraRenderFunctions functions = GetRenderManager().GetCameraRenderFunctions();
        functions.updateReflectionProbes = nullptr;
        GetRenderManager().SetCameraRenderFunctions(functions);
        scene.Close();
    }

    // Six walls 2 units from the origin on the probe's layer; a camera that
    // does not see them looking at six reflective quads in two rows of
    // three, each looking up along one axis.
    Camera* MakeScene()
    {
        Shader* flat = MakeShader(ShaderText("Test/Flat", kFlatProgram), &TestPrograms());
        Shader* reflective = MakeShader(ShaderText("Test/Reflective", kReflectiveProgramIndex), &TestPrograms());
        Publish("Hidden/BlitCopy", kBlitProgramIndex);
        Mesh* quad = MakeQuad();
        for (int face = 0; face < 6; ++face)
        {
            Kovex::Material* material = MakeMaterial(*flat);
            material->SetColor(FastPropertyName(FastPropertyName::GetID("_Color")),
                               ColorRGBAf(kWallColours[face][0] / 255.0f, kWallColours[face][1] / 255.0f,
                                          kWallColours[face][2] / 255.0f, 1));
            MeshRenderer* wall = MakeMeshRenderer(*quad, *material, kAxes[face] * 2.0f);
            wall->GetGameObject().SetLayer(kWallLayer);
            Transform* transform = dynamic_cast<Transform*>(wall->GetGameObject().GetTransform());
            if (kAxes[face].x != 0)
                transform->SetRotation(Quaternionf(0, 0.70710678f, 0, 0.70710678f));
            else if (kAxes[face].y != 0)
                transform->SetRotation(Quaternionf(0.70710678f, 0, 0, 0.70710678f));
            transform->SetLocalScale(Vector3f(6, 6, 6));
        }
        for (int face = 0; face < 6; ++face)
        {
            Kovex::Material* material = MakeMaterial(*reflective);
            material->SetColor(FastPropertyName(FastPropertyName::GetID("_Dir")),
                               ColorRGBAf(kAxes[face].x, kAxes[face].y, kAxes[face].z, 0));
            MeshRenderer* mirror = MakeMeshRenderer(*quad, *material, MirrorPosition(face));
            dynamic_cast<Transform*>(mirror->GetGameObject().GetTransform())
                ->SetLocalScale(Vector3f(kMirrorSize, kMirrorSize, kMirrorSize));
        }
        Camera* camera = MakeCamera(Vector3f(0, 0, -1.5f), colour, depth);
        camera->SetClearFlags(kClearSolidColor);
        camera->SetBackgroundColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 1));
        camera->SetNear(0.1f);
        camera->SetCullingMask(~(1u << kWallLayer));

        probe.position = Vector3f(0, 0, 0);
        probe.resolution = 16;
        probe.cullingMask = 1u << kWallLayer;
        probe.nearClip = 0.1f;
        probe.farClip = 10.0f;
        GetReflectionProbes().AddProbe(probe);
        return camera;
    }

    static const ShaderAssetBuilder& TestPrograms()
    {
        static const ShaderAssetBuilder programs = Programs();
        return programs;
    }
    void Publish(const char* name, int program)
    {
        PublishShaderByName(*MakeShader(ShaderText(name, program), &TestPrograms()), name);
    }
    void PublishCubeShaders()
    {
        Publish("Hidden/CubeCopy", kCubeCopyProgramIndex);
        Publish("Hidden/CubeBlur", kCubeBlurProgramIndex);
        Publish("Hidden/CubeBlend", kCubeBlendProgramIndex);
    }

    RenderTexture* MakeCube(int size, bool mips)
    {
        RenderTexture* texture = dynamic_cast<RenderTexture*>(
            Object::Produce(RenderTexture::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
        made.insert(made.begin(), texture);
        texture->SetWidth(size);
        texture->SetHeight(size);
        texture->SetColorFormat(0);
        texture->SetDepthFormat(0);
        texture->SetDimension(kTexDimCube);
        texture->SetMipMap(mips);
        texture->SetAutoGenerateMips(false);
        EXPECT_TRUE(texture->Create());
        return texture;
    }
    // Level 0 of each face cleared to its colour.
    void FillFaces(RenderTexture* texture, const std::array<int, 3> (&colours)[6])
    {
        for (int face = 0; face < 6; ++face)
        {
            RenderTexture::SetActive(texture, 0, face, 0);
            const float c[4] = {colours[face][0] / 255.0f, colours[face][1] / 255.0f, colours[face][2] / 255.0f, 1};
            gles->Clear(1, c, 1.0f, 0);
        }
        RenderTexture::SetActive(nullptr, 0, -1, 0);
    }
    // The centre texel of one face at one mip level (face -1: a flat texture).
    std::array<int, 3> ReadCubeTexel(RenderTexture* texture, int mip, int face)
    {
        const int size = std::max(texture->GetDataWidth() >> mip, 1);
        RenderTexture::SetActive(texture, mip, face, 0);
        std::vector<uint8_t> pixels(size_t(size) * size * 4);
        GfxReadbackImage image{size, size, size * 4, 4, pixels.data()};
        EXPECT_TRUE(gles->ReadbackImage(image, 0, 0, size, size, 0, 0));
        RenderTexture::SetActive(nullptr, 0, -1, 0);
        const uint8_t* p = &pixels[(size_t(size / 2) * size + size / 2) * 4];
        return {p[0], p[1], p[2]};
    }

    static Vector3f MirrorPosition(int face)
    {
        return Vector3f(float(face % 3 - 1) * 0.6f, face < 3 ? 0.35f : -0.35f, 0);
    }
    // The pixel at the centre of a mirror, seen from the camera 1.5 units
    // in front with its 60-degree field of view (rows count from the bottom).
    static std::array<int, 2> MirrorPixel(int face)
    {
        const Vector3f p = MirrorPosition(face);
        const float halfExtent = 1.5f * 0.57735027f;
        return {int(kSize * 0.5f * (1.0f + p.x / halfExtent)), int(kSize * 0.5f * (1.0f + p.y / halfExtent))};
    }

    std::array<int, 3> PixelAt(const std::vector<uint8_t>& pixels, int x, int y)
    {
        const uint8_t* p = &pixels[(size_t(y) * kSize + x) * 4];
        return {p[0], p[1], p[2]};
    }

    QualitySettings* quality = nullptr;
    ReflectionProbe probe;
};

void ExpectNearColour(const std::array<int, 3>& actual, const std::array<int, 3>& expected, const char* what)
{
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(actual[c], expected[c], 12) << what << " channel " << c;
}

TEST_F(ReflectionProbeGLESTest, ARendererDrawsTheColourOfTheProbeCube)
{
    MakeScene();
    // Realtime probes are off in the quality level: nothing renders and the
    // quads see the default black reflection.
    GetRenderManager().RenderOffscreenCameras();
    EXPECT_FALSE(probe.realtimeValid);
    EXPECT_TRUE(probe.queued);
    GetRenderManager().RenderCameras(0);
    std::vector<uint8_t> pixels = ReadColourTargetGLES(*gles, kSize);
    for (int face = 0; face < 6; ++face)
    {
        const std::array<int, 2> at = MirrorPixel(face);
        ExpectNearColour(PixelAt(pixels, at[0], at[1]), {0, 0, 0}, "before the probe rendered");
    }

    QualitySetting level = quality->GetCurrent();
    level.realtimeReflectionProbes = true;
    quality->SetLevels({level});
    GetRenderManager().RenderOffscreenCameras();
    ASSERT_TRUE(probe.realtimeValid);
    ASSERT_NE(probe.realtimeTexture, nullptr);
    EXPECT_EQ(probe.realtimeTexture->GetDimension(), kTexDimCube);
    EXPECT_EQ(ReflectionProbeRenderCount(), 0);
    GetRenderManager().RenderCameras(0);
    pixels = ReadColourTargetGLES(*gles, kSize);
    // Each mirror finds the wall the probe saw along its axis (not the grey
    // background, not the black default, not one face for every direction).
    const char* const axisNames[6] = {"+x", "-x", "+y", "-y", "+z", "-z"};
    for (int face = 0; face < 6; ++face)
    {
        const std::array<int, 2> at = MirrorPixel(face);
        ExpectNearColour(PixelAt(pixels, at[0], at[1]), kWallColours[face], axisNames[face]);
    }
}

// Time-sliced probes spread their render over frames: all faces then the
// two filter steps (3 frames), or one face a frame (8 frames). A request
// while queued is ignored unless forced.
TEST_F(ReflectionProbeGLESTest, TimeSlicedProbesFinishAfterTheirSteps)
{
    MakeScene();
    QualitySetting level = quality->GetCurrent();
    level.realtimeReflectionProbes = true;
    quality->SetLevels({level});
    struct Case
    {
        int timeSlicing;
        int frames;
    };
    for (const Case& c : {Case{ReflectionProbe::kAllFacesAtOnce, 3}, Case{ReflectionProbe::kIndividualFaces, 8}})
    {
        SCOPED_TRACE(c.timeSlicing);
        probe.refreshMode = 0;
        probe.realtimeValid = false;
        probe.timeSlicing = c.timeSlicing;
        ReflectionProbes& probes = GetReflectionProbes();
        probes.QueueProbeRender(probe, c.timeSlicing, nullptr, true);
        EXPECT_EQ(probes.GetQueuedRequestCount(), size_t(c.frames));
        probes.QueueProbeRender(probe, c.timeSlicing, nullptr, false);
        EXPECT_EQ(probes.GetQueuedRequestCount(), size_t(c.frames));
        for (int frame = 1; frame < c.frames; ++frame)
            probes.Update();
        EXPECT_FALSE(probe.realtimeValid);
        probes.Update();
        EXPECT_TRUE(probe.realtimeValid);
        EXPECT_FALSE(probe.queued);
        EXPECT_EQ(probes.GetQueuedRequestCount(), 0u);
    }
}

// A probe leaving the list takes its waiting requests and its cube with it.
TEST_F(ReflectionProbeGLESTest, ARemovedProbeLeavesNoRequests)
{
    MakeScene();
    ReflectionProbes& probes = GetReflectionProbes();
    probes.QueueProbeRender(probe, ReflectionProbe::kIndividualFaces, nullptr, true);
    ASSERT_GT(probes.GetQueuedRequestCount(), 0u);
    probes.RemoveProbe(probe);
    EXPECT_EQ(probes.GetQueuedRequestCount(), 0u);
    EXPECT_EQ(probe.index, -1);
    // Not listed: a new request is dropped.
    probes.QueueProbeRender(probe, ReflectionProbe::kNoTimeSlicing, nullptr, true);
    EXPECT_EQ(probes.GetQueuedRequestCount(), 0u);
    EXPECT_EQ(probes.GetDefaultBlendData().slots[0].textureID, probes.GetProbeTextureID(ReflectionProbe()));
}
} // namespace

namespace
{
const std::array<int, 3> kOtherColours[6] = {{0, 0, 0},   {255, 255, 255}, {255, 0, 0},
                                             {0, 0, 255}, {128, 128, 128}, {0, 255, 0}};

std::array<int, 3> Mix(const std::array<int, 3>& a, const std::array<int, 3>& b, float t)
{
    return {int(a[0] + (b[0] - a[0]) * t + 0.5f), int(a[1] + (b[1] - a[1]) * t + 0.5f),
            int(a[2] + (b[2] - a[2]) * t + 0.5f)};
}

// Level k of the test blur's chain over the wall colours, read at a
// fractional level as trilinear filtering does: 2^-k F + (1 - 2^-k) M,
// with M the mean of the six faces, up to level 4 of a 16 cube.
std::array<int, 3> ChainColour(int face, float level)
{
    std::array<int, 3> out;
    for (int k = 0; k < 3; ++k)
    {
        float mean = 0;
        for (const std::array<int, 3>& c : kWallColours)
            mean += c[k] / 6.0f;
        const auto at = [&](int l) { return std::ldexp(1.0f, -l) * (kWallColours[face][k] - mean) + mean; };
        const int low = std::min(int(level), 4);
        const float f = level - float(low);
        out[k] = int(at(low) + (at(std::min(low + 1, 4)) - at(low)) * f + 0.5f);
    }
    return out;
}

// The final levels of a 16 cube read the chain at these levels.
float FinalSampleLevel(int level)
{
    return std::clamp(ConvolutionSampleLevel(16, level), 0.0f, 4.0f);
}

// Without the hidden shaders the routines draw nothing and say so; with
// them a blend at 0.25 holds 0.75 A + 0.25 B in every level and face of the
// target.
TEST_F(ReflectionProbeGLESTest, CubeBlendMixesTwoCubesIntoEveryLevelAndFace)
{
    RenderTexture* a = MakeCube(16, false);
    RenderTexture* b = MakeCube(16, false);
    RenderTexture* target = MakeCube(16, true);
    FillFaces(a, kWallColours);
    FillFaces(b, kOtherColours);
    EXPECT_FALSE(CubeBlend(a, b, target, 0.25f));
    EXPECT_EQ(ConvolveCubemap(a, b, true, 63, 1, 1, false), -1);
    EXPECT_EQ(ConvolveCubemap(a, nullptr, true, 63, 1, 1, false), -1);

    PublishCubeShaders();
    EXPECT_FALSE(CubeBlend(a, nullptr, target, 0.25f));
    ASSERT_TRUE(CubeBlend(a, b, target, 0.25f));
    for (int mip = 0; mip < 5; ++mip)
        for (int face = 0; face < 6; ++face)
            ExpectNearColour(ReadCubeTexel(target, mip, face), Mix(kWallColours[face], kOtherColours[face], 0.25f),
                             ("mip " + std::to_string(mip) + " face " + std::to_string(face)).c_str());
    // The weight is clamped: above 1 the target is B.
    ASSERT_TRUE(CubeBlend(a, b, target, 3.0f));
    ExpectNearColour(ReadCubeTexel(target, 2, 4), kOtherColours[4], "weight 3");
}

// The manager's two steps on a 16 cube: level 1 blurred from level 0, then
// levels 2..4 each from the one above, gathered in the scratch cube and
// resampled at the glossiness levels. The test blur takes half of each
// texel and half of the six faces' mean M, so chain level k of face f is
// 2^-k F + (1 - 2^-k) M.
TEST_F(ReflectionProbeGLESTest, ConvolutionBlursEachLevelFromTheOneAbove)
{
    PublishCubeShaders();
    RenderTexture* source = MakeCube(16, true);
    RenderTexture* scratch = MakeCube(16, true);
    FillFaces(source, kWallColours);
    EXPECT_EQ(ConvolveCubemap(source, scratch, true, 63, 1, 1, false), 0);
    for (int face = 0; face < 6; ++face)
    {
        ExpectNearColour(ReadCubeTexel(source, 0, face), kWallColours[face], "level 0 stays");
        ExpectNearColour(ReadCubeTexel(source, 1, face), ChainColour(face, 1), "first step, level 1");
    }
    EXPECT_EQ(ConvolveCubemap(source, scratch, true, 63, 2, -1, true), 1);
    EXPECT_EQ(source->GetFilterMode(), 2);
    for (int level = 1; level <= 4; ++level)
    {
        for (int face = 0; face < 6; ++face)
            ExpectNearColour(ReadCubeTexel(source, level, face), ChainColour(face, FinalSampleLevel(level)),
                             ("level " + std::to_string(level) + " face " + std::to_string(face)).c_str());
    }
}
// With the hidden cube shaders a probe's own cube has the filtered levels
// once it has rendered, and ends trilinear; the pool keeps one scratch cube
// for the next render.
TEST_F(ReflectionProbeGLESTest, AProbeCubeGetsItsFilteredLevels)
{
    PublishCubeShaders();
    MakeScene();
    QualitySetting level = quality->GetCurrent();
    level.realtimeReflectionProbes = true;
    quality->SetLevels({level});
    GetRenderManager().RenderOffscreenCameras();
    ASSERT_TRUE(probe.realtimeValid);
    RenderTexture* cube = probe.realtimeTexture;
    ASSERT_TRUE(cube->HasMipMap());
    EXPECT_EQ(cube->GetFilterMode(), 2);
    EXPECT_EQ(probe.renderData, nullptr);
    for (int mip = 0; mip <= 4; ++mip)
        for (int face = 0; face < 6; ++face)
            ExpectNearColour(ReadCubeTexel(cube, mip, face),
                             mip == 0 ? kWallColours[face] : ChainColour(face, FinalSampleLevel(mip)),
                             ("mip " + std::to_string(mip) + " face " + std::to_string(face)).c_str());
}
// The scene's settings hand their reflection cubemap and intensity to the
// default record, which every renderer without probes gets: the custom
// cubemap in mode 1, the sky's generated one in mode 0 (none here, so the
// black cube).
TEST_F(ReflectionProbeGLESTest, TheScenesReflectionMakesTheDefaultRecord)
{
    RenderSettings* settings = dynamic_cast<RenderSettings*>(
        Object::Produce(RenderSettings::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
    ASSERT_NE(settings, nullptr);
    made.insert(made.begin(), settings);
    Cubemap* custom =
        dynamic_cast<Cubemap*>(Object::Produce(Cubemap::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
    made.insert(made.begin(), custom);
    ASSERT_TRUE(custom->InitTexture(4, 4, kTexFormatARGB32, 0));
    settings->m_DefaultReflectionMode = 1;
    settings->m_CustomReflection = PPtr<Cubemap>(custom);
    settings->m_ReflectionIntensity = 0.5f;
    settings->Apply();
    const ReflectionProbeBlendData& data = GetReflectionProbes().GetDefaultBlendData();
    for (const ProbeSlot& slot : data.slots)
    {
        EXPECT_EQ(slot.textureID, custom->GetTextureID());
        EXPECT_FLOAT_EQ(slot.hdrDecode.x, 0.5f);
    }
    settings->m_DefaultReflectionMode = 0;
    settings->Apply();
    EXPECT_EQ(GetReflectionProbes().GetDefaultBlendData().slots[0].textureID, GetBuiltinBlackCubeTextureID());
}
class ReflectionProbeBounceTest : public ReflectionProbeGLESTest
{
protected:
    void SetUp() override
    {
        ReflectionProbeGLESTest::SetUp();
        // The black a one-bounce render samples is the built-in black cube.
        InitBuiltinTextures();
        ASSERT_NE(GetBuiltinBlackCubeTextureID(), TextureID());
        settings = dynamic_cast<RenderSettings*>(
            Object::Produce(RenderSettings::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
        ASSERT_NE(settings, nullptr);
        SetGlobalManager(kRenderSettings, settings);
        QualitySetting level = quality->GetCurrent();
        level.realtimeReflectionProbes = true;
        quality->SetLevels({level});
    }
    void TearDown() override
    {
        SetGlobalManager(kRenderSettings, nullptr);
        if (settings != nullptr)
            DestroyObjectImmediateChecked(settings, true);
        ReflectionProbeGLESTest::TearDown();
    }
    // A mirror the probe sees in front of the +z wall, looking up the probe
    // cube towards -z.
    void AddMirrorThatTheProbeSees()
    {
        Shader* reflective = MakeShader(ShaderText("Test/SeenMirror", kReflectiveProgramIndex), &TestPrograms());
        Kovex::Material* material = MakeMaterial(*reflective);
        material->SetColor(FastPropertyName(FastPropertyName::GetID("_Dir")), ColorRGBAf(0, 0, -1, 0));
        MeshRenderer* mirror = MakeMeshRenderer(*MakeQuad(), *material, Vector3f(0, 0, 1));
        mirror->GetGameObject().SetLayer(kWallLayer);
        dynamic_cast<Transform*>(mirror->GetGameObject().GetTransform())->SetLocalScale(Vector3f(0.5f, 0.5f, 0.5f));
    }
    void RenderProbe(int bounces)
    {
        settings->m_ReflectionBounces = bounces;
        GetReflectionProbes().QueueProbeRender(probe, ReflectionProbe::kNoTimeSlicing, nullptr, true);
        GetReflectionProbes().Update();
    }

    RenderSettings* settings = nullptr;
};

constexpr int kFacePlusZ = 4;
const std::array<int, 3> kBlack = {0, 0, 0};

// With two bounces the second sees the mirror showing the first bounce's
// -z wall. With one bounce every probe is black while the probe renders, so
// the mirror it sees is black, even with a finished cube from before.
TEST_F(ReflectionProbeBounceTest, AProbeWithTwoBouncesSeesTheMirrorThatOneBounceSeesBlack)
{
    MakeScene();
    probe.refreshMode = 0;
    AddMirrorThatTheProbeSees();
    RenderProbe(2);
    ASSERT_TRUE(probe.realtimeValid);
    ExpectNearColour(ReadCubeTexel(probe.realtimeTexture, 0, kFacePlusZ), kWallColours[5], "two bounces");
    RenderProbe(1);
    ExpectNearColour(ReadCubeTexel(probe.realtimeTexture, 0, kFacePlusZ), kBlack, "one bounce");
    // The faces around the mirror are the walls either way.
    ExpectNearColour(ReadCubeTexel(probe.realtimeTexture, 0, 0), kWallColours[0], "+x wall");
}

// A render queued with a target texture goes into it: the probe keeps no
// realtime cube of its own and samples black.
TEST_F(ReflectionProbeBounceTest, ARenderWithATargetTextureFillsItInsteadOfTheProbe)
{
    PublishCubeShaders();
    MakeScene();
    probe.refreshMode = 0;
    RenderTexture* target = MakeCube(16, true);
    GetReflectionProbes().QueueProbeRender(probe, ReflectionProbe::kNoTimeSlicing, target, true);
    GetReflectionProbes().Update();
    for (int face = 0; face < 6; ++face)
        ExpectNearColour(ReadCubeTexel(target, 0, face), kWallColours[face], "target face");
    EXPECT_EQ(probe.realtimeTexture, nullptr);
    EXPECT_FALSE(probe.queued);
    EXPECT_EQ(GetReflectionProbes().GetProbeTextureID(probe), int32_t(GetBuiltinBlackCubeTextureID()));
}

// A card probe at the centre facing +z looks back along -z: its flat
// texture shows the -z wall; its card record holds its axes over its size.
TEST_F(ReflectionProbeBounceTest, ACardProbeRendersTheViewAlongItsAxis)
{
    MakeScene();
    GetReflectionProbes().RemoveProbe(probe);
    ReflectionProbe card;
    card.type = ReflectionProbe::kCard;
    card.refreshMode = 0;
    card.resolution = 16;
    card.cullingMask = 1u << kWallLayer;
    card.nearClip = 0.1f;
    card.farClip = 10.0f;
    card.scale = Vector3f(2, 4, 1);
    GetReflectionProbes().AddProbe(card);
    ASSERT_EQ(GetReflectionProbes().GetCardData().size(), 1u);
    const ReflectionProbeCardData& data = GetReflectionProbes().GetCardData()[0];
    EXPECT_FLOAT_EQ(data.right.x, 0.5f);
    EXPECT_FLOAT_EQ(data.up.y, 0.25f);
    EXPECT_EQ(data.textureID, int32_t(GetBuiltinBlackTextureID()));
    EXPECT_FLOAT_EQ(GetReflectionProbes().GetCardFrames()[0].forward.z, 1.0f);

    GetReflectionProbes().QueueProbeRender(card, ReflectionProbe::kNoTimeSlicing, nullptr, true);
    GetReflectionProbes().Update();
    ASSERT_TRUE(card.realtimeValid);
    ASSERT_NE(card.realtimeTexture, nullptr);
    EXPECT_EQ(card.realtimeTexture->GetDimension(), kTexDim2D);
    ExpectNearColour(ReadCubeTexel(card.realtimeTexture, 0, -1), kWallColours[5], "card view");
    EXPECT_EQ(GetReflectionProbes().GetCardData()[0].textureID, int32_t(card.realtimeTexture->GetTextureID()));
    GetReflectionProbes().RemoveProbe(card);
}
} // namespace
