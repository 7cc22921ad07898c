// A frame of 2,000 cubes (20 materials, each its own colour) into a 192x192
// target on llvmpipe: through the camera's whole path (culling, render
// objects, sorting, batching, drawing) beside the loop a user of the device
// would write: the renderers sorted by material once, before timing, then
// each material's pass set once and its cubes drawn through the same device,
// without culling or batching. Both sides draw
// one frame first: the read-backs must be the same pixels, with cubes in
// them, and both must have drawn every cube, or there is no ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistration.h"
#include "Runtime/Camera/RenderLoops/CameraRendering.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Startup/ModuleLifecycle.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Lighting/LightingRegistration.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshDrawing.h"
#include "Runtime/Objects/Lifecycle/AddComponent.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Objects/ObjectModelStartup.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/Startup/RegisteredClasses.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Runtime/ShaderAssetBuilder.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/Texture2D.h"
#include "bench/support/RatioReporter.h"
#include "bench/support/SamePixels.h"
#include "tests/support/GfxDevice/GLESTestPrograms.h"
#include "tests/support/GLESScene/GLESScene.h"
#include "tools/make-engine-data/FirstLevelScene.h"

namespace
{
constexpr int kRenderers = 2000;
constexpr int kMaterials = 20;
constexpr int kSize = 192;

const char* const kShaderText =
    "Shader \"Bench/Colour\" {\nProperties { _Color (\"Colour\", Color) = (1, 1, 1, 1) }\n"
    "SubShader {\n Tags { \"Queue\" = \"Geometry\" }\n Pass {\n  Tags { \"LightMode\" = \"ForwardBase\" }\n"
    "  Program \"vp\" { SubProgram { GpuProgramIndex 0 } }\n  Program \"fp\" { SubProgram { GpuProgramIndex 1 } }\n"
    " }\n}\nFallback Off\n}\n";

void RegisterBenchMessages()
{
    RegisterCameraMessages();
    RegisterLightingMessages();
}

void StartEngine()
{
    static const bool started = []
    {
        Thread::SetMainThreadID();
        InitializeModuleLifecycle(GetModuleLifecycleCallbacks());
        GetModuleLifecycleCallbacks().create.Invoke();
        ShaderKeywordMap::Initialize();
        ObjectModelStartupHooks hooks = EngineClassListHooks();
        hooks.registerClasses = &RegisterFirstLevelSceneClasses;
        hooks.registerMessages = &RegisterBenchMessages;
        InitializeObjectModel(hooks);
        InstallCameraRendering();
        return true;
    }();
    (void)started;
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

        programs_ = BuildTestPrograms({{kSolidColourProgramES3, {"_Color"}, {}}});
        shader_ = dynamic_cast<Shader*>(Object::Produce(kClassShader, 0, MemLabel::BaseObject, kCreateObjectDefault));
        shader_->SetCompiledBlob(programs_.Compressed(), programs_.DecodedSize());
        shader_->SetScript(kShaderText);
        const FastPropertyName colourName(FastPropertyName::GetID("_Color"));
        for (int m = 0; m < kMaterials; ++m)
        {
            Kovex::Material* material = Kovex::Material::CreateMaterial(*shader_, 0);
            material->SetColor(colourName, ColorRGBAf(float(m % 5) / 4, float(m / 5) / 3, 0.5f, 1));
            materials_.push_back(material);
        }
        cube_ = MakeBoxMesh(Vector3f(1, 1, 1));
        // A 50 x 40 grid of small cubes in front of an orthographic camera,
        // the material of each chosen so that neighbours differ.
        for (int i = 0; i < kRenderers; ++i)
        {
            Kovex::GameObject* go = CreateGameObject("Cube", {"MeshFilter", "MeshRenderer"});
            objects_.push_back(go);
            dynamic_cast<MeshFilter*>(go->QueryComponentExactClassID(MeshFilter::kClassID))
                ->SetSharedMesh(cube_->GetInstanceID());
            MeshRenderer* renderer =
                dynamic_cast<MeshRenderer*>(go->QueryComponentExactClassID(MeshRenderer::kClassID));
            renderer->SetMaterialCount(1);
            renderer->SetMaterial(materials_[size_t((i * 7) % kMaterials)]->GetInstanceID(), 0);
            Transform* transform = dynamic_cast<Transform*>(go->GetTransform());
            transform->SetPosition(
                Vector3f(-2.45f + 0.1f * float(i % 50), -1.95f + 0.1f * float(i / 50), 1.0f + 0.001f * float(i)));
            transform->SetLocalScale(Vector3f(0.06f, 0.06f, 0.06f));
            renderers_.push_back(renderer);
            transforms_.push_back(transform);
        }
        // The plain loop's order, worked out once: by material, then by
        // creation.
        for (int i = 0; i < kRenderers; ++i)
            plainOrder_.push_back({materials_[size_t((i * 7) % kMaterials)], transforms_[size_t(i)]});
        std::stable_sort(plainOrder_.begin(), plainOrder_.end(),
                         [](const PlainDraw& a, const PlainDraw& b) { return a.material < b.material; });
        Kovex::GameObject* cameraObject = CreateGameObject("Camera", {"Camera"});
        objects_.push_back(cameraObject);
        camera_ = dynamic_cast<Camera*>(cameraObject->QueryComponentExactClassID(Camera::kClassID));
        dynamic_cast<Transform*>(cameraObject->GetTransform())->SetPosition(Vector3f(0, 0, -5));
        camera_->SetTargetBuffers(nullptr, 1, &colour_, depth_, nullptr);
        camera_->SetClearFlags(kClearSolidColor);
        camera_->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
        camera_->SetOrthographic(true);
        camera_->SetOrthographicSize(2.5f);
        camera_->ResetAspect();
        return true;
    }

    void OursFrame()
    {
        device_->BeginFrame();
        GetRenderManager().RenderCameras(0);
        device_->EndFrame();
        device_->FinishRendering();
    }

    // The plain loop: target, clear, matrices, then per material its pass
    // and per renderer its mesh.
    void PlainFrame()
    {
        device_->BeginFrame();
        RenderSurfaceSetup setup;
        setup.color[0] = colour_;
        setup.depth = depth_;
        setup.colorCount = 1;
        setup.cubeFace = -1;
        device_->SetRenderTargets(setup);
        device_->SetViewport(RectInt{0, 0, kSize, kSize});
        const float black[4] = {0, 0, 0, 1};
        device_->Clear(7, black, 1.0f, 0);
        device_->SetProjectionMatrix(camera_->GetProjectionMatrix());
        device_->SetViewMatrix(camera_->GetWorldToCameraMatrix());
        Kovex::Material* current = nullptr;
        const ChannelAssigns* channels = nullptr;
        for (const PlainDraw& draw : plainOrder_)
        {
            if (draw.material != current)
            {
                current = draw.material;
                channels = current->SetPass(0, GetDefaultPassContext(), 0);
            }
            if (channels == nullptr)
                continue;
            Matrix4x4f world;
            draw.transform->GetLocalToWorldMatrix(world);
            device_->SetWorldMatrix(world);
            DrawMeshRaw(*channels, *cube_, 0);
        }
        device_->EndFrame();
        device_->FinishRendering();
    }

    int DrawCallsOf(bool ours)
    {
        device_->GetFrameStats().ResetFrameStats();
        ours ? OursFrame() : PlainFrame();
        return device_->GetFrameStats().counters.drawCalls.calls;
    }

    std::vector<uint8_t> Pixels()
    {
        bool read = false;
        std::vector<uint8_t> pixels = scene_.ReadTargets(&read);
        if (!read)
            pixels.clear();
        return pixels;
    }

private:
    struct PlainDraw
    {
        Kovex::Material* material;
        Transform* transform;
    };

    GLESScene scene_;
    GfxDeviceGLES* device_ = nullptr;
    RenderSurfaceHandle colour_, depth_;
    ShaderAssetBuilder programs_;
    Shader* shader_ = nullptr;
    std::vector<Kovex::Material*> materials_;
    Mesh* cube_ = nullptr;
    std::vector<Kovex::GameObject*> objects_;
    std::vector<MeshRenderer*> renderers_;
    std::vector<Transform*> transforms_;
    std::vector<PlainDraw> plainOrder_;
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

void Frames(benchmark::State& state, bool ours)
{
    if (!g_SameWork)
    {
        state.SkipWithError("the two sides did not draw the same picture");
        return;
    }
    BenchScene& scene = *GetScene();
    for (auto _ : state)
        ours ? scene.OursFrame() : scene.PlainFrame();
    state.SetItemsProcessed(state.iterations() * kRenderers);
}

BENCHMARK_CAPTURE(Frames, ours, true)->Name("ForwardFrame2000/ours")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Frames, plain, false)->Name("ForwardFrame2000/plainloop")->Unit(benchmark::kMillisecond);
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
    scene.PlainFrame();
    const std::vector<uint8_t> plain = scene.Pixels();
    scene.OursFrame();
    const std::vector<uint8_t> ours = scene.Pixels();
    const int plainCalls = scene.DrawCallsOf(false);
    const int oursCalls = scene.DrawCallsOf(true);
    g_SameWork = SamePixelsLit(ours, plain, "by the camera path", "the plain loop's") && plainCalls == kRenderers &&
                 oursCalls == kRenderers;
    std::printf("draw calls: plain %d, ours %d\n", plainCalls, oursCalls);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return g_SameWork && !reporter.Failed() ? 0 : 1;
}
