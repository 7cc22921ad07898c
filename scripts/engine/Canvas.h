// KovexEngine.Canvas, CanvasGroup, CanvasRenderer and RectTransformUtility:
// the managed face of the native canvases. A canvas carries the static
// willRenderCanvases event, through which the engine runs the UI's layout
// and graphic rebuild once per frame; a canvas group answers raycast
// filtering with its blocks-raycasts flag; a canvas renderer takes the
// meshes, materials, textures, colours and clip rectangles of UI graphics
// and converts between vertex lists and vertex streams; the rect-transform
// utility does the screen-to-rectangle arithmetic of pointer input and
// mirrors or transposes layouts. All state is native.
#pragma once

#include "scripts/engine/Camera.h"
#include "scripts/engine/Math/Bounds.h"
#include "scripts/engine/Transform.h"

namespace KovexEngine
{
enum RenderMode : int32_t
{
    kRenderModeScreenSpaceOverlay = 0,
    kRenderModeScreenSpaceCamera = 1,
    kRenderModeWorldSpace = 2,
};

struct Canvas : Behaviour
{
    static inline ZarvikClass* zarvik_class;
};

// Canvas+WillRenderCanvases: no arguments, no result.
struct WillRenderCanvases : ZarvikDelegate
{
    static inline ZarvikClass* zarvik_class;
};

struct CanvasStatics
{
    WillRenderCanvases* willRenderCanvases;
};
CanvasStatics& GetCanvasStatics();

struct CanvasGroup : Behaviour
{
    static inline ZarvikClass* zarvik_class;
};

struct ICanvasRaycastFilter : ZarvikObject
{
    static inline ZarvikClass* zarvik_class;
};

struct CanvasRenderer : Component
{
    static inline ZarvikClass* zarvik_class;
};

struct RectTransformUtility : ZarvikObject
{
    static inline ZarvikClass* zarvik_class;
};

struct RectTransformUtilityStatics
{
    ZarvikArray* s_Corners; // four Vector3, made by the static constructor
};

// The filter interface a raycast asks on the hit object and its parents.
ZarvikClass* CanvasRaycastFilterInterface();

// After the rendering and camera classes, which their members name.
void RegisterCanvas(ZarvikImage* image);
void RegisterCanvasRenderer(ZarvikImage* image);
void RegisterRectTransformUtility(ZarvikImage* image);
}

// Canvas with its event's delegate, CanvasGroup with the filter interface it
// implements, CanvasRenderer and RectTransformUtility (their .bindings
// tables). The vertex streams' lists are System.Collections.Generic.List<T>
// of UIVertex, Vector3, Color32, Vector2, Vector4 and int.
#include "scripts/engine/Canvas.bindings.h"
#include "scripts/engine/CanvasGroup.bindings.h"
#include "scripts/engine/CanvasRenderer.bindings.h"
#include "scripts/engine/ICanvasRaycastFilter.bindings.h"
#include "scripts/engine/RectTransformUtility.bindings.h"
#include "scripts/engine/WillRenderCanvases.bindings.h"
