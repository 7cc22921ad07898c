// What the screen tests drawing script-built UI graphics through native
// overlay canvas renderers on the OpenGL ES device share: a 256 x 256
// screen and scene, the masked UI shader, engine-object handles over
// native materials for the stencil material cache, the adapter handing a
// graphic's mesh, materials, clipping and cull flag to a native canvas
// renderer, and the picture drawn, read back and probed.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Runtime/Textures/Texture2D.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "scripts/engine/Math/Color.h"
#include "scripts/ui/Graphic.h"
#include "scripts/ui/MaskableGraphic.h"
#include "scripts/ui/RectNode.h"
#include "scripts/ui/StencilMaterialCache.h"
#include "tests/Runtime/UI/UITestSupport.h"
#include "tests/support/GLESScene/GLESScene.h"

// Pixel = canvas unit + 128.
constexpr int kNativeCanvasScreenSize = 256;

class NativeCanvasRenderer;

// A layout tree of script graphics under one canvas node the size of the
// screen, in canvas units with the origin at the screen's centre (pixel =
// canvas + 128). Each graphic is drawn by a native image of its own below
// its native parent's, so that pops come after the descendants.
struct NativeGraphicTree
{
    struct Element
    {
        std::unique_ptr<KovexEngine::UI::RectNode> node;
        std::unique_ptr<KovexEngine::UI::MaskableGraphic> graphic;
        std::unique_ptr<NativeCanvasRenderer> renderer;
        Transform* nativeTransform = nullptr;
    };
    NativeGraphicTree(UI::Canvas* canvas, Kovex::Material* nativeBase, KovexEngine::Object* base, Texture2D* white);
    ~NativeGraphicTree();

    UI::Canvas* canvas;
    Kovex::Material* nativeBase;
    KovexEngine::Object* base;
    Texture2D* white;
    KovexEngine::UI::RectNode canvasNode{"canvas"};
    std::vector<std::unique_ptr<Element>> elements;
};

class NativeCanvasScreenTest : public UITest
{
public:
    Mesh* MakeCanvasMesh(const std::vector<Vector3f>& positions, const std::vector<uint32_t>& indices,
                         const std::vector<float>& uvs);

protected:
    void SetUp() override;
    void TearDown() override;

    // The UI shader drawing with the stencil and colour mask its material
    // sets; programs must outlive it.
    Shader* MakeMaskedShader(const ShaderAssetBuilder& programs);
    // A 1 x 1 white texture for the native renderers; the graphics' own
    // white texture becomes an engine handle of its own.
    Texture2D* MakeWhiteTexture();
    // Clears the scene's targets to black, runs a frame and the UI's
    // display step, and reads the picture back (bottom row first).
    std::vector<uint8_t> DrawFrame();
    // A graphic of that colour on a new node under parent, drawn by a
    // native image under nativeParent (the canvas's when null).
    NativeGraphicTree::Element& AddGraphic(NativeGraphicTree& tree, const char* name, KovexEngine::UI::RectNode& parent,
                                           Transform* nativeParent, KovexEngine::Color colour);

    GLESScene scene;
};

// The UI test programs the masked shader draws with.
ShaderAssetBuilder BuildUIPrograms();

// Engine-object handles over native materials, and the stencil material
// cache's operations on them.
class NativeMaterials
{
public:
    NativeMaterials();
    ~NativeMaterials();
    NativeMaterials(const NativeMaterials&) = delete;
    NativeMaterials& operator=(const NativeMaterials&) = delete;

    KovexEngine::Object* Wrap(Kovex::Material* material);
    static Kovex::Material* Native(KovexEngine::Object* m) { return static_cast<Kovex::Material*>(m->m_CachedPtr); }
    int destroyed = 0;

private:
    KovexEngine::UI::MaterialOperations m_Saved;
    std::vector<std::unique_ptr<KovexEngine::Object>> m_Handles;
};

// Hands a graphic's mesh (moved into canvas space), material, pop
// material, clipping and cull flag to a native canvas renderer.
class NativeCanvasRenderer : public KovexEngine::UI::CanvasRendererTarget
{
public:
    NativeCanvasRenderer(NativeCanvasScreenTest& test, UI::CanvasRenderer& renderer, Texture* white,
                         KovexEngine::UI::RectNode& node, const KovexEngine::UI::RectNode& canvas)
        : m_Test(test), m_Renderer(renderer), m_White(white), m_Node(node), m_Canvas(canvas)
    {
    }
    bool cull() const override { return m_Renderer.GetCull(); }
    void set_cull(bool value) override { m_Renderer.SetCull(value); }
    void SetMesh(const KovexEngine::UI::MeshStreams& streams) override;
    void SetMaterial(KovexEngine::Object* material, int index) override
    {
        m_Renderer.SetMaterial(NativeMaterials::Native(material), index);
    }
    void SetTexture(KovexEngine::Object*) override { m_Renderer.SetTexture(m_White); }
    void Clear() override { m_Renderer.Clear(); }
    void EnableRectClipping(KovexEngine::Rect r) override
    {
        m_Renderer.EnableRectClipping(Rectf(r.x, r.y, r.width, r.height));
    }
    void DisableRectClipping() override { m_Renderer.DisableRectClipping(); }
    void set_hasPopInstruction(bool value) override { m_Renderer.SetHasPopInstruction(value); }
    void set_popMaterialCount(int count) override { m_Renderer.SetPopMaterialCount(count); }
    void SetPopMaterial(KovexEngine::Object* material, int index) override
    {
        m_Renderer.SetPopMaterial(material != nullptr ? NativeMaterials::Native(material) : nullptr, index);
    }

private:
    NativeCanvasScreenTest& m_Test;
    UI::CanvasRenderer& m_Renderer;
    Texture* m_White;
    KovexEngine::UI::RectNode& m_Node;
    const KovexEngine::UI::RectNode& m_Canvas;
};

// A colour expected at a place in canvas units.
struct CanvasProbe
{
    const char* what;
    float canvasX, canvasY;
    std::array<int, 3> rgb;
};
std::array<int, 3> RgbOf(KovexEngine::Color c);
// Each probe's pixel within 3 of its colour per channel; picture names the
// written screen in the messages.
void ExpectProbes(const std::vector<uint8_t>& pixels, std::span<const CanvasProbe> probes, const std::string& picture);
