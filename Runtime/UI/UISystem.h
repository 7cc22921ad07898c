// The one global record of the native UI: the root canvases in draw order
// and, per canvas, the renderers with pending changes. It plugs its frame
// steps into the player loop's UI hook slots and a camera callback:
//   14 UpdateCanvasRectTransforms  sizes root canvases to screen or camera
//   15 PlaceCameraCanvases         puts camera canvases in front of them
//   16 WillRenderCanvases          managed rebuild, records, batch builds
//   11 EmitWorldSpaceCanvases      world canvases to every camera
//   12 EmitCameraSpaceCanvases     camera canvases to their camera
//   13 DrawScreenSpaceOverlay      overlay canvases after a display's cameras
#pragma once

#include <map>
#include <vector>

#include "Runtime/Core/Containers/dynamic_array.h"

class Camera;

namespace UI
{
class Canvas;
class CanvasRenderer;

class UISystem
{
public:
    static void Initialize();
    static void Cleanup();

    void AddCanvas(Canvas* canvas);
    void RemoveCanvas(Canvas* canvas);
    void SortRootCanvases();
    int GetRenderOrder(const Canvas* canvas) const;
    void MarkAllHierarchiesDirty();
    void MarkDirty(Canvas* canvas, CanvasRenderer* renderer);
    // Takes the renderer off whichever dirty list holds it.
    void UnmarkDirty(Canvas* canvas, CanvasRenderer* renderer);
    void SyncDirtyRenderers(Canvas* canvas);
    const dynamic_array<Canvas*>& GetCanvases() const { return m_Canvases; }
    bool Contains(const Canvas* canvas) const;
    size_t GetDirtyCount(Canvas* canvas) const;

    // The frame steps.
    static void UpdateCanvasRectTransforms(int);
    static void PlaceCameraCanvases(int);
    static void WillRenderCanvases(int);
    static void EmitWorldSpaceCanvases(int);
    static void EmitCameraSpaceCanvases(int);
    static void DrawScreenSpaceOverlay(int display);
    static void OnStandaloneCameraRender(Camera& camera);

private:
    static void EmitCanvasesToCameras(Camera* standaloneCamera, bool cameraSpace);

    // A canvas's renderers with pending changes: each once (the renderer
    // knows its place), a removed one left as a null entry. They sync in
    // the order they were marked rather than by address: each sync writes
    // only its own renderer's records and adds to the canvas's totals and
    // flags, so the order changes no result, and a list indexed from the
    // renderer is cheaper per frame than an ordered set.
    struct DirtyList
    {
        std::vector<CanvasRenderer*> renderers;
        size_t count = 0;
    };
    void ForgetDirtyList(DirtyList& list);

    dynamic_array<Canvas*> m_Canvases{MemLabel::DynamicArray};
    std::map<Canvas*, DirtyList> m_DirtyRenderers;
};

// Null before the Canvas class initialised it and after its clean-up.
UISystem* GetUISystem();

// The managed rebuild the frame runs first (the managed Canvas class's
// SendWillRenderCanvases); installed by the script bindings.
void SetWillRenderCanvasesCallback(void (*callback)());

// The canvas batches and its nested ones, in order (one frame's step).
void UpdateCanvasBatches(Canvas& canvas, bool forceRect);
// The records of a canvas whose hierarchy changed, made again.
void RebuildRendererList(Canvas& canvas);
// Draws an overlay canvas with the current device state.
void DrawOverlayCanvas(Canvas& canvas);
} // namespace UI
