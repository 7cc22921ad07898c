/*
 * Draws the UI library's graphics through the engine's own canvas renderers into a small GLES
 * target, so that tests can check real pixels. Each graphic has a rect node on the library's side
 * and a native renderer on the engine's, and NativeCanvasRenderer carries meshes from the first to
 * the second. NativeMaterials makes the stencil material cache work on real materials through
 * handles while it lives. A test builds a tree, adds graphics to it, draws a frame and probes the
 * result in canvas coordinates. The update, clip and stencil registries are shared between tests,
 * so they are reset around each use.
 */
#include "tests/scripts/ui/GLES/NativeCanvasScreen.h"

#include <gtest/gtest.h>

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "scripts/ui/RectClipMask.h"
#include "tests/scripts/ui/GLES/UIFrameDrawing.h"
#include "tests/support/GfxDevice/GLESTestPrograms.h"
#include "tests/support/GfxDevice/GLESTestTargets.h"

using namespace KovexEngine::UI;

namespace
{
// The UI shader's pass: stencil and colour mask from the material.
const char* const kMaskedPassState = "  ZTest Always\n  ZWrite Off\n  Cull Off\n"
                                     "  Blend SrcAlpha OneMinusSrcAlpha\n"
                                     "  ColorMask [_ColorMask]\n"
                                     "  Stencil {\n   Ref [_Stencil]\n   Comp [_StencilComp]\n   Pass [_StencilOp]\n"
                                     "   ReadMask [_StencilReadMask]\n   WriteMask [_StencilWriteMask]\n  }\n";
// Every name in brackets in the pass state has a default here, so a material that sets none of
// them still has a value for each.
const char* const kMaskedProperties = "_MainTex (\"Texture\", 2D) = \"white\" {}\n"
                                      "_StencilComp (\"\", Float) = 8\n_Stencil (\"\", Float) = 0\n"
                                      "_StencilOp (\"\", Float) = 0\n_StencilWriteMask (\"\", Float) = 255\n"
                                      "_StencilReadMask (\"\", Float) = 255\n_ColorMask (\"\", Float) = 15\n";

// The graphics' white texture: an engine handle pointing at itself, so
// that it counts as alive.
KovexEngine::Object g_WhiteHandle{};
}

// The texture coordinates are two floats a vertex. Vertex colours are not passed here; SetMesh
// adds them to the mesh afterwards.
Mesh* NativeCanvasScreenTest::MakeCanvasMesh(const std::vector<Vector3f>& positions,
                                             const std::vector<uint32_t>& indices, const std::vector<float>& uvs)
{
    return MakeMesh(positions, indices, nullptr, &uvs);
}

// The device choice and the screen size are set before the base set-up runs, so that it finds them
// in place. If the scene does not open, the assertion leaves SetUp, the test body is skipped and
// TearDown still runs.
void NativeCanvasScreenTest::SetUp()
{
    useRecordingDevice = false;
    screen.width = screen.height = kNativeCanvasScreenSize;
    UITest::SetUp();
    ASSERT_TRUE(scene.Open({.targetSize = kNativeCanvasScreenSize}));
    CanvasUpdateRegistry::instance().Reset();
    ClipSourceRegistry::instance().Reset();
}

// The scene closes last, so the base class tears down while the scene is still open.
void NativeCanvasScreenTest::TearDown()
{
    CanvasUpdateRegistry::instance().Reset();
    ClipSourceRegistry::instance().Reset();
    UITest::TearDown();
    scene.Close();
}

NativeGraphicTree::NativeGraphicTree(UI::Canvas* canvas_, Kovex::Material* nativeBase_, KovexEngine::Object* base_,
                                     Texture2D* white_)
    : canvas(canvas_), nativeBase(nativeBase_), base(base_), white(white_)
{
    canvasNode.hasCanvas = true;
    // The canvas is as large as the target, so one canvas unit covers one pixel, which
    // ExpectProbes counts on.
    canvasNode.sizeDelta = {float(kNativeCanvasScreenSize), float(kNativeCanvasScreenSize)};
}

NativeGraphicTree::~NativeGraphicTree() = default;

// Without a native parent the image goes directly under the canvas. The tree owns the element on
// the heap, so the returned reference stays good when more graphics are added.
NativeGraphicTree::Element& NativeCanvasScreenTest::AddGraphic(NativeGraphicTree& tree, const char* name,
                                                               KovexEngine::UI::RectNode& parent,
                                                               Transform* nativeParent, KovexEngine::Color colour)
{
    auto e = std::make_unique<NativeGraphicTree::Element>();
    e->node = std::make_unique<KovexEngine::UI::RectNode>(name, &parent);
    e->graphic = std::make_unique<KovexEngine::UI::MaskableGraphic>();
    e->graphic->m_Color = colour;
    e->node->AddComponent(*e->graphic);
    UI::CanvasRenderer* native = MakeImage(nativeParent != nullptr ? *nativeParent : TransformOf(*tree.canvas),
                                           Rectf(0, 0, 1, 1), tree.nativeBase, tree.white);
    e->nativeTransform = &TransformOf(*native);
    e->renderer = std::make_unique<NativeCanvasRenderer>(*this, *native, tree.white, *e->node, tree.canvasNode);
    KovexEngine::UI::GraphicHost& host = e->graphic->host;
    // The host gets a bare pointer to the renderer the element owns, so the graphic must not draw
    // once its element is gone.
    host.renderer = e->renderer.get();
    host.defaultMaterial = tree.base;
    host.canvas = {tree.canvas, true};
    tree.elements.push_back(std::move(e));
    return *tree.elements.back();
}

Shader* NativeCanvasScreenTest::MakeMaskedShader(const ShaderAssetBuilder& programs)
{
    return MakeShader(
        TestShaderText("UI/Masked Test", "Transparent", kMaskedProperties, TestPassText(0, nullptr, kMaskedPassState)),
        &programs);
}

Texture2D* NativeCanvasScreenTest::MakeWhiteTexture()
{
    const ColorRGBAf whiteTexel(1, 1, 1, 1);
    Texture2D* white = MakePointTexture(1, 1, &whiteTexel);
    // The handle only has to be non-null and alive; it does not lead to the texture, which is
    // returned for the native side to use. It has static storage, so the pointer left in Graphic
    // outlasts the test.
    g_WhiteHandle.m_CachedPtr = &g_WhiteHandle;
    Graphic::whiteTexture() = &g_WhiteHandle;
    return white;
}

std::vector<uint8_t> NativeCanvasScreenTest::DrawFrame()
{
    return DrawUIFrame(scene, [this] { Frame(); });
}

ShaderAssetBuilder BuildUIPrograms()
{
    return BuildTestPrograms({{kUIProgramES3, {"_TextureSampleAdd", "_ClipRect"}, {"_MainTex"}}});
}

NativeMaterials::NativeMaterials()
{
    m_Saved = StencilMaterialCache::operations();
    // The cache is emptied after the old operations are saved and before new ones go in, so no
    // material made by one set is handled by the other.
    StencilMaterialCache::Reset();
    MaterialOperations& ops = StencilMaterialCache::operations();
    ops.hasProperty = [](KovexEngine::Object* m, const char* p)
    { return Native(m)->HasProperty(FastPropertyName(FastPropertyName::GetID(p))); };
    // This operation and destroy capture this object, so it must stay at its address until the
    // destructor puts the saved operations back.
    ops.copy = [this](KovexEngine::Object* base)
    { return Wrap(Kovex::Material::CreateMaterialCopy(*Native(base), 61)); };
    // The shader declares these properties as Float, so the integer is stored as one.
    ops.setInt = [](KovexEngine::Object* m, const char* p, int v)
    { Native(m)->SetFloat(FastPropertyName(FastPropertyName::GetID(p)), float(v)); };
    ops.setKeyword = [](KovexEngine::Object* m, const char* k, bool on)
    { on ? Native(m)->EnableKeyword(k) : Native(m)->DisableKeyword(k); };
    ops.name = [](KovexEngine::Object* m) { return std::string(Native(m)->GetName()); };
    ops.setName = [](KovexEngine::Object* m, const std::string& n) { Native(m)->SetName(n.c_str()); };
    ops.destroy = [this](KovexEngine::Object* m)
    {
        // Native reads the handle's pointer, so the material is destroyed before the pointer is
        // cleared. The handle itself stays in m_Handles, and code still holding it sees a null
        // pointer instead of freed memory.
        DestroySingleObject(Native(m));
        m->m_CachedPtr = nullptr;
        ++destroyed;
    };
}

NativeMaterials::~NativeMaterials()
{
    // The reset comes first, while this object's operations and handles still exist for whatever
    // the cache lets go.
    StencilMaterialCache::Reset();
    StencilMaterialCache::operations() = m_Saved;
}

KovexEngine::Object* NativeMaterials::Wrap(Kovex::Material* material)
{
    m_Handles.push_back(std::make_unique<KovexEngine::Object>());
    *m_Handles.back() = KovexEngine::Object{};
    m_Handles.back()->m_CachedPtr = material;
    return m_Handles.back().get();
}

// The vertices come relative to the node, so each is shifted by the node's place in the canvas: a
// corner at (-10, 5) of a node at (40, -20) goes to (30, -15). Only the position is carried over,
// no rotation or scale. The texture coordinates and colours are read by the same index, so both
// must be at least as long as the vertices.
void NativeCanvasRenderer::SetMesh(const MeshStreams& streams)
{
    const KovexEngine::Vector2 offset = m_Canvas.WorldToLocal(m_Node.WorldPosition());
    std::vector<Vector3f> positions;
    std::vector<float> uvs;
    std::vector<ColorRGBA32> colours;
    for (size_t i = 0; i < streams.vertices.size(); ++i)
    {
        positions.emplace_back(streams.vertices[i].x + offset.x, streams.vertices[i].y + offset.y, 0.0f);
        uvs.push_back(streams.uv0[i].x);
        uvs.push_back(streams.uv0[i].y);
        const KovexEngine::Color32 c = streams.colors[i];
        colours.emplace_back(c.r, c.g, c.b, c.a);
    }
    const std::vector<uint32_t> indices(streams.triangles.begin(), streams.triangles.end());
    Mesh* mesh = m_Test.MakeCanvasMesh(positions, indices, uvs);
    mesh->SetColors32(colours.data(), uint32_t(colours.size()));
    m_Renderer.SetMesh(mesh);
}

// Adding a half rounds to the nearest step, as the cast alone would cut down: 0.5 gives 127.5 +
// 0.5 = 128.
std::array<int, 3> RgbOf(KovexEngine::Color c)
{
    return std::array<int, 3>{int(c.r * 255 + 0.5f), int(c.g * 255 + 0.5f), int(c.b * 255 + 0.5f)};
}

// Canvas coordinates count from the middle of the picture, so (0, 0) is pixel (128, 128). With a
// size of 256, a probe at (28, -28) reads pixel (156, 100), which starts at byte (100 * 256 + 156)
// * 4 = 103024. Red, green and blue may each be off by 3; alpha is not compared.
void ExpectProbes(const std::vector<uint8_t>& pixels, std::span<const CanvasProbe> probes, const std::string& picture)
{
    constexpr int size = kNativeCanvasScreenSize;
    for (const CanvasProbe& probe : probes)
    {
        const int x = int(probe.canvasX + 128), y = int(probe.canvasY + 128);
        // A failed assertion leaves only this helper: the remaining probes are skipped and the
        // calling test goes on.
        ASSERT_TRUE(x >= 0 && x < size && y >= 0 && y < size) << probe.what;
        ASSERT_EQ(pixels.size(), size_t(size) * size * 4);
        const uint8_t* p = &pixels[(size_t(y) * size + x) * 4];
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(int(p[k]), probe.rgb[size_t(k)], 3) << probe.what << " channel " << k << ", see " << picture;
    }
}
