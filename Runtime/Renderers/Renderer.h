// The component base of the scene renderers (class 25): a component and a
// drawable at once. It keeps the stored renderer settings and the material
// slots, registers itself in the renderer scene while it is enabled on an
// active GameObject (additions are batched through a pending list and made
// before culling; removals are immediate), keeps its world bounds lazily up
// to date and answers the cameras' visibility callbacks.
#pragma once

#include <cstdint>

#include "Runtime/Camera/Base/BaseRenderer.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/PPtr.h"

class Transform;
class ShaderPropertySheet;
namespace Kovex
{
class Material;
}

class Renderer;

// A renderer's link in one of the two pending lists.
struct RendererListNode
{
    RendererListNode* previous = nullptr;
    RendererListNode* next = nullptr;
    Renderer* owner = nullptr;

    bool IsLinked() const { return next != nullptr; }
    void Unlink();
    void InsertAfter(RendererListNode& head);
};

class Renderer : public Kovex::Component, public BaseRenderer
{
public:
    static constexpr int kClassID = 25;
    Renderer(MemLabel label, uint8_t rendererType);
    ~Renderer() override;
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "Renderer"; }

    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void ResetToContextDefaults() override;
    void OnSupportedMessagesChanged(uint32_t mask) override;
    void Deactivate(int mode) override;

    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // BaseRenderer
    void BecameVisible() override;
    void BecameInvisible() override;
    int GetLayer() const override;
    int GetMaterialCount() const override { return int(m_Materials.size()); }
    int32_t GetMaterialID(int index) const override { return m_Materials[index].GetInstanceID(); }
    int GetSubsetIndex(int index) const override
    {
        return m_SubsetIndices.empty() ? index : int(m_SubsetIndices[index]);
    }
    void UpdateTransformInfo() override;
    virtual void UpdateLocalAABB() {}

    void SetEnabled(bool enabled);
    bool GetEnabled() const { return m_Enabled != 0; }
    void SetMaterialCount(int count);
    // The caller has sized the list.
    void SetMaterial(int32_t materialInstanceID, int index) { m_Materials[index].SetInstanceID(materialInstanceID); }
    Kovex::Material* GetAndInstantiateMaterial(int index);
    void SetSubsetIndex(int index, int subset);
    void ClearSubsetIndices();
    const dynamic_array<uint32_t>& GetSubsetIndices() const { return m_SubsetIndices; }
    ShaderPropertySheet* GetPropertySheetForWriting();
    void ClearPropertyBlock() { SetCustomProperties(nullptr); }
    bool IsVisible() const { return m_IsVisible != 0; }
    void SetBoundsDirty();
    void SetStaticBatchRoot(int32_t transformInstanceID) { m_StaticBatchRoot.SetInstanceID(transformInstanceID); }
    int32_t GetSortingLayerID() const { return m_SortingLayerID; }
    void SetSortingLayerID(int32_t id) { m_SortingLayerID = id; }
    int16_t GetSortingOrder() const { return m_SortingOrder; }
    void SetSortingOrder(int16_t order) { m_SortingOrder = order; }
    int32_t GetLightProbeUsage() const { return m_LightProbeUsage; }
    void SetLightProbeUsage(int32_t usage) { m_LightProbeUsage = usage; }
    // The probe of mode 2, or the cell the last lookup of mode 1 ended in.
    int32_t GetLightProbeSlot() const { return m_LightProbeSlot; }
    void SetLightProbeSlot(int32_t slot) { m_LightProbeSlot = slot; }
    bool IsInPendingList() const { return m_PendingNode.IsLinked(); }

    // Registration of pending renderers: with flushDeferred also those queued
    // while an earlier pass ran.
    static void ProcessPendingSceneUpdates(bool flushDeferred);

    static void InitializeClass();
    // Creates the hidden identity transform (needs the object classes).
    static void PostInitializeClass();
    static void CleanupClass();
    // What the renderer is drawn with: a static-batched renderer's root (the
    // hidden identity transform when the root is gone), else its own.
    Transform* GetTransformForRendering() const;

protected:
    bool ShouldBeInScene() const;
    void UpdateSceneMembership();
    void RefreshSceneRegistration();
    void AddToScene();
    void RemoveFromScene();
    void UpdateSceneEntry();
    void LinkPending();
    // The renderer entered the renderer scene or left it.
    virtual void SceneMembershipChanged(bool) {}
    // The static-batch root's matrix, or the GameObject's transform.
    int GetMatrixForRendering(Matrix4x4f& out) const;

    dynamic_array<PPtr<Kovex::Material>> m_Materials;
    dynamic_array<uint32_t> m_SubsetIndices;
    PPtr<Transform> m_StaticBatchRoot;
    RendererListNode m_PendingNode;
    uint8_t m_Enabled = 1;
    int32_t m_SortingLayerID = 0;
    int16_t m_SortingOrder = 0;
    uint16_t m_SortingLayerValue = 0;
    int32_t m_LightProbeUsage = 1;
    int32_t m_LightProbeSlot = -1;
};

class StreamWriteTransfer;
class StreamReadTransfer;
class PPtrRemapTransfer;
class TypeTreeTransfer;
class StreamReadSwappedTransfer;
class SafeReadTransfer;
extern template void Renderer::Transfer<StreamWriteTransfer>(StreamWriteTransfer&);
extern template void Renderer::Transfer<StreamReadTransfer>(StreamReadTransfer&);
extern template void Renderer::Transfer<PPtrRemapTransfer>(PPtrRemapTransfer&);
extern template void Renderer::Transfer<TypeTreeTransfer>(TypeTreeTransfer&);
extern template void Renderer::Transfer<StreamReadSwappedTransfer>(StreamReadSwappedTransfer&);
extern template void Renderer::Transfer<SafeReadTransfer>(SafeReadTransfer&);
