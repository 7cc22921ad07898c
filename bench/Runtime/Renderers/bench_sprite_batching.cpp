// A frame of 5,000 sprites (one quad each, its own position and colour) into
// a 64x64 render texture on llvmpipe: through the sprite renderers' batched
// path (render nodes, geometry jobs filling the per-frame vertex buffer, a
// few draws) beside what a program owning the same 5,000 sprites does each
// frame: place and colour every quad into one vertex buffer in one loop,
// upload it once through the same device and draw it in one call (the index
// buffer is built once: the quads never change topology). Before anything is
// timed both sides draw one frame; the read-backs must be the same pixels,
// with sprites lit, and the program's vertex bytes the ones the sprite
// renderers' vertex writer makes from their world matrices, or there is no
// ratio. After each side's timed frames its last frame, drawn over a target
// filled with another colour first (outside the timing), must have left the
// other side's pixels of that check, and the program's vertex bytes must
// still be the sprite renderers', or that side fails.
//
// Where a frame's time goes, on two cores: the draw and the wait for the
// rasteriser are the same on both sides, about 1.05 ms. Before them the
// engine spends about 0.45 ms on its 5,000 renderers: their render nodes
// (0.19 ms: each renderer's matrix, bounds, materials and property sheet
// read and the sheet held, one separate object after another), the batch's
// job records (0.05), the geometry jobs (0.14: each sprite's matrix made
// from its node's and its flips, its quad transformed, its indices offset),
// the upload (0.03) and the queue's clearing (0.03); the program's loop over
// two arrays takes 0.04 ms. The ratio stays near 0.74, short of 1: what
// bounds it is that per-renderer work, not the batching or the GL calls.
#include "Runtime/Camera/Base/RenderNode.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GpuProgramsGLES.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/VertexData.h"
#include "Runtime/Objects/Lifecycle/AddComponent.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Objects/ObjectModelStartup.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/Startup/RegisteredClasses.h"
#include "Runtime/Renderers/RendererClasses.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ProgramParameterValues.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/Texture2D.h"
#include "bench/support/LastIteration.h"
#include "bench/support/RatioReporter.h"
#include "bench/support/gfx/SpoiledTarget.h"
#include "bench/support/SamePixels.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr int kSprites = 5000;
constexpr int kSize = 64;

const char* const kVertexColourProgram =
    "#version 300 es\n"
    "uniform highp mat4 glstate_matrix_mvp;\n"
    "#ifdef VERTEX\n"
    "in highp vec4 in_POSITION0;\n"
    "in lowp vec4 in_COLOR0;\n"
    "out lowp vec4 colour;\n"
    "void main() { gl_Position = glstate_matrix_mvp * in_POSITION0; colour = in_COLOR0; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "in lowp vec4 colour;\n"
    "out mediump vec4 fragColor;\n"
    "void main() { fragColor = colour; }\n"
    "#endif\n";

void RegisterBenchClasses()
{
    RegisterShaderRuntimeClasses();
    RegisterTextureClasses();
    RegisterMeshClasses();
    RegisterRendererClasses();
}

void StartEngine()
{
    static const bool started = []
    {
        Thread::SetMainThreadID();
        GetMemoryManager().ThreadInitialize();
        RunInitCallbacks();
        ShaderKeywordMap::Initialize();
        ObjectModelStartupHooks hooks;
        hooks.registerClassList = &RegisterAllClasses;
        hooks.registerClasses = &RegisterBenchClasses;
        InitializeObjectModel(hooks);
        return true;
    }();
    (void)started;
}

// Sprite i: a quad 0.02 wide on a grid, its colour from its index.
Vector3f PositionOf(int i)
{
    return Vector3f(-0.95f + 0.027f * float(i % 70), -0.95f + 0.027f * float(i / 70), 0);
}
ColorRGBAf ColourOf(int i)
{
    return ColorRGBAf(float(i % 7) / 6, float(i % 5) / 4, float(i % 3) / 2, 1);
}

class Scene
{
public:
    explicit Scene(bool batched) : batched_(batched) {}
    bool Start()
    {
        StartEngine();
        device_ = std::make_unique<GfxDeviceGLES>();
        if (!device_->Init(2))
            return false;
        SetGfxDevice(device_.get());
        SetRealGfxDevice(device_.get());
        program_ = device_->CreateGpuProgram(4, kVertexColourProgram, output_);
        if (program_ == nullptr)
            return false;
        ShaderPropertySheet sheet(MemLabel::Default);
        WriteProgramValues(*output_.params, &sheet, nullptr, values_, 0, nullptr, nullptr);
        colour_ = device_->CreateRenderColorSurface(device_->CreateTextureID(), kSize, kSize, 1, 1, 2, 0, 0);
        setup_.color[0] = colour_;
        setup_.colorCount = 1;
        setup_.cubeFace = -1;
        noCull_ = device_->CreateRasterState(GfxRasterState{0, 0, 0});
        GfxDepthState noDepth;
        noDepth.depthWrite = false;
        noDepth.depthFunc = 8;
        noDepth_ = device_->CreateDepthState(noDepth);

        sprite_ =
            dynamic_cast<Sprite*>(Object::Produce(Sprite::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
        SharedSpriteRenderData& data = sprite_->GetRenderData().GetSharedData();
        const float corners[4][2] = {{0, 0}, {0.02f, 0}, {0.02f, 0.02f}, {0, 0.02f}};
        for (const auto& c : corners)
        {
            SpriteVertex v;
            v.pos = Vector3f(c[0], c[1], 0);
            data.vertices.push_back(v);
        }
        for (uint16_t i : {0, 1, 2, 0, 2, 3})
            data.indices.push_back(i);
        sprite_->SetRect(Rectf(0, 0, 2, 2));

        if (batched_)
        {
            for (int i = 0; i < kSprites; ++i)
            {
                Kovex::GameObject* go = CreateGameObject("Sprite", {"SpriteRenderer"});
                objects_.push_back(go);
                auto* renderer =
                    dynamic_cast<SpriteRenderer*>(go->QueryComponentExactClassID(SpriteRenderer::kClassID));
                renderer->SetMaterialCount(1);
                renderer->SetSprite(sprite_->GetInstanceID());
                renderer->SetColor(ColourOf(i));
                dynamic_cast<Transform*>(go->GetTransform())->SetPosition(PositionOf(i));
                renderers_.push_back(renderer);
            }
        }
        else
        {
            // The program's own sprites: a position and a packed colour
            // each, and the quad's corners with their texture coordinates.
            mask_ = SpriteRenderer::SpriteChannelMask(output_.GetChannels().sourceMap);
            stride_ = ComputeChannelOffsets(mask_, DefaultChannelFormats, nullptr);
            for (int i = 0; i < kSprites; ++i)
            {
                positions_.push_back(PositionOf(i));
                colours_.push_back(SpriteRenderer::VertexColor(ColourOf(i)));
            }
            corners_.assign(data.vertices.begin(), data.vertices.end());
            vertices_.resize(size_t(stride_) * 4 * kSprites);
            std::vector<uint16_t> indices(6 * kSprites);
            for (int i = 0; i < kSprites; ++i)
                for (int k = 0; k < 6; ++k)
                    indices[size_t(6 * i + k)] = uint16_t(4 * i + data.indices[size_t(k)]);
            vertexBuffer_ = device_->CreateVertexBuffer();
            indexBuffer_ = device_->CreateIndexBuffer();
            device_->UpdateBuffer(indexBuffer_, 0, 0, indices.size() * 2, indices.data(), 0);
            VertexChannelsLayout layout{};
            MakeDefaultChannelLayout(mask_, DefaultChannelFormats, layout);
            declaration_ = device_->GetVertexDeclaration(layout);
        }
        return true;
    }
    void Frame()
    {
        const float black[4] = {0, 0, 0, 1};
        GpuProgram* programs[kShaderTypeCount] = {nullptr, program_, program_, nullptr, nullptr, nullptr};
        const uint8_t* buffers[kShaderTypeCount] = {nullptr, values_.data(), values_.data(), nullptr, nullptr, nullptr};
        device_->BeginFrame();
        device_->SetRenderTargets(setup_);
        device_->SetViewport(RectInt{0, 0, kSize, kSize});
        device_->Clear(1, black, 1, 0);
        device_->SetRasterState(noCull_);
        device_->SetDepthState(noDepth_);
        device_->SetProjectionMatrix(Matrix4x4f::identity);
        device_->SetViewMatrix(Matrix4x4f::identity);
        device_->SetWorldMatrix(Matrix4x4f::identity);
        device_->SetShadersThreadable(programs, buffers);
        if (batched_)
        {
            // The queue lives as long as the scene, as a render loop's does:
            // cleared after the frame's draws, its memory kept for the next.
            nodes_.clear();
            for (SpriteRenderer* renderer : renderers_)
                nodes_.push_back(renderer->FillRenderNode(queue_, 0, int(nodes_.size()), 0));
            SpriteRenderer::RenderMultiple(queue_, nodes_.data(), int(nodes_.size()), output_.GetChannels());
            queue_.Clear();
        }
        else
        {
            WriteQuads();
            device_->UpdateBuffer(vertexBuffer_, 1, 0, vertices_.size(), vertices_.data(), 0);
            VertexStreamSource stream;
            stream.buffer = vertexBuffer_;
            stream.stride = stride_;
            DrawBuffersRange range;
            range.indexCount = 6 * kSprites;
            range.vertexCount = 4 * kSprites;
            device_->DrawBuffers(indexBuffer_, &stream, 1, &range, 1, declaration_, output_.GetChannels());
        }
        device_->EndFrame();
        device_->FinishRendering();
        device_->AdvanceDynamicVBOFrame(++frame_);
    }
    // Every quad placed and coloured, one after another: position, colour,
    // texture coordinates (24 bytes a vertex).
    void WriteQuads()
    {
        uint8_t* out = vertices_.data();
        for (int i = 0; i < kSprites; ++i)
        {
            const Vector3f p = positions_[size_t(i)];
            const uint32_t colour = colours_[size_t(i)];
            for (const SpriteVertex& corner : corners_)
            {
                const float position[3] = {corner.pos.x + p.x, corner.pos.y + p.y, corner.pos.z + p.z};
                std::memcpy(out, position, 12);
                std::memcpy(out + 12, &colour, 4);
                std::memcpy(out + 16, &corner.uv, 8);
                out += 24;
            }
        }
    }
    // The program's vertex bytes of its last frame.
    const std::vector<uint8_t>& Vertices() const { return vertices_; }
    // The bytes the sprite renderers' vertex writer makes for this frame's
    // render nodes, the way the geometry jobs write them.
    std::vector<uint8_t> RendererVertices()
    {
        RenderNodeQueue queue;
        const uint32_t mask = SpriteRenderer::SpriteChannelMask(output_.GetChannels().sourceMap);
        std::vector<uint8_t> bytes(size_t(ComputeChannelOffsets(mask, DefaultChannelFormats, nullptr)) * 4 * kSprites);
        std::vector<uint16_t> indices(6);
        uint8_t* out = bytes.data();
        for (SpriteRenderer* renderer : renderers_)
        {
            const int node = renderer->FillRenderNode(queue, 0, 0, 0);
            SharedSpriteRenderData* data = renderer->GetSpriteRenderData();
            out = WriteSpriteGeometry(out, indices.data(), mask, queue.nodes[size_t(node)].worldMatrix, *data,
                                      SpriteRenderer::VertexColor(renderer->GetColor()), 0);
            data->Release(MemLabel::Sprites);
        }
        return bytes;
    }
    void SpoilFrame() { SpoilColourSurface(*device_, colour_); }
    std::vector<uint8_t> Pixels()
    {
        std::vector<uint8_t> pixels(kSize * kSize * 4);
        GfxReadbackImage image{kSize, kSize, kSize * 4, 4, pixels.data()};
        if (!device_->ReadbackImage(image, 0, 0, kSize, kSize, 0, 0))
            pixels.clear();
        return pixels;
    }
    ~Scene()
    {
        queue_.Cleanup();
        for (Kovex::GameObject* go : objects_)
            DestroyObjectImmediateChecked(go, true);
        if (sprite_ != nullptr)
            DestroySingleObject(sprite_);
        if (!device_)
            return;
        device_->SetRenderTargets(device_->CurrentFramebuffer().BackBufferSetup());
        device_->DestroyRenderSurface(colour_);
        if (vertexBuffer_ != nullptr)
            device_->DeleteBuffer(vertexBuffer_);
        if (indexBuffer_ != nullptr)
            device_->DeleteBuffer(indexBuffer_);
        if (program_ != nullptr)
            device_->DestroyGpuProgram(program_);
        if (output_.params != nullptr)
            device_->DestroyGpuProgramParameters(output_.params);
        output_.params = nullptr;
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
    }

private:
    bool batched_;
    std::unique_ptr<GfxDeviceGLES> device_;
    CreatedGpuProgramData output_;
    GpuProgram* program_ = nullptr;
    dynamic_array<uint8_t> values_;
    RenderSurfaceHandle colour_;
    RenderSurfaceSetup setup_;
    const DeviceRasterState* noCull_ = nullptr;
    const DeviceDepthState* noDepth_ = nullptr;
    Sprite* sprite_ = nullptr;
    std::vector<Kovex::GameObject*> objects_;
    std::vector<SpriteRenderer*> renderers_;
    RenderNodeQueue queue_;
    std::vector<int> nodes_;
    VertexBuffer* vertexBuffer_ = nullptr;
    IndexBuffer* indexBuffer_ = nullptr;
    VertexDeclaration* declaration_ = nullptr;
    uint32_t mask_ = 0;
    uint32_t stride_ = 0;
    std::vector<Vector3f> positions_;
    std::vector<uint32_t> colours_;
    std::vector<SpriteVertex> corners_;
    std::vector<uint8_t> vertices_;
    uint32_t frame_ = 0;
};

// What the check before timing read back: the sprite renderers' pixels and
// vertex bytes, then the program's.
std::vector<uint8_t> g_OurPixels, g_TheirPixels, g_OurVertices, g_TheirVertices;

void Frames(benchmark::State& state, bool batched)
{
    Scene scene(batched);
    if (!scene.Start())
    {
        state.SkipWithError("no ES 3 context");
        return;
    }
    RunSpoilingBeforeLast(
        state, [&] { scene.Frame(); }, [&] { scene.SpoilFrame(); });
    state.SetItemsProcessed(state.iterations() * kSprites);
    const std::vector<uint8_t> pixels = scene.Pixels();
    if (!SamePixelsLit(pixels, batched ? g_TheirPixels : g_OurPixels,
                       batched ? "by the last timed frame of the sprite renderers"
                               : "by the last timed frame of the program",
                       batched ? "the program's" : "the sprite renderers'") ||
        (!batched && scene.Vertices() != g_OurVertices))
        state.SkipWithError("the last timed frame differs from the other side's");
}

bool BothSidesDrawTheSamePixels()
{
    {
        Scene scene(true);
        if (!scene.Start())
            return false;
        scene.Frame();
        g_OurPixels = scene.Pixels();
        g_OurVertices = scene.RendererVertices();
    }
    {
        Scene scene(false);
        if (!scene.Start())
            return false;
        scene.Frame();
        g_TheirPixels = scene.Pixels();
        g_TheirVertices = scene.Vertices();
    }
    if (g_OurVertices != g_TheirVertices)
    {
        std::fprintf(stderr, "the sprite renderers' vertex bytes differ from the program's (%zu and %zu bytes)\n",
                     g_OurVertices.size(), g_TheirVertices.size());
        return false;
    }
    return SamePixelsLit(g_OurPixels, g_TheirPixels, "by the sprite renderers", "the program's");
}
} // namespace

BENCHMARK_CAPTURE(Frames, ours, true)->Name("SpriteFrame5000/ours")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Frames, program, false)->Name("SpriteFrame5000/program")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (!BothSidesDrawTheSamePixels())
    {
        std::fprintf(stderr, "the two sides do not draw the same pixels: no ratio\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.Failed() ? 1 : 0;
}
