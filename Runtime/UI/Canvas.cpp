// The canvas component: its stored fields, its place among the root
// canvases or in its parent's nested list, the lookups that walk to the root
// or the sorting root, and its life cycle.
#include "Runtime/UI/Canvas.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Callbacks/GlobalCallbacks.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Objects/Lifecycle/AddComponent.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/ObjectSerialize.h"
#include "Runtime/Objects/ObjectUtilities.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Player/BuiltinResourceManager.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Runtime/Shader.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/UISystem.h"

namespace
{
constexpr int kCameraMetaFlag = 0x800;
constexpr int kSortingMetaFlag = 1;

Kovex::Material* g_DefaultCanvasMaterial = nullptr;

void OnCanvasTransformChanged(Object* receiver, int, MessageData& data)
{
    static_cast<UI::Canvas*>(receiver)->OnTransformChanged(static_cast<int>(data.data));
}

void OnCanvasHierarchyChangedMessage(Object* receiver, int, MessageData&)
{
    static_cast<UI::Canvas*>(receiver)->OnCanvasHierarchyChanged();
}

void ReleaseAllCanvasGraphics()
{
    dynamic_array<Object*> canvases(MemLabel::TempAlloc);
    Object::FindObjectsOfType(UI::Canvas::kClassID, canvases);
    for (Object* object : canvases)
        static_cast<UI::Canvas*>(object)->ReleaseGraphics();
}

Transform* TransformOf(const Kovex::Component& component)
{
    Kovex::GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<Transform*>(gameObject->GetTransform()) : nullptr;
}

void Broadcast(Kovex::Component& component, const MessageIdentifier& message)
{
    if (Transform* transform = TransformOf(component))
    {
        MessageData data;
        transform->BroadcastMessage(message, data);
    }
}

void MarkNestedHierarchiesDirty(UI::Canvas& canvas)
{
    canvas.GetRenderData().SetFlags(UI::kCanvasRebuildHierarchy);
    for (UI::Canvas* nested : canvas.GetNestedCanvases())
        MarkNestedHierarchiesDirty(*nested);
}
} // namespace

namespace UI
{
Canvas::Canvas(MemLabel label) : Behaviour(label) {}

Canvas::~Canvas() = default;

template <class TransferFunction>
void Canvas::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    transfer.Transfer(m_Camera, "m_Camera", kCameraMetaFlag);
    transfer.Transfer(m_PlaneDistance, "m_PlaneDistance");
    transfer.Transfer(m_PixelPerfect, "m_PixelPerfect");
    transfer.Transfer(m_ReceivesEvents, "m_ReceivesEvents");
    transfer.Transfer(m_OverrideSorting, "m_OverrideSorting");
    transfer.Transfer(m_OverridePixelPerfect, "m_OverridePixelPerfect");
    transfer.Align();
    transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", kSortingMetaFlag);
    transfer.Transfer(m_SortingOrder, "m_SortingOrder", kSortingMetaFlag);
    transfer.Transfer(m_TargetDisplay, "m_TargetDisplay", kSortingMetaFlag);
}

IMPLEMENT_OBJECT_SERIALIZE(Canvas)
INSTANTIATE_OBJECT_TRANSFER(Canvas)

void Canvas::InitializeClass()
{
    MessageHandler& handler = GetMessageHandler();
    handler.RegisterMessageCallback(kClassID, kOnTransformChanged, &OnCanvasTransformChanged, kMessageDataInt);
    handler.RegisterMessageCallback(kClassID, kOnCanvasHierarchyChanged, &OnCanvasHierarchyChangedMessage, 0);
    UISystem::Initialize();
    GetGlobalCallbacks().beforeGraphicsResourcesRecreated.Register(&ReleaseAllCanvasGraphics);
}

void Canvas::CleanupClass()
{
    GetGlobalCallbacks().beforeGraphicsResourcesRecreated.Unregister(&ReleaseAllCanvasGraphics);
    UISystem::Cleanup();
    g_DefaultCanvasMaterial = nullptr;
}

Canvas* GetCanvasOf(Kovex::GameObject* gameObject)
{
    return gameObject != nullptr ? static_cast<Canvas*>(gameObject->QueryComponentExactClassID(Canvas::kClassID))
                                 : nullptr;
}

Canvas* FindCanvasInParents(Kovex::GameObject* gameObject)
{
    return gameObject != nullptr ? static_cast<Canvas*>(FindComponentExactInParents(*gameObject, Canvas::kClassID))
                                 : nullptr;
}

RectTransform* Canvas::GetRectTransform() const
{
    Kovex::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? AsRectTransform(gameObject->GetTransform()) : nullptr;
}

Canvas* Canvas::GetRootCanvas()
{
    Canvas* canvas = this;
    while (canvas->m_ParentCanvas != nullptr)
        canvas = canvas->m_ParentCanvas;
    return canvas;
}

Canvas* Canvas::GetSortingRoot()
{
    Canvas* canvas = this;
    while (canvas->m_ParentCanvas != nullptr && !canvas->m_OverrideSorting)
        canvas = canvas->m_ParentCanvas;
    return canvas;
}

RenderMode Canvas::GetEffectiveRenderMode()
{
    Canvas* root = GetRootCanvas();
    if (root->m_RenderMode == kScreenSpaceCamera && root->GetWorldCamera() == nullptr)
        return kScreenSpaceOverlay;
    return RenderMode(root->m_RenderMode);
}

bool Canvas::GetPixelPerfect()
{
    Canvas* canvas = this;
    while (canvas->m_ParentCanvas != nullptr && !canvas->m_OverridePixelPerfect)
        canvas = canvas->m_ParentCanvas;
    return canvas->m_PixelPerfect;
}

Camera* Canvas::GetWorldCamera()
{
    return static_cast<Camera*>(GetRootCanvas()->m_Camera);
}

void Canvas::SetCamera(Camera* camera)
{
    m_Camera = PPtr<Camera>(camera);
}

int Canvas::GetRenderOrder()
{
    UISystem* system = GetUISystem();
    return system != nullptr ? system->GetRenderOrder(this) : 0;
}

void Canvas::SetScaleFactor(float value)
{
    Canvas* root = GetRootCanvas();
    if (std::isnan(value))
        return;
    value = std::max(value, 0.0001f);
    if (value == root->m_ScaleFactor)
        return;
    root->m_ScaleFactor = value;
    UpdateCanvasRectTransform(*root, true);
    Broadcast(*root, kOnRectTransformDimensionsChange);
}

void Canvas::SetReferencePixelsPerUnit(float value)
{
    Canvas* root = GetRootCanvas();
    value = std::max(value, 0.0001f);
    if (value == root->m_ReferencePixelsPerUnit)
        return;
    root->m_ReferencePixelsPerUnit = value;
    Broadcast(*root, kOnRectTransformDimensionsChange);
}

void Canvas::LeavePlace()
{
    if (m_ParentCanvas == nullptr || m_OverrideSorting)
    {
        if (UISystem* system = GetUISystem())
            system->RemoveCanvas(this);
        return;
    }
    dynamic_array<Canvas*>& siblings = m_ParentCanvas->m_NestedCanvases;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    if (it != siblings.end())
        siblings.erase(it);
}

void Canvas::TakePlace()
{
    if (m_ParentCanvas == nullptr || m_OverrideSorting)
    {
        if (UISystem* system = GetUISystem())
            system->AddCanvas(this);
        return;
    }
    m_ParentCanvas->m_NestedCanvases.push_back(this);
    m_ParentCanvas->m_RenderData.SetFlags(kCanvasRebuildHierarchy);
}

void Canvas::SetOverrideSorting(bool value)
{
    if (m_ParentCanvas == nullptr || value == m_OverrideSorting)
        return;
    UISystem* system = GetUISystem();
    dynamic_array<Canvas*>& siblings = m_ParentCanvas->m_NestedCanvases;
    if (value)
    {
        auto it = std::find(siblings.begin(), siblings.end(), this);
        if (it != siblings.end())
            siblings.erase(it);
        m_OverrideSorting = true;
        if (system != nullptr)
            system->AddCanvas(this);
    }
    else
    {
        m_OverrideSorting = false;
        siblings.push_back(this);
        if (system != nullptr)
            system->RemoveCanvas(this);
    }
    Broadcast(*this, kOnCanvasHierarchyChanged);
    UpdateCanvasMatrix();
}

void Canvas::SetSortingLayerID(int id)
{
    if (GetEffectiveRenderMode() == kScreenSpaceOverlay || (m_ParentCanvas != nullptr && !m_OverrideSorting))
        return;
    TagManager* tags = GetTagManager();
    if (tags == nullptr || !tags->IsSortingLayerUniqueIDValid(id))
        id = 0;
    if (id == m_SortingLayerID)
        return;
    m_SortingLayerID = id;
    m_SortingLayerValue = int16_t(tags != nullptr ? tags->GetSortingLayerIndexFromUniqueID(id) : 0);
}

void Canvas::SetSortingOrder(int16_t order)
{
    if (m_ParentCanvas != nullptr && !m_OverrideSorting)
        return;
    m_SortingOrder = order;
    if (GetEffectiveRenderMode() == kScreenSpaceOverlay)
        if (UISystem* system = GetUISystem())
            system->SortRootCanvases();
}

Kovex::Material* Canvas::GetDefaultCanvasMaterial()
{
    if (g_DefaultCanvasMaterial != nullptr)
        return g_DefaultCanvasMaterial;
    auto* shader = dynamic_cast<Shader*>(GetBuiltinResourceManager().GetResource(kClassShader, "UI/UI-Default.shader"));
    if (shader == nullptr)
        return nullptr;
    g_DefaultCanvasMaterial = Kovex::Material::CreateMaterial(*shader, 0);
    if (g_DefaultCanvasMaterial != nullptr)
        g_DefaultCanvasMaterial->SetName("Default UI Material");
    return g_DefaultCanvasMaterial;
}

void Canvas::SetBoundsDirtyUpwards()
{
    for (Canvas* canvas = this; canvas != nullptr; canvas = canvas->m_ParentCanvas)
        canvas->m_BoundsDirty = true;
}

void Canvas::UpdateCanvasMatrix()
{
    if (Transform* root = TransformOf(*GetRootCanvas()))
        m_RenderData.worldToCanvas = root->GetWorldToLocalMatrix();
    if (m_ParentCanvas != nullptr)
        m_RenderData.SetFlags(kCanvasRebuildBatches | kCanvasRebuildHierarchy);
}

void Canvas::UpdateParentCanvas()
{
    Canvas* found = nullptr;
    Transform* own = TransformOf(*this);
    Transform* parent = own != nullptr ? own->GetParent() : nullptr;
    Kovex::GameObject* from = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    while (from != nullptr)
    {
        Canvas* candidate = FindCanvasInParents(from);
        if (candidate == nullptr || candidate->IsAddedToManager())
        {
            found = candidate;
            break;
        }
        Transform* above = TransformOf(*candidate)->GetParent();
        from = above != nullptr ? above->GetGameObjectPtr() : nullptr;
    }
    if (found == m_ParentCanvas)
        return;
    if (m_ParentCanvas != nullptr)
        m_ParentCanvas->SetBoundsDirtyUpwards();
    if (found != nullptr)
        found->SetBoundsDirtyUpwards();
    LeavePlace();
    m_ParentCanvas = found;
    TakePlace();
    UpdateCanvasMatrix();
}

bool Canvas::CompareNested(Canvas* a, Canvas* b)
{
    if (a->GetEffectiveRenderMode() != kScreenSpaceOverlay && a->m_SortingLayerValue != b->m_SortingLayerValue)
        return a->m_SortingLayerValue < b->m_SortingLayerValue;
    const int orderA = a->GetSortingRoot()->m_SortingOrder, orderB = b->GetSortingRoot()->m_SortingOrder;
    if (orderA != orderB)
        return orderA < orderB;
    if (a->m_OrderInParent == -1.0f)
        return false;
    return a->m_OrderInParent < b->m_OrderInParent || b->m_OrderInParent == -1.0f;
}

CanvasBounds Canvas::GetBounds()
{
    if (!m_BoundsDirty)
        return m_CachedBounds;
    CanvasBatchBuilder::Wait(m_BatchData);
    m_CachedBounds = m_BatchData.bounds;
    for (Canvas* nested : m_NestedCanvases)
        m_CachedBounds.Encapsulate(nested->GetBounds());
    m_BoundsDirty = false;
    return m_CachedBounds;
}

float Canvas::GetCanvasGroupAlpha()
{
    const float seed = m_ParentCanvas != nullptr ? m_ParentCanvas->GetCanvasGroupAlpha() : 1.0f;
    return GetInheritedGroupAlpha(TransformOf(*this),
                                  m_ParentCanvas != nullptr ? TransformOf(*m_ParentCanvas) : nullptr, seed);
}

void Canvas::AwakeAfterLoad(int mode)
{
    Behaviour::AwakeAfterLoad(mode);
    m_RenderData.SetFlags(kCanvasRebuildBatches | kCanvasRebuildHierarchy);
    if ((mode & ~4) == 0 && IsAddedToManager())
    {
        m_RectUpdatePending = true;
        Broadcast(*this, kOnRectTransformDimensionsChange);
    }
    if ((mode & (0x1 | 0x4 | 0x8)) != 0)
    {
        TagManager* tags = GetTagManager();
        m_SortingLayerValue = int16_t(tags != nullptr ? tags->GetSortingLayerIndexFromUniqueID(m_SortingLayerID) : 0);
    }
}

void Canvas::CheckConsistency()
{
    Behaviour::CheckConsistency();
    m_ScaleFactor = std::max(m_ScaleFactor, 0.001f);
    UISystem* system = GetUISystem();
    if (m_ParentCanvas != nullptr && system != nullptr)
    {
        dynamic_array<Canvas*>& siblings = m_ParentCanvas->m_NestedCanvases;
        auto it = std::find(siblings.begin(), siblings.end(), this);
        if (m_OverrideSorting && it != siblings.end())
        {
            siblings.erase(it);
            system->AddCanvas(this);
        }
        else if (!m_OverrideSorting && it == siblings.end())
        {
            siblings.push_back(this);
            system->RemoveCanvas(this);
        }
    }
    if (system != nullptr && GetEffectiveRenderMode() == kScreenSpaceOverlay)
        system->SortRootCanvases();
    Kovex::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && GetRectTransform() == nullptr)
        AddComponent(*gameObject, RectTransform::kClassID, nullptr, nullptr);
    Broadcast(*this, kOnCanvasHierarchyChanged);
    m_RenderData.SetFlags(kCanvasRebuildBatches | kCanvasRebuildHierarchy);
}

void Canvas::AddToManager()
{
    if (UISystem* system = GetUISystem())
        system->AddCanvas(this);
    Broadcast(*this, kOnCanvasHierarchyChanged);
    UpdateCanvasMatrix();
    m_RenderData.SetFlags(kCanvasRebuildBatches | kCanvasRebuildHierarchy);
    if (m_ParentCanvas != nullptr)
        m_ParentCanvas->m_RenderData.SetFlags(kCanvasRebuildBatches | kCanvasRebuildHierarchy);
}

void Canvas::RemoveFromManager()
{
    LeavePlace();
    Broadcast(*this, kOnCanvasHierarchyChanged);
    m_ParentCanvas = nullptr;
    CanvasBatchBuilder::Wait(m_BatchData);
    m_RenderData.Clear();
}

void Canvas::CleanupBeforeDestroy()
{
    CanvasBatchBuilder::Wait(m_BatchData);
    m_RenderData.Clear();
    CanvasBatchBuilder::Release(m_BatchData);
    Behaviour::CleanupBeforeDestroy();
}

void Canvas::ReleaseGraphics()
{
    CanvasBatchBuilder::Release(m_BatchData);
    m_RenderData.SetFlags(kCanvasRebuildBatches | kCanvasRebuildHierarchy);
}

void Canvas::OnTransformChanged(int mask)
{
    if (!IsAddedToManager())
        return;
    if (mask & kParentChanged)
        UpdateParentCanvas();
    if ((mask & kSiblingOrderChanged) != 0 && m_ParentCanvas != nullptr)
        m_ParentCanvas->m_RenderData.SetFlags(kCanvasRebuildHierarchy);
    // Every renderer of this canvas (not those below another canvas).
    struct Walk
    {
        Canvas* self;
        void Visit(Transform& transform, bool top)
        {
            Kovex::GameObject* gameObject = transform.GetGameObjectPtr();
            if (gameObject == nullptr)
                return;
            if (!top && GetCanvasOf(gameObject) != nullptr)
                return;
            if (auto* renderer =
                    static_cast<CanvasRenderer*>(gameObject->QueryComponentExactClassID(CanvasRenderer::kClassID)))
                renderer->SetFirstChangePending();
            for (int i = 0; i < transform.GetChildrenCount(); ++i)
                Visit(transform.GetChild(i), false);
        }
    };
    if (Transform* transform = TransformOf(*this))
        Walk{this}.Visit(*transform, true);
    UpdateCanvasMatrix();
}

void Canvas::OnCanvasHierarchyChanged()
{
    if (UISystem* system = GetUISystem())
        system->MarkAllHierarchiesDirty();
    if (IsAddedToManager())
        UpdateParentCanvas();
}
} // namespace UI
