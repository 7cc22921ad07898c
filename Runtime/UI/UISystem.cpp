// The UI system's record and its frame steps: the root list in draw order,
// the dirty sets, the hooks the player loop calls, the overlay drawing and
// the hand-over of camera and world canvases to the cameras.
#include "Runtime/UI/UISystem.h"

#include <algorithm>

#include "Runtime/Camera/Base/RendererScene.h"
#include "Runtime/Camera/Callbacks/GlobalCallbacks.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/DrawBatcher.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ProgramParameterValues.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasBatchIntermediateRenderer.h"
#include "Runtime/UI/CanvasRenderer.h"

namespace
{
// Set from Initialize to Cleanup and null otherwise; the static hooks test it before they touch
// any canvas.
UI::UISystem* g_UISystem = nullptr;
void (*g_WillRenderCanvases)() = nullptr;

// Depth test modes the UI shaders read: always while overlays draw, less or
// equal while canvases are queued for cameras.
constexpr float kZTestAlways = 8.0f;
constexpr float kZTestLessEqual = 4.0f;

// Writes to the default pass context, which is shared, so the mode stays in force until the next
// call. Each drawing or queuing step therefore sets its own mode first.
void SetGUIZTestMode(float mode)
{
    static const FastPropertyName name(FastPropertyName::GetID("kovex_GUIZTestMode"));
    GetDefaultPassContext().properties.SetFloat(name, mode, false);
}

Transform* TransformOf(const Kovex::Component& component)
{
    Kovex::GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<Transform*>(gameObject->GetTransform()) : nullptr;
}

Matrix4x4f LocalToWorld(const Kovex::Component& component)
{
    Matrix4x4f matrix;
    if (Transform* transform = TransformOf(component))
        transform->GetLocalToWorldMatrixCached(matrix);
    return matrix;
}

// The cast also turns an object of another class into null, and the overlay drawing then leaves
// that group out.
Kovex::Material* LoadedMaterial(int32_t instanceID)
{
    return dynamic_cast<Kovex::Material*>(FindInstanceIDInMap(instanceID));
}

void ScreenSize(float& width, float& height)
{
    const ScreenManager* screen = GetScreenManagerPtr();
    width = screen != nullptr ? float(screen->GetWidth()) : 0.0f;
    height = screen != nullptr ? float(screen->GetHeight()) : 0.0f;
}

void EmitIntermediateRenderers(UI::Canvas& canvas, Camera* camera, uint16_t& counter, bool standalone);
} // namespace

namespace UI
{
UISystem* GetUISystem()
{
    return g_UISystem;
}

// There is one place for a callback: a new one replaces the last, and null switches it off.
void SetWillRenderCanvasesCallback(void (*callback)())
{
    g_WillRenderCanvases = callback;
}

void UISystem::Initialize()
{
    // A second call changes nothing, which keeps the standalone render callback from being
    // registered twice.
    if (g_UISystem != nullptr)
        return;
    g_UISystem = KOVEX_NEW(UISystem, MemLabel::Renderer)();
    SetPlayerLoopHook(kUIBeforeRenderHook, &EmitWorldSpaceCanvases);
    SetPlayerLoopHook(kUIBeforeRenderJobsHook, &EmitCameraSpaceCanvases);
    SetPlayerLoopHook(kUIDisplayHook, &DrawScreenSpaceOverlay);
    SetPlayerLoopHook(kUIBatchUpdateHook, &UpdateCanvasRectTransforms);
    SetPlayerLoopHook(kUIBatchSyncHook, &PlaceCameraCanvases);
    SetPlayerLoopHook(kUIWillRenderCanvasesHook, &WillRenderCanvases);
    GetGlobalCallbacks().beforeStandaloneRender.Register(&OnStandaloneCameraRender);
}

void UISystem::Cleanup()
{
    GetGlobalCallbacks().beforeStandaloneRender.Unregister(&OnStandaloneCameraRender);
    // The renderers can outlive the system. One that still named its canvas would be taken as
    // already listed by MarkDirty and would never enter a list of a later system.
    if (g_UISystem != nullptr)
        for (auto& [canvas, list] : g_UISystem->m_DirtyRenderers)
            g_UISystem->ForgetDirtyList(list);
    KOVEX_DELETE(g_UISystem, MemLabel::Renderer);
    // The player loop hooks stay set after this, so the null pointer is what makes them do
    // nothing.
    g_UISystem = nullptr;
}

void UISystem::AddCanvas(Canvas* canvas)
{
    if (canvas->GetEffectiveRenderMode() != kScreenSpaceOverlay)
    {
        m_Canvases.push_back(canvas);
        return;
    }
    const int order = canvas->GetSortingRoot()->GetOwnSortingOrder();
    // The canvas goes before the first one with a higher order, hence behind its equals: adding a
    // 5 to 0, 5, 5, 10 puts it just before the 10.
    auto at = std::find_if(m_Canvases.begin(), m_Canvases.end(),
                           [&](Canvas* other) { return other->GetSortingRoot()->GetOwnSortingOrder() > order; });
    m_Canvases.insert(at, canvas);
}

void UISystem::RemoveCanvas(Canvas* canvas)
{
    auto it = std::find(m_Canvases.begin(), m_Canvases.end(), canvas);
    if (it != m_Canvases.end())
        m_Canvases.erase(it);
    // The dirty lists are keyed by the canvas's address, so an entry left behind could be taken
    // over by a later canvas at the same address.
    auto dirty = m_DirtyRenderers.find(canvas);
    if (dirty != m_DirtyRenderers.end())
    {
        ForgetDirtyList(dirty->second);
        m_DirtyRenderers.erase(dirty);
    }
}

void UISystem::ForgetDirtyList(DirtyList& list)
{
    // Entries are null where a renderer was unmarked. Clearing the back pointer is enough, since
    // the stored index means nothing without it.
    for (CanvasRenderer* renderer : list.renderers)
        if (renderer != nullptr)
            renderer->m_DirtyListCanvas = nullptr;
    list.renderers.clear();
    list.count = 0;
}

bool UISystem::Contains(const Canvas* canvas) const
{
    return std::find(m_Canvases.begin(), m_Canvases.end(), canvas) != m_Canvases.end();
}

void UISystem::SortRootCanvases()
{
    std::stable_sort(m_Canvases.begin(), m_Canvases.end(),
                     [](Canvas* a, Canvas* b)
                     {
                         const RenderMode mode = a->GetEffectiveRenderMode();
                         if (mode != b->GetEffectiveRenderMode())
                             return false;
                         // Camera canvases go from the farthest plane to the nearest, so one at
                         // distance 100 is queued before one at 10. World canvases compare as
                         // equal and keep their order, as the sort is stable.
                         if (mode == kScreenSpaceCamera)
                             return a->GetPlaneDistance() > b->GetPlaneDistance();
                         if (mode == kWorldSpace)
                             return false;
                         return a->GetSortingRoot()->GetOwnSortingOrder() < b->GetSortingRoot()->GetOwnSortingOrder();
                     });
}

int UISystem::GetRenderOrder(const Canvas* canvas) const
{
    auto it = std::find(m_Canvases.begin(), m_Canvases.end(), canvas);
    // A canvas that is not in the list gets the size of the list, one past the last valid place.
    return int(it - m_Canvases.begin());
}

// Only sets flags, down through all nested canvases; the records are made again when
// UpdateCanvasBatches next reaches each canvas.
void UISystem::MarkAllHierarchiesDirty()
{
    struct Mark
    {
        static void Down(Canvas& canvas)
        {
            canvas.GetRenderData().SetFlags(kCanvasRebuildHierarchy);
            for (Canvas* nested : canvas.GetNestedCanvases())
                Down(*nested);
        }
    };
    for (Canvas* canvas : m_Canvases)
        Mark::Down(*canvas);
}

void UISystem::MarkDirty(Canvas* canvas, CanvasRenderer* renderer)
{
    // A renderer is in at most one list. Marking it again for the same canvas ends here without a
    // search, so setters may call this as often as they like.
    if (canvas == nullptr || renderer->m_DirtyListCanvas == canvas)
        return;
    UnmarkDirty(nullptr, renderer);
    DirtyList& list = m_DirtyRenderers[canvas];
    renderer->m_DirtyListCanvas = canvas;
    // The index lets UnmarkDirty find the entry directly, so entries must not move while the list
    // is in use.
    renderer->m_DirtyListIndex = list.renderers.size();
    list.renderers.push_back(renderer);
    ++list.count;
}

void UISystem::UnmarkDirty(Canvas*, CanvasRenderer* renderer)
{
    if (renderer->m_DirtyListCanvas == nullptr)
        return;
    auto it = m_DirtyRenderers.find(renderer->m_DirtyListCanvas);
    renderer->m_DirtyListCanvas = nullptr;
    if (it == m_DirtyRenderers.end())
        return;
    DirtyList& list = it->second;
    const size_t at = renderer->m_DirtyListIndex;
    if (at < list.renderers.size() && list.renderers[at] == renderer)
    {
        // The entry is blanked, not erased, to keep the other indices valid: taking B out of A, B,
        // C leaves A, null, C with a count of 2, and C is still at 2.
        list.renderers[at] = nullptr;
        --list.count;
    }
}

size_t UISystem::GetDirtyCount(Canvas* canvas) const
{
    auto it = m_DirtyRenderers.find(canvas);
    // Gives the live entries, which can be fewer than the length of the list because of the
    // blanked ones.
    return it != m_DirtyRenderers.end() ? it->second.count : 0;
}

void UISystem::SyncDirtyRenderers(Canvas* canvas)
{
    auto it = m_DirtyRenderers.find(canvas);
    if (it == m_DirtyRenderers.end())
        return;
    // A sync may mark again (through the renderer's own setters): work on
    // the list as it was; the new marks start a new one.
    std::vector<CanvasRenderer*> renderers;
    renderers.swap(it->second.renderers);
    it->second.count = 0;
    // All back pointers are cleared before the first sync. Otherwise a sync that marks a renderer
    // further down the list would find it already listed, and the mark would be lost.
    for (CanvasRenderer* renderer : renderers)
        if (renderer != nullptr)
            renderer->m_DirtyListCanvas = nullptr;
    for (CanvasRenderer* renderer : renderers)
        if (renderer != nullptr)
            renderer->SyncDirtyFlags();
    // Keeps the list's memory for the next frame.
    renderers.clear();
    // If a sync has marked something, the new list is kept as it is and waits for the next call.
    if (it->second.renderers.empty())
        it->second.renderers.swap(renderers);
}

void UISystem::UpdateCanvasRectTransforms(int)
{
    if (g_UISystem == nullptr)
        return;
    // Passing false leaves the placement before the camera to PlaceCameraCanvases, which runs from
    // a hook of its own.
    for (size_t i = 0; i < g_UISystem->m_Canvases.size(); ++i)
        Canvas::UpdateCanvasRectTransform(*g_UISystem->m_Canvases[i], false);
}

void UISystem::PlaceCameraCanvases(int)
{
    if (g_UISystem == nullptr)
        return;
    for (size_t i = 0; i < g_UISystem->m_Canvases.size(); ++i)
    {
        Canvas& canvas = *g_UISystem->m_Canvases[i];
        if (canvas.GetEffectiveRenderMode() != kScreenSpaceCamera)
            continue;
        uint32_t mask = 0;
        canvas.PlaceInFrontOfCamera(mask);
        // PlaceInFrontOfCamera moves the transform silently, so the change is announced here, and
        // only if something really moved.
        if (mask != 0)
            if (Transform* transform = TransformOf(canvas))
                transform->SendTransformChanged(mask);
    }
}

void UISystem::WillRenderCanvases(int)
{
    // The callback runs before the batches are updated, so what it changes in the canvases is
    // still drawn in this frame. It is called even when there is no UI system.
    if (g_WillRenderCanvases != nullptr)
        g_WillRenderCanvases();
    if (g_UISystem == nullptr)
        return;
    for (size_t i = 0; i < g_UISystem->m_Canvases.size(); ++i)
        UpdateCanvasBatches(*g_UISystem->m_Canvases[i], false);
}

void UISystem::DrawScreenSpaceOverlay(int display)
{
    if (g_UISystem == nullptr || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    float width, height;
    ScreenSize(width, height);
    device.SetViewport(RectfToRectInt(Rectf(0, 0, width, height)));
    // The last two parts are one plus the size of a pixel: a width of 1920 gives about 1.00052. A
    // screen without size gives 1 instead of a division by zero.
    SetBuiltinVectorByName(device, "_ScreenParams",
                           Vector4f(width, height, 1.0f + (width != 0 ? 1.0f / width : 0.0f),
                                    1.0f + (height != 0 ? 1.0f / height : 0.0f)));
    SetGUIZTestMode(kZTestAlways);
    for (size_t i = 0; i < g_UISystem->m_Canvases.size(); ++i)
    {
        Canvas& canvas = *g_UISystem->m_Canvases[i];
        // Display and mode are tested on the root canvases only; nested ones are drawn from within
        // their parents.
        if (canvas.GetTargetDisplay() == display && canvas.GetEffectiveRenderMode() == kScreenSpaceOverlay)
            DrawOverlayCanvas(canvas);
    }
}

void UISystem::EmitWorldSpaceCanvases(int)
{
    EmitCanvasesToCameras(nullptr, false);
}

void UISystem::EmitCameraSpaceCanvases(int)
{
    EmitCanvasesToCameras(nullptr, true);
}

void UISystem::OnStandaloneCameraRender(Camera& camera)
{
    // The second argument has no effect here, because with a camera given the mode is chosen by
    // the other branch.
    EmitCanvasesToCameras(&camera, false);
}

// The frame's world canvases (to every camera) or camera canvases (to their
// own camera), or for one camera's script-requested render both kinds it
// sees.
void UISystem::EmitCanvasesToCameras(Camera* standaloneCamera, bool cameraSpace)
{
    if (g_UISystem == nullptr)
        return;
    SetGUIZTestMode(kZTestLessEqual);
    // One counter runs through all canvases of the call, so groups queued later get higher
    // numbers. It has 16 bits and starts again at zero after 65535.
    uint16_t counter = 0;
    for (size_t i = 0; i < g_UISystem->m_Canvases.size(); ++i)
    {
        Canvas& canvas = *g_UISystem->m_Canvases[i];
        const RenderMode mode = canvas.GetEffectiveRenderMode();
        if (standaloneCamera != nullptr)
        {
            if (mode == kWorldSpace || (mode == kScreenSpaceCamera && canvas.GetWorldCamera() == standaloneCamera))
                EmitIntermediateRenderers(canvas, standaloneCamera, counter, true);
        }
        else if (mode == (cameraSpace ? kScreenSpaceCamera : kWorldSpace))
            EmitIntermediateRenderers(canvas, cameraSpace ? canvas.GetWorldCamera() : nullptr, counter, false);
    }
}

void DrawOverlayCanvas(Canvas& canvas)
{
    CanvasBatchData& data = canvas.GetBatchData();
    // The groups, batches and buffers belong to the build until it has finished, so nothing of
    // them may be read before this.
    CanvasBatchBuilder::Wait(data);
    const dynamic_array<Canvas*>& nested = canvas.GetNestedCanvases();
    size_t nextNested = 0;
    // Without groups there are no placeholders to say where the nested canvases belong, so they
    // are drawn in list order.
    if (data.groups.empty())
    {
        for (Canvas* child : nested)
            DrawOverlayCanvas(*child);
        return;
    }
    GfxDevice& device = GetGfxDevice();
    float width, height;
    ScreenSize(width, height);
    Matrix4x4f projection;
    projection.SetOrtho(0, width, 0, height, -1000, 1000);
    // The root canvas's matrix goes into the projection, while view and world stay identity: the
    // batch vertices are taken in the root canvas's space, also for a nested canvas.
    projection *= LocalToWorld(*canvas.GetRootCanvas());
    canvas.SetOverlayProjection(projection);
    VertexStreamSource stream;
    stream.buffer = data.vertexBuffer;
    stream.stride = data.vertexStride;
    for (const CanvasBatchGroup& group : data.groups)
    {
        if (group.isNestedCanvas != 0)
        {
            // The n-th placeholder group stands for the n-th nested canvas, which puts the nested
            // drawing between the groups before and after it.
            if (nextNested < nested.size())
                DrawOverlayCanvas(*nested[nextNested++]);
            continue;
        }
        // The matrices are set again for each group, since a nested canvas drawn in between has
        // left its own on the device.
        device.SetProjectionMatrix(canvas.GetOverlayProjection());
        device.SetViewMatrix(Matrix4x4f::identity);
        device.SetWorldMatrix(Matrix4x4f::identity);
        Kovex::Material* material = LoadedMaterial(group.material);
        if (material == nullptr)
            continue;
        for (int pass = 0; pass < material->GetPassCount(); ++pass)
        {
            const ChannelAssigns* channels = material->SetPass(pass, GetDefaultPassContext(), 0);
            // Without channels there is no way to feed the vertices to this pass, so it is left
            // out and the next one is tried.
            if (channels == nullptr)
                continue;
            for (int b = group.firstBatch; b < group.firstBatch + group.batchCount; ++b)
            {
                const CanvasBatch& batch = data.batches[size_t(b)];
                if (data.vertexBuffer == nullptr || data.indexBuffer == nullptr)
                    continue;
                // The sheet belongs to a single batch, so it is applied between setting the pass
                // and the draw.
                if (batch.sheet != nullptr)
                    ApplySharedPropertySheet(device, *batch.sheet);
                device.DrawBuffers(data.indexBuffer, &stream, 1, &batch.range, 1, data.vertexDeclaration, *channels);
            }
        }
    }
}
} // namespace UI

namespace
{
// Packs layer and order so that a plain unsigned comparison sorts by layer first. Flipping the top
// bit puts negative layers below zero: layer -1 with order 0 gives 0x7FFF8000, layer 0 with order
// 0 gives 0x80008000. The order must lie between -32768 and 32767, or it spills into the layer
// bits.
uint32_t CanvasSortingKey(UI::Canvas& canvas)
{
    UI::Canvas* root = canvas.GetSortingRoot();
    const uint32_t layer = uint32_t(uint16_t(root->GetSortingLayerValue()));
    const uint32_t order = uint32_t(int32_t(root->GetOwnSortingOrder()) + 32768);
    return ((layer << 16) ^ 0x80000000u) | order;
}

void EmitIntermediateRenderers(UI::Canvas& canvas, Camera* camera, uint16_t& counter, bool standalone)
{
    UI::CanvasBatchData& data = canvas.GetBatchData();
    UI::CanvasBatchBuilder::Wait(data);
    // A camera outside the manager is accepted only for a standalone render; otherwise the canvas
    // and everything nested in it is left out.
    if (camera != nullptr && !standalone && !camera->IsAddedToManager())
        return;
    Kovex::GameObject* gameObject = canvas.GetGameObjectPtr();
    const int layer = gameObject != nullptr ? int(gameObject->GetLayer()) : 0;
    const Matrix4x4f matrix = LocalToWorld(*canvas.GetRootCanvas());
    const dynamic_array<UI::Canvas*>& nested = canvas.GetNestedCanvases();
    size_t nextNested = 0;
    for (const UI::CanvasBatchGroup& group : data.groups)
    {
        if (group.isNestedCanvas != 0)
        {
            // The nested canvas goes on with the same counter, so its groups are numbered between
            // those of its parent.
            if (nextNested < nested.size())
                EmitIntermediateRenderers(*nested[nextNested++], camera, counter, standalone);
            continue;
        }
        // Counted before the bounds are tested, so a group that is left out still uses up its
        // number.
        ++counter;
        // Every group gets the bounds of the whole sorting root instead of its own, so the groups
        // of one root share the same box.
        const UI::CanvasBounds bounds = canvas.GetSortingRoot()->GetBounds();
        if (bounds.IsEmpty())
            continue;
        // The box takes centre and half size: 0 to 10 along an axis becomes centre 5 and extent 5.
        const AABB box((bounds.min + bounds.max) * 0.5f, (bounds.max - bounds.min) * 0.5f);
        // Canvases neither cast nor receive shadows.
        UI::CanvasBatchIntermediateRenderer* renderer = UI::CanvasBatchIntermediateRenderer::Create(
            data.vertexBuffer, data.vertexDeclaration, data.vertexStride, data.indexBuffer, matrix, counter, box,
            group.material, layer, MakeIntermediateShadowSettings(0, false), camera);
        if (renderer == nullptr)
            continue;
        renderer->SetSortingKey(CanvasSortingKey(canvas));
        for (int b = group.firstBatch; b < group.firstBatch + group.batchCount; ++b)
            renderer->AddDraw(data.batches[size_t(b)].range, data.batches[size_t(b)].sheet);
    }
}
} // namespace
