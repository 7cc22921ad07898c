// A frame a script builds through the engine assembly: 10,000 material
// colours set by property name (Material.SetColor(string, Color), which
// interns the name on every call) over 20 materials, then Camera.Render of
// an orthographic camera over 2,000 cubes on llvmpipe; beside the same frame
// built by native calls (Material::SetColor with the property ID, the
// camera's standalone render, as Camera.Render). Both sides draw one frame
// first: the read-backs must be the same pixels, with cubes in them, both
// must have drawn every cube and left every material the same colour, or
// there is no ratio. Before each side's last timed frame (outside the
// timing) the materials go back to white, the target is filled with another
// colour and the device's counts are cleared; after it, that frame must have
// drawn every cube, left the other side's pixels of that check and every
// material its colour, or that side fails.
//
// Where a frame's time goes, on two cores: the render is the same call on
// both sides (and the camera now skips sorting a scene that did not
// change). The script's extra is its 10,000 by-name sets: each crosses the
// binding, turns the managed name into text and interns it. The interning
// walked an ordered map of every property name (0.37 ms a frame, most of it
// string comparisons); it is now a hash lookup behind a one-name memory of the
// last text asked for, which answers the same name set again with one
// comparison. What is left, about 0.25 ms a frame, is 25 ns a set: the
// binding's class check on the material, copying the name's characters out
// of the managed string and the lookup, beside the native side's plain
// property write; the driver's share moves by as much between runs. The
// ratio is near 0.94 (0.90 before), short of 0.95 in some runs: what bounds
// it is that per-call cost of the bridge.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistration.h"
#include "Runtime/Camera/Effects/CameraEffectsBindings.h"
#include "Runtime/Camera/Effects/CameraStandaloneRenders.h"
#include "Runtime/Camera/RenderLoops/CameraRendering.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Startup/ModuleLifecycle.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Lighting/LightingRegistration.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/Lifecycle/AddComponent.h"
#include "Runtime/Objects/ObjectModelStartup.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/Startup/RegisteredClasses.h"
#include "Runtime/Renderers/Managed/RenderingBindings.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Scripting/ObjectScriptingBridge.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingStartup.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Runtime/ShaderAssetBuilder.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "bench/support/LastIteration.h"
#include "bench/support/RatioReporter.h"
#include "bench/support/gfx/SpoiledTarget.h"
#include "bench/support/SamePixels.h"
#include "bench/support/scenes/CubeGridScene.h"
#include "scripts/engine/Camera.h"
#include "scripts/engine/KovexEngineAssembly.h"
#include "tests/support/GLESScene/GLESScene.h"
#include "tests/support/GfxDevice/GLESTestPrograms.h"
#include "tools/make-engine-data/FirstLevelScene.h"

namespace
{
constexpr int kColourSets = 10000;

// The object model with the rendering classes, camera rendering, and the
// runtime with the engine's assembly and its rendering calls.
void StartEngine()
{
    static const bool started = []
    {
        StartCubeGridObjectModel();
        KovexEngine::RegisterKovexEngineAssembly();
        RegisterRenderingInternalCalls();
        EnterCameraEffectInternalCalls();
        const char* argv[] = {""};
        InitializeZarvik("", "", 1, argv);
        PublishObjectScripting();
        auto* manager = static_cast<MonoManager*>(
            Object::Produce(kClassMonoManager, 0, MemLabel::BaseObject, kCreateObjectDefault));
        manager->GetAssemblyNames().push_back(EngineString("KovexEngine.dll"));
        manager->AwakeFromLoad(0);
        return true;
    }();
    (void)started;
}

// The colour of the i-th set: the last sets leave each material its own.
ColorRGBAf ColourOfSet(int i)
{
    const int m = i % kMaterials;
    const float shade = float(i / kMaterials) / float(kColourSets / kMaterials);
    return ColorRGBAf(float(m % 5) / 4, float(m / 5) / 3, shade, 1);
}

class RenderingBenchScene : public CubeGridScene
{
public:
    bool Open()
    {
        StartEngine();
        if (!OpenCubeGrid())
            return false;
        cameraWrapper_ = static_cast<KovexEngine::Camera*>(GetOrCreateScriptingWrapper(camera_));
        colourName_ = zarvik_string_new("_Color");
        for (Kovex::Material* material : materials_)
            materialWrappers_.push_back(static_cast<KovexEngine::Material*>(GetOrCreateScriptingWrapper(material)));
        return cameraWrapper_ != nullptr && materialWrappers_.back() != nullptr;
    }

    // The script: colours by name through the managed API, then the render.
    void ScriptFrame()
    {
        device_->BeginFrame();
        for (int i = 0; i < kColourSets; ++i)
        {
            const ColorRGBAf c = ColourOfSet(i);
            KovexEngine::Material_SetColor(materialWrappers_[size_t(i % kMaterials)], colourName_,
                                           KovexEngine::Color{c.r, c.g, c.b, c.a}, nullptr);
        }
        KovexEngine::Camera_Render(cameraWrapper_, nullptr);
        device_->EndFrame();
        device_->FinishRendering();
    }

    // The same frame by native calls.
    void NativeFrame()
    {
        device_->BeginFrame();
        const FastPropertyName colourName(FastPropertyName::GetID("_Color"));
        for (int i = 0; i < kColourSets; ++i)
            materials_[size_t(i % kMaterials)]->SetColor(colourName, ColourOfSet(i));
        // What the script's Camera.Render does: the standalone render.
        CameraStandaloneRender(*camera_, 2, nullptr, nullptr);
        device_->EndFrame();
        device_->FinishRendering();
    }

    // Every material back to white, so that a frame must set them all.
    void ResetColours()
    {
        const FastPropertyName colourName(FastPropertyName::GetID("_Color"));
        for (Kovex::Material* material : materials_)
            material->SetColor(colourName, ColorRGBAf(1, 1, 1, 1));
    }

    std::vector<Vector4f> Colours()
    {
        const FastPropertyName colourName(FastPropertyName::GetID("_Color"));
        std::vector<Vector4f> colours;
        for (Kovex::Material* material : materials_)
            colours.push_back(material->GetVector(colourName));
        return colours;
    }

    int DrawCallsOf(bool script)
    {
        device_->GetFrameStats().ResetFrameStats();
        script ? ScriptFrame() : NativeFrame();
        return DrawCalls();
    }

    // Since the counts were last cleared.
    int DrawCalls() { return device_->GetFrameStats().counters.drawCalls.calls; }

    // White materials, a magenta target and no draws counted: what the next
    // frame leaves is its own.
    void SpoilFrame()
    {
        ResetColours();
        SpoilColourSurface(*device_, colour_);
        device_->GetFrameStats().ResetFrameStats();
    }

private:
    std::vector<KovexEngine::Material*> materialWrappers_;
    KovexEngine::Camera* cameraWrapper_ = nullptr;
    ZarvikString* colourName_ = nullptr;
};

RenderingBenchScene* GetScene()
{
    static RenderingBenchScene* scene = []
    {
        auto* s = new RenderingBenchScene();
        if (!s->Open())
        {
            delete s;
            return static_cast<RenderingBenchScene*>(nullptr);
        }
        return s;
    }();
    return scene;
}

bool g_SameWork = false;
// What the check before timing read back: the pixels of the script's frame,
// of the native one, and the materials' colours both left.
std::vector<uint8_t> g_ScriptPixels, g_NativePixels;
std::vector<Vector4f> g_Colours;

void Frames(benchmark::State& state, bool script)
{
    if (!g_SameWork)
    {
        state.SkipWithError("the two sides did not do the same work");
        return;
    }
    RenderingBenchScene& scene = *GetScene();
    RunSpoilingBeforeLast(
        state, [&] { script ? scene.ScriptFrame() : scene.NativeFrame(); }, [&] { scene.SpoilFrame(); });
    state.SetItemsProcessed(state.iterations() * kRenderers);
    const int calls = scene.DrawCalls();
    const bool samePixels = SamePixelsLit(scene.Pixels(), script ? g_NativePixels : g_ScriptPixels,
                                          script ? "by the script's last timed frame" : "by the last native frame",
                                          script ? "by native calls" : "by the script");
    if (calls != kRenderers || !samePixels || scene.Colours() != g_Colours)
    {
        std::printf("the last timed frame: %d draw calls, %s colours\n", calls,
                    scene.Colours() == g_Colours ? "the same" : "other");
        state.SkipWithError("the last timed frame differs from the other side's");
    }
}

BENCHMARK_CAPTURE(Frames, ours, true)->Name("ScriptFrame/ours")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Frames, native, false)->Name("ScriptFrame/native")->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RenderingBenchScene* opened = GetScene();
    if (opened == nullptr)
    {
        std::printf("no OpenGL ES device or engine assembly\n");
        return 1;
    }
    RenderingBenchScene& scene = *opened;
    scene.NativeFrame();
    const std::vector<uint8_t> native = scene.Pixels();
    const std::vector<Vector4f> colours = scene.Colours();
    scene.ResetColours();
    scene.ScriptFrame();
    const std::vector<uint8_t> script = scene.Pixels();
    const std::vector<Vector4f> scriptColours = scene.Colours();
    bool sameColours = colours.size() == scriptColours.size();
    for (size_t m = 0; sameColours && m < colours.size(); ++m)
        sameColours = colours[m] == scriptColours[m];
    const int nativeCalls = scene.DrawCallsOf(false);
    const int scriptCalls = scene.DrawCallsOf(true);
    g_SameWork = SamePixelsLit(script, native, "by the script", "by native calls") && sameColours &&
                 nativeCalls == kRenderers && scriptCalls == kRenderers;
    g_ScriptPixels = script;
    g_NativePixels = native;
    g_Colours = colours;
    std::printf("draw calls: native %d, script %d; same colours: %s\n", nativeCalls, scriptCalls,
                sameColours ? "yes" : "no");
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return g_SameWork && !reporter.Failed() ? 0 : 1;
}
