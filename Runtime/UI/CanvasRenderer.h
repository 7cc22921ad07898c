// The component through which a UI element hands its geometry and look to
// its canvas: a mesh, up to eight materials (and the "pop" materials drawn
// after the element's children), a texture, a colour, a clip rectangle and a
// cull switch. It never draws itself: changes are kept as dirty bits and
// copied into the canvas's element records once a frame (SyncDirtyFlags).
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/GfxDevice/Base/GfxDeviceTypes.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/UI/CanvasRenderData.h"

class Texture;
namespace Kovex
{
class Material;
}

namespace UI
{
class Canvas;

enum CanvasRendererDirtyFlags : uint16_t
{
    kDirtyWorldBounds = 0x001,
    kDirtyTransform = 0x002,
    kDirtyLocalBounds = 0x004,
    kDirtyMaterials = 0x008,
    kDirtyClipping = 0x010,
    kDirtyMesh = 0x020,
    kDirtyColor = 0x040,
    kDirtyGroupAlpha = 0x080,
    kDirtyRecord = 0x100,
    kDirtyCull = 0x200,
    kCleared = 0x400,
    kRebuildBatches = 0x800,
};

class CanvasRenderer : public Kovex::Component
{
public:
    static constexpr int kClassID = kClassCanvasRenderer;
    explicit CanvasRenderer(MemLabel label);
    ~CanvasRenderer() override;
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "CanvasRenderer"; }
    static void InitializeClass();
    static void CleanupClass() {}

    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void CleanupBeforeDestroy() override;

    void SetColor(const ColorRGBAf& color);
    const ColorRGBAf& GetColor() const { return m_Color; }
    void EnableRectClipping(const Rectf& rect);
    void DisableRectClipping();
    void SetHasPopInstruction(bool value);
    bool GetHasPopInstruction() const { return m_HasPopInstruction; }

    int GetMaterialCount() const { return int(m_Materials.size()); }
    // A negative count is refused with an error and changes nothing.
    void SetMaterialCount(int count);
    void SetMaterial(Kovex::Material* material, int index);
    int GetPopMaterialCount() const { return int(m_PopMaterials.size()); }
    void SetPopMaterialCount(int count);
    void SetPopMaterial(Kovex::Material* material, int index);
    void SetTexture(Texture* texture);
    void SetMesh(Mesh* mesh);
    void Clear();
    bool GetCull() const { return m_Cull; }
    void SetCull(bool cull);
    int GetAbsoluteDepth() const { return m_MainSlot.absoluteDepth; }
    bool GetHasMoved() const { return (m_DirtyFlags & 0x407) != 0; }

    uint16_t GetDirtyFlags() const { return m_DirtyFlags; }
    Canvas* GetCanvas() const { return m_Canvas; }
    const CanvasRendererSlot& GetMainSlot() const { return m_MainSlot; }
    const CanvasRendererSlot& GetPopSlot() const { return m_PopSlot; }
    CanvasRendererSlot& GetMainSlotInternal() { return m_MainSlot; }
    CanvasRendererSlot& GetPopSlotInternal() { return m_PopSlot; }

    // The canvas's hierarchy rebuild: links the main (or pop) slot to a new
    // record of the canvas's data and marks everything dirty.
    void RegisterSlot(Canvas& canvas, bool pop);
    void UnlinkSlot(CanvasRendererSlot& slot);
    // Copies the dirty parts into the linked records (once a frame).
    void SyncDirtyFlags();
    void OnTransformChanged(int mask);
    void OnCanvasGroupChanged() { Mark(0x880); }
    void OnCanvasHierarchyChanged();
    // Set by the canvas when its own transform changed.
    void SetFirstChangePending() { m_FirstChangePending = true; }

private:
    void Mark(uint16_t bits);
    bool HoldsMeshAsItIs(const Mesh& mesh) const;
    void UpdateVertexTotals();
    bool FindCanvas();
    void MarkCanvasAncestorsHierarchyDirty(Canvas* from);
    void SetMaterialEntry(std::vector<int32_t>& list, Kovex::Material* material, int index);
    bool SetMaterialListCount(std::vector<int32_t>& list, int count);
    void SyncRecord(CanvasElementRecord& record, bool pop, uint16_t flags);
    // Whether the record, synced before, takes this renderer's mesh without
    // moving in the draw order: same sub-mesh ranges, draw count and bounds.
    bool MeshFitsInPlace(const CanvasElementRecord& record, bool pop) const;

    ColorRGBAf m_Color{1, 1, 1, 1};
    SharedMeshData* m_MeshData = nullptr;
    CanvasBounds m_LocalBounds;
    std::vector<SubMesh> m_SubMeshes;
    std::vector<int32_t> m_Materials;
    std::vector<int32_t> m_PopMaterials;
    TextureID m_Texture = 0;
    bool m_TextureIsAlphaOnly = false;
    uint16_t m_DirtyFlags = 0;
    bool m_Cull = false;
    bool m_ClipEnabled = false;
    Rectf m_ClipRect;
    bool m_HasPopInstruction = false;
    Canvas* m_Canvas = nullptr;
    int m_VertexContribution = 0;
    int m_IndexContribution = 0;
    bool m_FirstChangePending = false;
    CanvasRendererSlot m_MainSlot;
    CanvasRendererSlot m_PopSlot;
    // The canvas whose dirty list holds this renderer, and its place there
    // (kept by the UI system).
    Canvas* m_DirtyListCanvas = nullptr;
    size_t m_DirtyListIndex = 0;
    friend class UISystem;
};
} // namespace UI
