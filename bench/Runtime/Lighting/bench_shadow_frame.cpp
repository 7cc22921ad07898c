// One frame of 1,000 cubes standing on a ground plane under a directional
// light, through the camera's whole path on llvmpipe into a 320x320 target:
// with the light's hard shadows (4 cascades in a 2048 map) beside the same
// frame with its shadows off. Before timing, both sides draw once: the
// shadowed frame must have prepared one shadow map and drawn casters into it
// besides the cubes both frames draw. Each side then draws one more frame
// just before its timed ones, read back: its last timed frame, drawn over a
// target filled with another colour first, must hold the same pixels, every
// timed frame must have made the draw calls of that side's frame before
// timing, and the shadowed side must have prepared one shadow map a frame
// (the other none), or the run fails. (The pixels of the frame without
// shadows depend on what ran before it: the test shader samples the shadow
// map unconditionally, and with shadows off the last map drawn stays bound;
// in the first frame of the run none is, and every lit pixel of its cubes
// comes out other than in the later frames.) The ratio line pairs "ours"
// (shadows off) with "withshadows": it reads as frame time with shadows over
// frame time without.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/GraphicsSettings.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/Shadows/ShadowMaps.h"
#include "Runtime/Lighting/Shadows/ShadowsRegistration.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/Lifecycle/AddComponent.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Runtime/ShaderAssetBuilder.h"
#include "Runtime/Textures/Texture2D.h"
#include "bench/support/RatioReporter.h"
#include "bench/support/LastIteration.h"
#include "bench/support/SamePixels.h"
#include "bench/support/gfx/SpoiledTarget.h"
#include "bench/support/scenes/SceneBenchStartup.h"
#include "tests/support/GfxDevice/GLESTestPrograms.h"
#include "tools/make-engine-data/FirstLevelScene.h"

namespace
{
constexpr int kCasters = 1000;
constexpr int kSize = 320;

const char* const kLitProgram = KOVEX_TEST_SHADOW_RECEIVER_START_ES3
    "out highp vec4 shadowCoord;\n"
    "void main() { gl_Position = glstate_matrix_mvp * in_POSITION0;\n"
    "  shadowCoord = _World2Shadow * (_Object2World * in_POSITION0); }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "uniform mediump vec4 _Color;\n"
    "uniform highp vec4 _LightShadowData;\n"
    "uniform highp sampler2DShadow _ShadowMapTexture;\n"
    "in highp vec4 shadowCoord;\n"
    "out mediump vec4 fragColor;\n"
    "void main() {\n"
    "  highp float lit = texture(_ShadowMapTexture, shadowCoord.xyz / shadowCoord.w);\n"
    "  fragColor = vec4(_Color.rgb * (_LightShadowData.x + (1.0 - _LightShadowData.x) * lit), 1.0);\n"
    "}\n"
    "#endif\n";

const char* const kCasterProgram = "#version 300 es\n"
                                   "uniform highp mat4 glstate_matrix_mvp;\n"
                                   "uniform highp vec4 kovex_LightShadowBias;\n"
                                   "#ifdef VERTEX\n"
                                   "in highp vec4 in_POSITION0;\n"
                                   "void main() { gl_Position = glstate_matrix_mvp * in_POSITION0;\n"
                                   "  gl_Position.z += kovex_LightShadowBias.x * gl_Position.w; }\n"
                                   "#endif\n"
                                   "#ifdef FRAGMENT\n"
                                   "out mediump vec4 fragColor;\n"
                                   "void main() { fragColor = vec4(1.0); }\n"
                                   "#endif\n";

const char* const kShaderText =
    "Shader \"Bench/Shadowed\" {\nProperties { _Color (\"Colour\", Color) = (1, 1, 1, 1) }\n"
    "SubShader {\n Tags { \"Queue\" = \"Geometry\" }\n"
    " Pass {\n  Tags { \"LightMode\" = \"ForwardBase\" }\n"
    "  Program \"vp\" { SubProgram { GpuProgramIndex 0 } }\n  Program \"fp\" { SubProgram { GpuProgramIndex 1 } }\n"
    " }\n"
    " Pass {\n  Tags { \"LightMode\" = \"ShadowCaster\" }\n"
    "  Program \"vp\" { SubProgram { GpuProgramIndex 2 } }\n  Program \"fp\" { SubProgram { GpuProgramIndex 3 } }\n"
    " }\n}\nFallback Off\n}\n";

void RegisterBenchClasses()
{
    RegisterFirstLevelSceneClasses();
    RegisterShadows();
}

void StartEngine()
{
    static const bool started = []
    {
        StartSceneBenchObjectModel(&RegisterBenchClasses);
        return true;
    }();
    (void)started;
}

template <class T>
T* Made(MemLabel label, int classID)
{
    return dynamic_cast<T*>(Object::Produce(classID, 0, label, kCreateObjectDefault));
}

class BenchScene
{
public:
    bool Open()
    {
        StartEngine();
        if (!scene_.Open({.targetSize = kSize}))
            return false;
        device_ = &scene_.Device();
        colour_ = scene_.Colour();
        depth_ = scene_.Depth();

        QualitySettings* quality = Made<QualitySettings>(MemLabel::BaseObject, QualitySettings::kClassID);
        QualitySetting level;
        level.pixelLightCount = 1;
        level.shadows = 1;
        level.shadowResolution = 3;
        level.shadowProjection = 1;
        level.shadowCascades = 4;
        level.shadowDistance = 40.0f;
        quality->SetLevels({level});
        quality->SetCurrentIndex(0);
        SetGlobalManager(kQualitySettings, quality);
        GraphicsSettings* graphics = Made<GraphicsSettings>(MemLabel::BaseObject, GraphicsSettings::kClassID);
        graphics->m_ShaderSettings.useScreenSpaceShadows = true;
        SetGlobalManager(kGraphicsSettings, graphics);

        programs_ = BuildTestPrograms({{kLitProgram, {}, {}}, {kCasterProgram, {}, {}}});
        Shader* shader = Made<Shader>(MemLabel::BaseObject, kClassShader);
        shader->SetCompiledBlob(programs_.Compressed(), programs_.DecodedSize());
        shader->SetScript(kShaderText);
        Kovex::Material* material = Kovex::Material::CreateMaterial(*shader, 0);
        material->SetColor(FastPropertyName(FastPropertyName::GetID("_Color")), ColorRGBAf(0.9f, 0.8f, 0.6f, 1));
        Mesh* cube = MakeBoxMesh(Vector3f(1, 1, 1));

        // A 40 x 25 field of cubes 1 apart on a ground slab, seen from above
        // and behind.
        auto add = [&](const Vector3f& position, const Vector3f& scale)
        {
            Kovex::GameObject* go = CreateGameObject("Cube", {"MeshFilter", "MeshRenderer"});
            dynamic_cast<MeshFilter*>(go->QueryComponentExactClassID(MeshFilter::kClassID))
                ->SetSharedMesh(cube->GetInstanceID());
            MeshRenderer* renderer =
                dynamic_cast<MeshRenderer*>(go->QueryComponentExactClassID(MeshRenderer::kClassID));
            renderer->SetMaterialCount(1);
            renderer->SetMaterial(material->GetInstanceID(), 0);
            Transform* transform = dynamic_cast<Transform*>(go->GetTransform());
            transform->SetPosition(position);
            transform->SetLocalScale(scale);
            return renderer;
        };
        add(Vector3f(0, -0.5f, 12), Vector3f(50, 1, 40))->SetCastShadows(0);
        for (int i = 0; i < kCasters; ++i)
            add(Vector3f(-20.0f + float(i % 40), 0.3f, float(i / 40)), Vector3f(0.4f, 0.6f, 0.4f));

        light_ =
            dynamic_cast<Light*>(CreateGameObject("Light", {"Light"})->QueryComponentExactClassID(Light::kClassID));
        light_->SetType(kLightDirectional);
        dynamic_cast<Transform*>(light_->GetGameObject().GetTransform())
            ->SetRotation(AxisAngle(Vector3f(1, 0, 0), 50.0f) * AxisAngle(Vector3f(0, 1, 0), 30.0f));
        SetShadows(true);

        Kovex::GameObject* cameraObject = CreateGameObject("Camera", {"Camera"});
        camera_ = dynamic_cast<Camera*>(cameraObject->QueryComponentExactClassID(Camera::kClassID));
        Transform* cameraTransform = dynamic_cast<Transform*>(cameraObject->GetTransform());
        cameraTransform->SetPosition(Vector3f(0, 8, -8));
        cameraTransform->SetRotation(AxisAngle(Vector3f(1, 0, 0), 30.0f));
        camera_->SetTargetBuffers(nullptr, 1, &colour_, depth_, nullptr);
        camera_->SetClearFlags(kClearSolidColor);
        camera_->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
        camera_->SetFar(60.0f);
        camera_->ResetAspect();
        return true;
    }

    void SetShadows(bool on)
    {
        ShadowSettings shadows;
        shadows.m_Type = on ? 1 : 0;
        shadows.m_Strength = 0.7f;
        light_->SetShadows(shadows);
    }

    void Frame()
    {
        device_->BeginFrame();
        GetRenderManager().RenderCameras(0);
        device_->EndFrame();
        device_->FinishRendering();
    }

    void SpoilFrame() { SpoilColourSurface(*device_, colour_); }

    void ResetDrawCalls() { device_->GetFrameStats().ResetFrameStats(); }
    // The draw calls made since the last reset.
    int64_t DrawCallsSinceReset() { return device_->GetFrameStats().counters.drawCalls.calls; }

    int DrawCalls()
    {
        ResetDrawCalls();
        Frame();
        return int(DrawCallsSinceReset());
    }

    std::vector<uint8_t> Pixels() { return ReadScenePixels(scene_); }

private:
    GLESScene scene_;
    GfxDeviceGLES* device_ = nullptr;
    RenderSurfaceHandle colour_, depth_;
    ShaderAssetBuilder programs_;
    Light* light_ = nullptr;
    Camera* camera_ = nullptr;
};

BenchScene* GetScene()
{
    static BenchScene* scene = []
    {
        BenchScene* s = new BenchScene();
        if (!s->Open())
        {
            delete s;
            return static_cast<BenchScene*>(nullptr);
        }
        return s;
    }();
    return scene;
}

bool g_SameWork = false;

// The draw calls of one frame of each side, counted before timing.
int g_PlainCalls = 0, g_ShadowedCalls = 0;

void Frames(benchmark::State& state, bool shadows)
{
    if (!g_SameWork)
    {
        state.SkipWithError("the two sides did not draw the same scene");
        return;
    }
    BenchScene& scene = *GetScene();
    scene.SetShadows(shadows);
    scene.Frame();
    const std::vector<uint8_t> before = scene.Pixels();
    scene.ResetDrawCalls();
    const uint64_t maps = GetPreparedShadowMapCount();
    RunSpoilingBeforeLast(
        state, [&] { scene.Frame(); }, [&] { scene.SpoilFrame(); });
    const int64_t frames = int64_t(state.iterations());
    const bool sameCalls = scene.DrawCallsSinceReset() == frames * (shadows ? g_ShadowedCalls : g_PlainCalls) &&
                           GetPreparedShadowMapCount() - maps == uint64_t(shadows ? frames : 0);
    if (!SamePixelsLit(scene.Pixels(), before,
                       shadows ? "by the shadowed timed frames" : "by the unshadowed timed frames",
                       "the same side's frame before timing") ||
        !sameCalls)
        state.SkipWithError("the timed frames drew other pixels, other draw calls or other shadow maps");
    state.SetItemsProcessed(state.iterations() * kCasters);
}

BENCHMARK_CAPTURE(Frames, ours, false)->Name("ShadowFrame1000/ours")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Frames, shadows, true)->Name("ShadowFrame1000/withshadows")->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    BenchScene* opened = GetScene();
    if (opened == nullptr)
    {
        std::printf("no OpenGL ES device\n");
        return 1;
    }
    BenchScene& scene = *opened;
    scene.SetShadows(false);
    const int plainCalls = scene.DrawCalls();
    const std::vector<uint8_t> plain = scene.Pixels();
    scene.SetShadows(true);
    const uint64_t before = GetPreparedShadowMapCount();
    const int shadowCalls = scene.DrawCalls();
    const bool prepared = GetPreparedShadowMapCount() == before + 1;
    const std::vector<uint8_t> shadowed = scene.Pixels();
    long differing = 0;
    for (size_t i = 0; i + 3 < plain.size() && plain.size() == shadowed.size(); i += 4)
        differing += shadowed[i] != plain[i] ? 1 : 0;
    // The same visible cubes in both; the shadowed frame also drew the
    // casters into the map. Its receivers sample the first cascade only (no
    // screen-space collection), so the picture need not differ.
    g_SameWork =
        prepared && plainCalls > 0 && shadowCalls > plainCalls && !plain.empty() && plain.size() == shadowed.size();
    std::printf("draw calls: no shadows %d, shadows %d (map: %d); pixels that differ %ld\n", plainCalls, shadowCalls,
                shadowCalls - plainCalls, differing);
    g_PlainCalls = plainCalls;
    g_ShadowedCalls = shadowCalls;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("(the ratio is the frame time with shadows over the frame time without)\n");
    return g_SameWork && !reporter.Failed() ? 0 : 1;
}
