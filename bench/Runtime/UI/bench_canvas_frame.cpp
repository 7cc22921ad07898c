// A frame of an overlay canvas of 2,000 image quads (each its own
// RectTransform, canvas renderer, quad mesh and colour; one material, one
// texture) into a 256x256 target on llvmpipe, both sides through the same
// device with the same material.
//
// "CanvasFrame2000": every element is given new mesh data of the same
// geometry each frame, as a managed Graphic does when it regenerates. Ours
// syncs the new meshes into the canvas's element records; as no element's
// sub-mesh ranges, draw count or bounds changed, the last build's order and
// batches stand, and the 60-byte vertex writer writes the changed elements'
// vertices over the canvas's vertex buffer in one upload (their indices are
// compared with the canvas's copy of the last ones and, being the same, not
// written); then the UI system's display step draws the canvas. The peer,
// "rewritten", does what a program that owns the same 2,000 quads would do
// with new data: one loop reads each mesh's positions, colours and texture
// coordinates and writes them into the same 60-byte layout in one vertex
// buffer, which goes up once, with an index buffer built once, drawn in one
// call.
//
// Where it stands: about 0.92x the peer's throughput inline and on workers
// (medians of five runs on two pinned cores; 0.84x when such a frame built
// the whole canvas again), short of the peer; with the timed frames checked,
// three runs on two pinned cores of a shared, loaded machine gave 0.77-0.85x
// inline and 0.66-1.03x on workers (the unchanged case 0.93-0.99x inline,
// 0.84-0.96x on workers). Ours's vertex writing takes
// about a third of the peer's loop (about 0.06 ms of its 0.17 ms a frame);
// what bounds ours is the work the peer has no part in, the element
// model's: 2,000 SetMesh calls (each releasing one counted mesh reference,
// taking another and marking the element dirty, about 0.05 ms), the dirty
// list's sync of each element into its record (the records are cold, so
// the first look at each misses the cache; about 0.11 ms), and the
// rewrite's walk over the elements with the comparison of each one's
// indices (about 0.04 ms). The draw's own time in llvmpipe varies from
// process to process by about as much as the remaining gap.
//
// "CanvasUnchanged2000": every element's mesh is set again unchanged: ours
// rebuilds nothing and draws the canvas's buffers as they are; the peer,
// "prebuilt", draws buffers built by hand once.
//
// The two mesh sets hold the same quads in different colours. Before
// timing, both sides draw each set (ours building the canvas, then
// rewriting it in place): the read-backs must be the same pixels, with
// quads in them; the canvas's vertex and index buffers must hold the same
// bytes as the peer's; both must have drawn 8,000 vertices and 4,000
// triangles; or there is no ratio. After each timed loop, the pixels and
// buffer bytes of its last frame must be those checked for the set it drew,
// and every timed frame must have drawn all the quads, or the run fails.
// Every case is timed with the job system's workers and with the jobs run
// inline.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Startup/ModuleLifecycle.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/VertexFormat.h"
#include "Runtime/Objects/Lifecycle/AddComponent.h"
#include "Runtime/Objects/ObjectModelStartup.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Player/Startup/RegisteredClasses.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Runtime/ShaderAssetBuilder.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasBatch.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/UIRegistration.h"
#include "bench/support/RatioReporter.h"
#include "bench/support/SamePixels.h"
#include "tests/support/GLESScene/GLESScene.h"
#include "tests/support/GfxDevice/GLESTestPrograms.h"
#include "tools/make-engine-data/FirstLevelScene.h"

namespace
{
constexpr int kQuads = 2000;
constexpr int kSize = 256;
constexpr int kColumns = 50;
constexpr size_t kVertexBytes = size_t(4) * kQuads * UI::kCanvasVertexStride;
constexpr size_t kIndexBytes = size_t(6) * kQuads * 2;

class BenchScreen : public ScreenManager
{
public:
    int GetWidth() const override { return kSize; }
    int GetHeight() const override { return kSize; }
};

void RegisterBenchClasses()
{
    RegisterFirstLevelSceneClasses();
    RegisterUIClasses();
}

// No camera draws here: neither the camera's messages nor its render loop
// are installed.
void StartEngine()
{
    static const bool started = []
    {
        Thread::SetMainThreadID();
        InitializeModuleLifecycle(GetModuleLifecycleCallbacks());
        GetModuleLifecycleCallbacks().create.Invoke();
        ShaderKeywordMap::Initialize();
        ObjectModelStartupHooks hooks = EngineClassListHooks();
        hooks.registerClasses = &RegisterBenchClasses;
        InitializeObjectModel(hooks);
        return true;
    }();
    (void)started;
}

// Quad i: 4 x 4 pixels on a 50 x 40 grid of 5-pixel cells, its edges on
// whole pixels; canvas x = pixel x - 128 (the canvas's origin is the
// screen's centre).
Rectf RectOf(int i)
{
    return Rectf(float(3 + 5 * (i % kColumns)) - 128, float(28 + 5 * (i / kColumns)) - 128, 4, 4);
}
// The colour of quad i in mesh set 0 or 1: the two sets differ in every
// quad's colour, so a frame that left any element's vertices of the other
// set shows it.
ColorRGBA32 ColourOf(int i, int set)
{
    const int shift = set * 97;
    return ColorRGBA32(uint8_t(40 + (i * 37 + shift) % 216), uint8_t(40 + (i * 11 + shift) % 216),
                       uint8_t(40 + (i * 5 + shift) % 216), 255);
}

class BenchScene
{
public:
    bool Open()
    {
        StartEngine();
        SetScreenManager(&screen_);
        if (!scene_.Open({.targetSize = kSize}))
            return false;
        device_ = &scene_.Device();

        programs_ = BuildTestPrograms({{kUIProgramES3, {"_TextureSampleAdd", "_ClipRect"}, {"_MainTex"}}});
        shader_ = dynamic_cast<Shader*>(Object::Produce(kClassShader, 0, MemLabel::BaseObject, kCreateObjectDefault));
        shader_->SetCompiledBlob(programs_.Compressed(), programs_.DecodedSize());
        shader_->SetScript(TestShaderText("UI/Bench", "Transparent", "_MainTex (\"Texture\", 2D) = \"white\" {}\n",
                                          TestPassText(0, nullptr,
                                                       "  ZTest Always\n  ZWrite Off\n  Cull Off\n"
                                                       "  Blend SrcAlpha OneMinusSrcAlpha\n"))
                               .c_str());
        material_ = Kovex::Material::CreateMaterial(*shader_, 0);
        white_ = dynamic_cast<Texture2D*>(
            Object::Produce(Texture2D::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
        const ColorRGBAf whiteTexel(1, 1, 1, 1);
        if (!white_->InitTexture(1, 1, kTexFormatRGBA32, 0))
            return false;
        white_->SetPixels(0, 0, 1, 1, 1, &whiteTexel, 0, 0);
        white_->SetFilterMode(0);
        white_->Apply(false, false);

        MakeCanvas();
        MakePeerBuffers();
        return true;
    }

    // Every element's mesh set again (changed: each element takes the
    // other of its two meshes of the same quad, whose data is another), the
    // UI's update steps, the display step drawing the overlay canvas.
    void OursFrame(bool changed = true)
    {
        BeginTarget();
        if (changed)
            current_ ^= 1;
        const std::vector<Mesh*>& meshes = meshes_[current_];
        for (size_t i = 0; i < renderers_.size(); ++i)
            renderers_[i]->SetMesh(meshes[i]);
        CallPlayerLoopHook(kUIBatchUpdateHook);
        CallPlayerLoopHook(kUIBatchSyncHook);
        CallPlayerLoopHook(kUIWillRenderCanvasesHook);
        CallPlayerLoopHook(kUIDisplayHook, 0);
        EndTarget();
    }

    // One draw with the canvas's projection: of the prebuilt buffers, or
    // (rewritten) of the vertices written again from the meshes of the
    // peer's next set (or of `set`, when given).
    void PeerFrame(bool rewritten, int set = -1)
    {
        BeginTarget();
        if (rewritten)
        {
            peerCurrent_ = set >= 0 ? set : peerCurrent_ ^ 1;
            RewriteVertices(meshes_[peerCurrent_]);
        }
        device_->SetProjectionMatrix(canvas_->GetOverlayProjection());
        device_->SetViewMatrix(Matrix4x4f::identity);
        device_->SetWorldMatrix(Matrix4x4f::identity);
        const ChannelAssigns* channels = material_->SetPass(0, GetDefaultPassContext(), 0);
        if (channels != nullptr)
        {
            VertexStreamSource stream;
            stream.buffer = rewritten ? rewrittenBuffer_ : vertexBuffer_;
            stream.stride = UI::kCanvasVertexStride;
            DrawBuffersRange range;
            range.indexCount = 6 * kQuads;
            range.vertexCount = 4 * kQuads;
            device_->DrawBuffers(indexBuffer_, &stream, 1, &range, 1, declaration_, *channels);
        }
        EndTarget();
    }

    // Draws, vertices and triangles the frame of a side drew.
    struct Work
    {
        uint64_t vertices = 0, triangles = 0;
        int drawCalls = 0;
    };
    Work WorkOf(bool ours, bool changed = true)
    {
        ResetStats();
        ours ? OursFrame(changed) : PeerFrame(changed, current_);
        return Stats();
    }
    // What the frames since the last reset drew.
    void ResetStats() { device_->GetFrameStats().ResetFrameStats(); }
    Work Stats()
    {
        const auto& counters = device_->GetFrameStats().counters;
        Work work;
        work.drawCalls = counters.drawCalls.calls;
        work.vertices = counters.drawCalls.vertices;
        work.triangles = counters.drawCalls.primitives;
        return work;
    }

    // A read-back that failed has nothing lit: the check refuses it.
    std::vector<uint8_t> Pixels() { return scene_.ReadTargets(); }

    int Batches() const { return canvas_->GetBatchData().usedBatches; }
    // The set of meshes the canvas's elements were last given, and the set
    // the peer's rewritten buffer was last written from (the prebuilt
    // buffer holds set 0's quads).
    int CurrentSet() const { return current_; }
    int PeerSet(bool rewritten) const { return rewritten ? peerCurrent_ : 0; }

    // The vertex and index bytes of the canvas's buffers, and of the peer's
    // (rewritten or prebuilt) buffers, as far as the quads reach.
    struct Bytes
    {
        std::vector<uint8_t> vertices, indices;
        bool operator==(const Bytes& other) const = default;
    };
    Bytes CanvasBytes()
    {
        const UI::CanvasBatchData& data = canvas_->GetBatchData();
        return {ReadBuffer(data.vertexBuffer, kVertexBytes), ReadBuffer(data.indexBuffer, kIndexBytes)};
    }
    Bytes PeerBytes(bool rewritten)
    {
        return {ReadBuffer(rewritten ? rewrittenBuffer_ : vertexBuffer_, kVertexBytes),
                ReadBuffer(indexBuffer_, kIndexBytes)};
    }

private:
    void MakeCanvas()
    {
        Kovex::GameObject* canvasObject = CreateGameObject("Canvas", {"RectTransform"});
        canvas_ = static_cast<UI::Canvas*>(AddComponent(*canvasObject, UI::Canvas::kClassID, nullptr, nullptr));
        canvas_->SetEnabled(false);
        canvas_->SetRenderMode(UI::kScreenSpaceOverlay);
        canvas_->SetEnabled(true);
        UI::Canvas::UpdateCanvasRectTransform(*canvas_, true);
        auto* root = static_cast<Transform*>(canvasObject->GetTransform());
        for (int i = 0; i < kQuads; ++i)
        {
            Kovex::GameObject* go = CreateGameObject("Image", {"RectTransform", "CanvasRenderer"});
            auto* transform = static_cast<Transform*>(go->GetTransform());
            transform->SetParent(root, kLocalPositionStays);
            if (UI::RectTransform* rect = AsRectTransform(transform))
            {
                rect->SetAnchorMin(Vector2f(0.5f, 0.5f));
                rect->SetAnchorMax(Vector2f(0.5f, 0.5f));
                rect->SetAnchoredPosition(Vector2f(0, 0));
            }
            for (int set = 0; set < 2; ++set)
                meshes_[set].push_back(MakeQuadMesh(RectOf(i), ColourOf(i, set)));
            auto* renderer =
                static_cast<UI::CanvasRenderer*>(go->QueryComponentExactClassID(UI::CanvasRenderer::kClassID));
            renderer->SetMesh(meshes_[current_].back());
            renderer->SetMaterialCount(1);
            renderer->SetMaterial(material_, 0);
            renderer->SetTexture(white_);
            renderers_.push_back(renderer);
        }
    }

    static Mesh* MakeQuadMesh(const Rectf& r, const ColorRGBA32& colour)
    {
        Mesh* mesh =
            dynamic_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
        const Vector3f positions[4] = {
            {r.x, r.y, 0}, {r.x + r.width, r.y, 0}, {r.x + r.width, r.y + r.height, 0}, {r.x, r.y + r.height, 0}};
        const float uvs[8] = {0, 0, 1, 0, 1, 1, 0, 1};
        const ColorRGBA32 colours[4] = {colour, colour, colour, colour};
        const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
        mesh->SetVertices(positions, 4);
        mesh->SetUv(0, uvs, 2, 4);
        mesh->SetColors32(colours, 4);
        mesh->SetSubMeshCount(1, false);
        mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles, 0);
        return mesh;
    }

    // A vertex of the canvas layout with the normal and tangent the canvas
    // gives a flat, unturned element.
    static UI::CanvasVertex QuadVertex(const Vector3f& position, const ColorRGBA32& colour, float u, float v)
    {
        UI::CanvasVertex vertex{};
        vertex.position = position;
        vertex.normal = Vector3f(0, 0, -1);
        vertex.color = colour;
        vertex.uv0[0] = u;
        vertex.uv0[1] = v;
        vertex.tangent = Vector4f(1, 0, 0, -1);
        return vertex;
    }

    // The peer's loop over new data: each mesh's channels read where they
    // are, its four vertices written into the mapped block, which goes up
    // in one upload.
    void RewriteVertices(const std::vector<Mesh*>& meshes)
    {
        auto* out = static_cast<UI::CanvasVertex*>(device_->BeginBufferWrite(rewrittenBuffer_, 0, kVertexBytes));
        if (out == nullptr)
            return;
        for (const Mesh* mesh : meshes)
        {
            const VertexData& data = mesh->GetVertexData();
            uint32_t positionStride = 0, colourStride = 0, uvStride = 0;
            const uint8_t* positions = data.GetChannelIterator(kShaderChannelVertex, 0, positionStride);
            const uint8_t* colours = data.GetChannelIterator(kShaderChannelColor, 0, colourStride);
            const uint8_t* uvs = data.GetChannelIterator(kShaderChannelTexCoord0, 0, uvStride);
            for (int c = 0; c < 4; ++c, ++out)
            {
                Vector3f position;
                ColorRGBA32 colour;
                float uv[2];
                std::memcpy(&position, positions + c * positionStride, sizeof(position));
                std::memcpy(&colour, colours + c * colourStride, sizeof(colour));
                std::memcpy(uv, uvs + c * uvStride, sizeof(uv));
                *out = QuadVertex(position, colour, uv[0], uv[1]);
            }
        }
        device_->EndBufferWrite(rewrittenBuffer_, kVertexBytes);
    }

    std::vector<uint8_t> ReadBuffer(GfxBuffer* buffer, size_t bytes)
    {
        std::vector<uint8_t> read;
        CallLayerGLES* layer = GetCurrentGLLayer();
        const GLuint name = buffer != nullptr ? DrawBufferNameGLES(buffer) : 0;
        if (layer == nullptr || name == 0)
            return read;
        const int target = buffer->kind == kGfxBufferVertex ? 1 : 0;
        if (const void* mapped = layer->MapBufferRange(name, target, 0, GLsizeiptr(bytes), GL_MAP_READ_BIT))
            read.assign(static_cast<const uint8_t*>(mapped), static_cast<const uint8_t*>(mapped) + bytes);
        layer->UnmapBuffer(name, target);
        return read;
    }

    // The same quads, placed and coloured, in the canvas's vertex layout.
    void MakePeerBuffers()
    {
        std::vector<UI::CanvasVertex> vertices(size_t(4) * kQuads);
        std::vector<uint16_t> indices(size_t(6) * kQuads);
        for (int i = 0; i < kQuads; ++i)
        {
            const Rectf r = RectOf(i);
            const float corners[4][2] = {
                {r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
            const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (int c = 0; c < 4; ++c)
                vertices[size_t(4 * i + c)] =
                    QuadVertex(Vector3f(corners[c][0], corners[c][1], 0), ColourOf(i, 0), uvs[c][0], uvs[c][1]);
            const uint16_t base = uint16_t(4 * i);
            const uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
            for (int k = 0; k < 6; ++k)
                indices[size_t(6 * i + k)] = uint16_t(base + quad[k]);
        }
        vertexBuffer_ = device_->CreateVertexBuffer();
        device_->UpdateBuffer(vertexBuffer_, 0, 0, vertices.size() * sizeof(UI::CanvasVertex), vertices.data(), 0);
        // Dynamic, as the canvas's own.
        rewrittenBuffer_ = device_->CreateVertexBuffer();
        device_->UpdateBuffer(rewrittenBuffer_, 1, 0, kVertexBytes, nullptr, 0);
        indexBuffer_ = device_->CreateIndexBuffer();
        device_->UpdateBuffer(indexBuffer_, 0, 0, indices.size() * 2, indices.data(), 0);
        VertexFormat* format = GetMeshVertexFormatManager().GetDefaultVertexFormat(UI::kCanvasVertexChannels);
        declaration_ = format != nullptr ? format->GetVertexDeclaration(UI::kCanvasVertexChannels, nullptr) : nullptr;
        material_->SetTexture(FastPropertyName(FastPropertyName::GetID("_MainTex")), white_, white_->GetInstanceID());
        // No clipping, as the canvas's sheets say for unclipped elements.
        const float inf = std::numeric_limits<float>::infinity();
        material_->SetColor(FastPropertyName(FastPropertyName::GetID("_ClipRect")), ColorRGBAf(-inf, -inf, inf, inf));
    }

    void BeginTarget()
    {
        device_->BeginFrame();
        RenderSurfaceSetup setup;
        setup.color[0] = scene_.Colour();
        setup.depth = scene_.Depth();
        setup.colorCount = 1;
        setup.cubeFace = -1;
        device_->SetRenderTargets(setup);
        device_->SetViewport(RectInt{0, 0, kSize, kSize});
        const float black[4] = {0, 0, 0, 1};
        device_->Clear(7, black, 1.0f, 0);
    }
    void EndTarget()
    {
        device_->EndFrame();
        device_->FinishRendering();
    }

    BenchScreen screen_;
    GLESScene scene_;
    GfxDeviceGLES* device_ = nullptr;
    ShaderAssetBuilder programs_;
    Shader* shader_ = nullptr;
    Kovex::Material* material_ = nullptr;
    Texture2D* white_ = nullptr;
    UI::Canvas* canvas_ = nullptr;
    std::vector<Mesh*> meshes_[2];
    int current_ = 0;
    int peerCurrent_ = 0;
    std::vector<UI::CanvasRenderer*> renderers_;
    VertexBuffer* vertexBuffer_ = nullptr;
    VertexBuffer* rewrittenBuffer_ = nullptr;
    IndexBuffer* indexBuffer_ = nullptr;
    VertexDeclaration* declaration_ = nullptr;
};

// Opened once by main, for every case; left for the process's end.
BenchScene* g_Scene = nullptr;

bool g_SameWork = false;

// What a frame of each mesh set must leave, checked before timing on both
// sides: the pixels read back and the vertex and index bytes drawn.
struct Expected
{
    std::vector<uint8_t> pixels;
    BenchScene::Bytes bytes;
};
Expected g_Expected[2];

// With workers the batch builds run on the job system's workers, as the
// player starts it; inline (no job queue) every job runs at once on the
// main thread, which on a crowded machine can be the quicker.
void UseWorkers(bool workers)
{
    if (workers)
        CreateJobQueue("Kovex Job System", "Worker Thread");
    else
        DestroyJobQueue();
}

void Frames(benchmark::State& state, bool ours, bool workers, bool changed)
{
    if (!g_SameWork)
    {
        state.SkipWithError("the two sides did not give the same pixels and buffer bytes");
        return;
    }
    UseWorkers(workers);
    BenchScene& scene = *g_Scene;
    scene.ResetStats();
    for (auto _ : state)
        ours ? scene.OursFrame(changed) : scene.PeerFrame(changed);
    state.SetItemsProcessed(state.iterations() * kQuads);
    // What the timed frames drew: every frame all the quads, the last one
    // the pixels and buffer bytes of the set it drew.
    const BenchScene::Work work = scene.Stats();
    const auto frames = uint64_t(state.iterations());
    const int set = ours ? scene.CurrentSet() : scene.PeerSet(changed);
    const bool sameBytes = (ours ? scene.CanvasBytes() : scene.PeerBytes(changed)) == g_Expected[set].bytes;
    const bool samePixels = scene.Pixels() == g_Expected[set].pixels;
    if (!samePixels || !sameBytes || work.vertices != frames * 4 * kQuads || work.triangles != frames * 2 * kQuads)
    {
        std::printf("check: the timed frames of %s drew %s pixels and %s bytes, %llu vertices in %llu frames\n",
                    ours ? "ours" : "the peer", samePixels ? "the same" : "other", sameBytes ? "the same" : "other",
                    (unsigned long long)work.vertices, (unsigned long long)frames);
        state.SkipWithError("the timed frames did not draw what the checked frames drew");
    }
}

// Each case with its peer, with and without the workers.
void RegisterCases()
{
    for (const bool changed : {true, false})
        for (const bool workers : {true, false})
            for (const bool ours : {true, false})
            {
                const char* peer = changed ? "/rewritten/" : "/prebuilt/";
                const std::string name = std::string(changed ? "CanvasFrame2000" : "CanvasUnchanged2000") +
                                         (ours ? "/ours/" : peer) + (workers ? "workers" : "inline");
                benchmark::RegisterBenchmark(name.c_str(),
                                             [=](benchmark::State& state) { Frames(state, ours, workers, changed); })
                    ->Unit(benchmark::kMillisecond);
            }
}
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RegisterCases();
    auto* opened = new BenchScene();
    if (!opened->Open())
    {
        std::printf("no OpenGL ES device\n");
        return 1;
    }
    g_Scene = opened;
    BenchScene& scene = *opened;
    UseWorkers(true);
    // Ours first: the peer draws with the projection the canvas worked out,
    // and the same meshes as the canvas's elements. The first frame builds
    // the canvas (set 1); the second rewrites it in place (set 0).
    bool same = true;
    for (int frame = 0; frame < 2; ++frame)
    {
        scene.OursFrame();
        const int set = scene.CurrentSet();
        g_Expected[set] = {scene.Pixels(), scene.CanvasBytes()};
        scene.PeerFrame(true, set);
        const std::vector<uint8_t> rewritten = scene.Pixels();
        const bool sameBytes =
            !g_Expected[set].bytes.vertices.empty() && scene.PeerBytes(true) == g_Expected[set].bytes;
        std::printf("check: the canvas's %zu vertex and %zu index bytes of set %d %s the rewritten buffer's\n",
                    g_Expected[set].bytes.vertices.size(), g_Expected[set].bytes.indices.size(), set,
                    sameBytes ? "are" : "are NOT");
        same = SamePixelsLit(g_Expected[set].pixels, rewritten, "by the canvas", "the rewritten buffer's") &&
               sameBytes && same;
    }
    scene.PeerFrame(false);
    const std::vector<uint8_t> prebuilt = scene.Pixels();
    const bool prebuiltBytes = scene.PeerBytes(false) == g_Expected[0].bytes;
    const BenchScene::Work oursWork = scene.WorkOf(true);
    const BenchScene::Work peerWork = scene.WorkOf(false);
    // The same meshes again: the canvas draws what it built.
    const BenchScene::Work unchangedWork = scene.WorkOf(true, false);
    const std::vector<uint8_t> unchanged = scene.Pixels();
    const bool unchangedBytes = scene.CanvasBytes() == g_Expected[scene.CurrentSet()].bytes;
    std::printf("ours: %d draws, %llu vertices, %llu triangles (%d batches); rewritten: %d draws, %llu vertices, %llu "
                "triangles\n",
                oursWork.drawCalls, (unsigned long long)oursWork.vertices, (unsigned long long)oursWork.triangles,
                scene.Batches(), peerWork.drawCalls, (unsigned long long)peerWork.vertices,
                (unsigned long long)peerWork.triangles);
    std::printf("check: the prebuilt buffer's bytes %s set 0's; the unchanged canvas's %s its set's\n",
                prebuiltBytes ? "are" : "are NOT", unchangedBytes ? "are" : "are NOT");
    g_SameWork =
        same && SamePixelsLit(g_Expected[0].pixels, prebuilt, "by the canvas", "the prebuilt buffer's") &&
        SamePixelsLit(unchanged, g_Expected[scene.CurrentSet()].pixels, "by the unchanged canvas", "its set's first") &&
        prebuiltBytes && unchangedBytes && oursWork.vertices == 4u * kQuads && oursWork.triangles == 2u * kQuads &&
        peerWork.vertices == oursWork.vertices && peerWork.triangles == oursWork.triangles &&
        unchangedWork.vertices == oursWork.vertices && unchangedWork.triangles == oursWork.triangles;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    DestroyJobQueue();
    return g_SameWork && !reporter.Failed() ? 0 : 1;
}
