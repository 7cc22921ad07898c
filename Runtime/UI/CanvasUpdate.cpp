// A canvas's part of the frame: its root RectTransform driven to the screen
// or the camera, its element records made again when its hierarchy changed
// (with the absolute depth of every slot), the dirty renderers copied in and
// the batch build started.
#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/UISystem.h"

namespace
{
Transform* TransformOfComponent(const Kovex::Component& component)
{
    Kovex::GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<Transform*>(gameObject->GetTransform()) : nullptr;
}

// The tolerance grows with the values but never falls below 8e-5, which holds up to a magnitude of
// 80. Around 0.5 a difference of 5e-5 counts as equal; around 1920 the limit is about 0.0019. A
// NaN on either side compares as different.
bool NearlyEqual(float a, float b)
{
    const float scale = std::fmax(std::fabs(a), std::fabs(b));
    return std::fabs(b - a) < std::fmax(1e-6f * scale, 8e-5f);
}

bool NearlyEqual(const Vector2f& a, const Vector2f& b)
{
    return NearlyEqual(a.x, b.x) && NearlyEqual(a.y, b.y);
}

// The setter runs only when the value lies outside the tolerance, so a rect that is already in
// place is left alone on frames where nothing changed.
void SetIfDiffers(UI::RectTransform& rect, const Vector2f& current, const Vector2f& value,
                  void (UI::RectTransform::*setter)(const Vector2f&))
{
    if (!NearlyEqual(current, value))
        (rect.*setter)(value);
}

// The nested canvas a renderer below another canvas stands for: the one of
// its canvas chain directly below `self`.
UI::Canvas* NestedCanvasUnder(UI::Canvas* found, UI::Canvas* self)
{
    // With a chain C, B, A and `self` being A, a search that found C stops at B, whose parent is
    // A. If `self` is not in the chain, the walk ends at the topmost canvas.
    UI::Canvas* d = found;
    while (d->GetParentCanvas() != nullptr && d->GetParentCanvas() != self)
        d = d->GetParentCanvas();
    return d;
}

// Puts a record with no slot into this canvas's list, to hold the place where the nested canvas is
// drawn. AssignAbsoluteDepths later recognises it by the gap it leaves between the record indices
// of the slots around it.
void AppendNestedPlaceholder(UI::Canvas& self, UI::Canvas& nested)
{
    UI::CanvasRenderData& data = self.GetRenderData();
    UI::CanvasElementRecord& record = *data.records.emplace_back();
    record.recordIndex = int(data.records.size()) - 1;
    record.isNestedCanvas = 1;
    Matrix4x4f world;
    if (Transform* transform = TransformOfComponent(nested))
        transform->GetLocalToWorldMatrixCached(world);
    // World to canvas times nested to world gives nested to canvas, so the bounds below may stay
    // in the nested canvas's own space.
    record.matrix = data.worldToCanvas;
    record.matrix *= world;
    if (UI::RectTransform* rect = nested.GetRectTransform())
    {
        const Rectf r = rect->GetRect();
        // A rect may have a negative size: x = 10 with width = -4 must give 6 to 10, not a minimum
        // above its maximum.
        const float x0 = std::fmin(r.x, r.x + r.width), x1 = std::fmax(r.x, r.x + r.width);
        const float y0 = std::fmin(r.y, r.y + r.height), y1 = std::fmax(r.y, r.y + r.height);
        record.localBounds.min = Vector3f(x0, y0, 0);
        record.localBounds.max = Vector3f(x1, y1, 0);
    }
    record.UpdateCanvasBounds();
}

// Walks the hierarchy depth first, which makes the record order the draw order. A node without a
// renderer is passed through to its children; a renderer of another canvas, or of none, ends the
// walk on that branch.
void CollectElements(Transform& node, UI::Canvas& self, int& counter)
{
    Kovex::GameObject* gameObject = node.GetGameObjectPtr();
    auto* renderer =
        gameObject != nullptr
            ? static_cast<UI::CanvasRenderer*>(gameObject->QueryComponentExactClassID(UI::CanvasRenderer::kClassID))
            : nullptr;
    if (renderer != nullptr)
    {
        UI::Canvas* found = UI::FindCanvasInParents(gameObject);
        if (found == &self)
        {
            // The main slot is registered before the children and the pop slot after them, so the
            // pop materials come on top of everything the children draw.
            renderer->RegisterSlot(self, false);
            for (int i = 0; i < node.GetChildrenCount(); ++i)
                CollectElements(node.GetChild(i), self, counter);
            if (renderer->GetHasPopInstruction())
                renderer->RegisterSlot(self, true);
            return;
        }
        if (found != nullptr)
        {
            UI::Canvas* nested = NestedCanvasUnder(found, &self);
            // -1 means that no placeholder has been made in this rebuild. Several renderers of one
            // nested canvas can be reached here, but only the first appends a record and takes the
            // next order number.
            if (nested->GetOrderInParent() == -1.0f)
            {
                AppendNestedPlaceholder(self, *nested);
                nested->SetOrderInParent(float(counter));
                ++counter;
            }
        }
        return;
    }
    for (int i = 0; i < node.GetChildrenCount(); ++i)
        CollectElements(node.GetChild(i), self, counter);
}

// Numbers every slot below the sorting root in depth-first order, nested
// canvases at the places their placeholders took.
void AssignAbsoluteDepths(UI::Canvas& canvas, int& counter)
{
    // `position` is the record index expected next, so a slot with a higher index has placeholders
    // before it. With a slot at 0, a placeholder at 1 and a slot at 2, the first slot moves
    // `position` to 1, the nested canvas is numbered and moves it to 2, then the last slot
    // follows. The shared counter runs on through the recursion.
    UI::CanvasRenderData& data = canvas.GetRenderData();
    const dynamic_array<UI::Canvas*>& nested = canvas.GetNestedCanvases();
    size_t nextNested = 0;
    int position = 0;
    for (UI::CanvasRendererSlot* slot : data.slots)
    {
        if (slot == nullptr)
            continue;
        while (slot->recordIndex > position && nextNested < nested.size())
        {
            AssignAbsoluteDepths(*nested[nextNested++], counter);
            ++position;
        }
        slot->absoluteDepth = counter++;
        position = slot->recordIndex + 1;
    }
    // Placeholders behind the last slot leave no gap to notice, so the nested canvases still left
    // are numbered here.
    while (nextNested < nested.size())
        AssignAbsoluteDepths(*nested[nextNested++], counter);
}
} // namespace

namespace UI
{
// Only a canvas without a parent canvas that is not in world space is driven; the others keep the
// rect they were given. Changes to scale, rotation and camera placement are gathered in one mask
// and announced together at the end.
void Canvas::UpdateCanvasRectTransform(Canvas& canvas, bool placeInFrontOfCamera)
{
    RectTransform* rect = canvas.GetRectTransform();
    if (canvas.m_RenderMode != kWorldSpace && canvas.m_ParentCanvas == nullptr && rect != nullptr)
    {
        // With both anchors on one point, the size delta set below is the whole size of the rect,
        // whatever its parent.
        SetIfDiffers(*rect, rect->m_AnchorMin, Vector2f(0, 0), &RectTransform::SetAnchorMin);
        SetIfDiffers(*rect, rect->m_AnchorMax, Vector2f(0, 0), &RectTransform::SetAnchorMax);
        SetIfDiffers(*rect, rect->m_Pivot, Vector2f(0.5f, 0.5f), &RectTransform::SetPivot);
        const RenderMode mode = canvas.GetEffectiveRenderMode();
        float width = 0, height = 0, scale = canvas.m_ScaleFactor;
        if (mode != kScreenSpaceOverlay)
        {
            Camera* camera = canvas.GetWorldCamera();
            const Rectf pixels = camera->GetScreenViewportRect();
            width = pixels.width;
            height = pixels.height;
            float unitsPerPixel = 1.0f;
            // A viewport of zero or NaN height would spoil the division, so it keeps one unit per
            // pixel.
            if (!std::isnan(height) && height != 0.0f)
            {
                // The orthographic size is half the visible height: size 5 on 1000 pixels gives
                // 0.01 units per pixel. The perspective branch takes the visible height at the
                // plane distance instead: 60 degrees at distance 100 on 1080 pixels gives about
                // 0.107.
                if (camera->GetOrthographic())
                    unitsPerPixel = camera->GetOrthographicSize() * 2.0f / height;
                else
                    unitsPerPixel = 2.0f * canvas.m_PlaneDistance *
                                    std::tan(camera->GetFov() * 0.5f / 360.0f * 2.0f * 3.1415927f) / height;
            }
            scale = unitsPerPixel * canvas.m_ScaleFactor;
        }
        else if (const ScreenManager* screen = GetScreenManagerPtr())
        {
            width = float(screen->GetWidth());
            height = float(screen->GetHeight());
        }
        // The size is in canvas units and the scale brings it back to pixels: 1920 pixels at a
        // scale factor of 2 give a width of 960, drawn twice as large.
        const Vector2f size(width / canvas.m_ScaleFactor, height / canvas.m_ScaleFactor);
        SetIfDiffers(*rect, rect->m_SizeDelta, size, &RectTransform::SetSizeDelta);
        uint32_t mask = 0;
        const Vector3f localScale(scale, scale, scale);
        if (rect->GetLocalScale() != localScale)
        {
            rect->SetLocalScale(localScale);
            rect->RecalculateScaleKind();
            mask |= kScaleChanged;
        }
        if (mode == kScreenSpaceOverlay)
        {
            // The pivot is the centre, so half the screen size puts the lower left corner at the
            // origin, where the overlay projection begins.
            SetIfDiffers(*rect, rect->m_AnchoredPosition, Vector2f(width * 0.5f, height * 0.5f),
                         &RectTransform::SetAnchoredPosition);
            if (!(rect->GetRotation() == Quaternionf::identity()))
            {
                rect->SetRotation(Quaternionf::identity());
                mask |= kRotationChanged;
            }
        }
        else if (placeInFrontOfCamera)
            canvas.PlaceInFrontOfCamera(mask);
        if (mask != 0)
            rect->SendTransformChanged(mask);
    }
    for (size_t i = 0; i < canvas.m_NestedCanvases.size(); ++i)
        UpdateCanvasRectTransform(*canvas.m_NestedCanvases[i], true);
}

// Moves the canvas silently and only adds to `mask`: the caller must send the transform change
// when the mask is not zero, or nothing that depends on the transform hears of it.
void Canvas::PlaceInFrontOfCamera(uint32_t& mask)
{
    if (m_ParentCanvas != nullptr || GetEffectiveRenderMode() != kScreenSpaceCamera)
        return;
    Camera* camera = GetWorldCamera();
    Transform* own = TransformOfComponent(*this);
    Transform* cameraTransform = TransformOfComponent(*camera);
    // A camera below the canvas would be carried along by each move, so the canvas could never
    // reach its target.
    if (own == nullptr || cameraTransform == nullptr || IsSelfOrDescendantOf(cameraTransform, own))
        return;
    const Quaternionf rotation = cameraTransform->GetRotation();
    // The offset is turned with the camera: at distance 10 and a quarter turn about y it becomes
    // (10, 0, 0).
    const Vector3f target =
        cameraTransform->GetPosition() + RotateVectorByQuat(rotation, Vector3f(0, 0, m_PlaneDistance));
    if (own->GetPosition() != target)
    {
        own->SetPositionSilently(target);
        mask |= kPositionChanged;
    }
    if (!(own->GetRotation() == rotation))
    {
        own->SetRotationSilently(rotation);
        mask |= kRotationChanged;
    }
}

void RebuildRendererList(Canvas& canvas)
{
    CanvasRenderData& data = canvas.GetRenderData();
    if (!data.HasFlags(kCanvasRebuildHierarchy))
        return;
    data.Clear();
    // Resets the mark by which CollectElements tells whether a nested canvas already has its
    // placeholder; it must come before the walk.
    for (Canvas* nested : canvas.GetNestedCanvases())
        nested->SetOrderInParent(-1.0f);
    int counter = 0;
    if (Transform* transform = TransformOfComponent(canvas))
        CollectElements(*transform, canvas, counter);
    dynamic_array<Canvas*>& nested = canvas.GetNestedCanvasesInternal();
    // Numbering and drawing pair the n-th placeholder with the n-th nested canvas, so this list
    // has to follow the order numbers just given out.
    std::stable_sort(nested.begin(), nested.end(), &Canvas::CompareNested);
    int depth = 0;
    // Numbering starts at the sorting root, not at this canvas, because a slot added here shifts
    // the depths of everything that comes after it.
    AssignAbsoluteDepths(*canvas.GetSortingRoot(), depth);
    data.ClearFlags(kCanvasRebuildHierarchy);
    data.SetFlags(kCanvasRebuildBatches);
}

void UpdateCanvasBatches(Canvas& canvas, bool forceRect)
{
    if (forceRect || canvas.IsRectUpdatePending())
    {
        Canvas::UpdateCanvasRectTransform(canvas, true);
        canvas.SetRectUpdatePending(false);
        // A moved canvas takes its nested canvases with it, so they are made to update their rects
        // too.
        forceRect = true;
    }
    const float alpha = canvas.GetCanvasGroupAlpha();
    // The records must not change under a running build.
    CanvasBatchBuilder::Wait(canvas.GetBatchData());
    // The list comes before the sync: registering a slot marks its renderer dirty, and the sync
    // then fills the new, still empty records in the same frame.
    RebuildRendererList(canvas);
    CanvasRenderData& data = canvas.GetRenderData();
    if (UISystem* system = GetUISystem())
        system->SyncDirtyRenderers(&canvas);
    // A fully transparent canvas is built from no records at all, while the records themselves
    // stay for when it shows again.
    const int recordCount = alpha > 0 ? int(data.records.size()) : 0;
    const bool screenSpace = canvas.GetEffectiveRenderMode() != kWorldSpace;
    // Meshes changed in place are written over the last build, which then
    // stands as it is (its bounds too); anything else builds again.
    const bool rebuild =
        data.HasFlags(kCanvasRebuildBatches) ||
        (data.HasFlags(kCanvasRewriteMeshes) &&
         !CanvasBatchBuilder::RewriteChangedMeshes(
             canvas.GetBatchData(), data.records.data(), recordCount, data.meshesChangedInPlace.data(),
             int(data.meshesChangedInPlace.size()), data.vertexTotal, data.indexTotal, screenSpace, alpha));
    // The in-place rewrite is tried only when no rebuild is asked for, and a rewrite that returns
    // false falls back to the full build.
    if (rebuild)
    {
        CanvasBatchBuilder::Build(canvas.GetBatchData(), data.records.data(), recordCount, data.vertexTotal,
                                  data.indexTotal, screenSpace, alpha);
        canvas.SetBoundsDirtyUpwards();
    }
    data.meshesChangedInPlace.clear();
    data.ClearFlags(kCanvasRebuildBatches | kCanvasRewriteMeshes);
    for (size_t i = 0; i < canvas.GetNestedCanvases().size(); ++i)
        UpdateCanvasBatches(*canvas.GetNestedCanvases()[i], forceRect);
}
} // namespace UI
