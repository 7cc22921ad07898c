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

void WillRenderCanvases_ctor(WillRenderCanvases* self, ZarvikObject* target, void* method, const ZarvikMethod*);
void WillRenderCanvases_Invoke(WillRenderCanvases* self, const ZarvikMethod*);

// Canvas
int32_t Canvas_get_renderMode(Canvas* self, const ZarvikMethod*);
bool Canvas_get_isRootCanvas(Canvas* self, const ZarvikMethod*);
Camera* Canvas_get_worldCamera(Canvas* self, const ZarvikMethod*);
float Canvas_get_scaleFactor(Canvas* self, const ZarvikMethod*);
void Canvas_set_scaleFactor(Canvas* self, float value, const ZarvikMethod*);
float Canvas_get_referencePixelsPerUnit(Canvas* self, const ZarvikMethod*);
void Canvas_set_referencePixelsPerUnit(Canvas* self, float value, const ZarvikMethod*);
bool Canvas_get_pixelPerfect(Canvas* self, const ZarvikMethod*);
int32_t Canvas_get_renderOrder(Canvas* self, const ZarvikMethod*);
bool Canvas_get_overrideSorting(Canvas* self, const ZarvikMethod*);
void Canvas_set_overrideSorting(Canvas* self, bool value, const ZarvikMethod*);
int32_t Canvas_get_sortingOrder(Canvas* self, const ZarvikMethod*);
void Canvas_set_sortingOrder(Canvas* self, int32_t value, const ZarvikMethod*);
int32_t Canvas_get_targetDisplay(Canvas* self, const ZarvikMethod*);
int32_t Canvas_get_sortingLayerID(Canvas* self, const ZarvikMethod*);
void Canvas_set_sortingLayerID(Canvas* self, int32_t value, const ZarvikMethod*);
Material* Canvas_GetDefaultCanvasMaterial(ZarvikObject*, const ZarvikMethod*);
void Canvas_add_willRenderCanvases(ZarvikObject*, WillRenderCanvases* handler, const ZarvikMethod*);
void Canvas_remove_willRenderCanvases(ZarvikObject*, WillRenderCanvases* handler, const ZarvikMethod*);
void Canvas_SendWillRenderCanvases(ZarvikObject*, const ZarvikMethod*);
void Canvas_ForceUpdateCanvases(ZarvikObject*, const ZarvikMethod*);

// CanvasGroup
float CanvasGroup_get_alpha(CanvasGroup* self, const ZarvikMethod*);
void CanvasGroup_set_alpha(CanvasGroup* self, float value, const ZarvikMethod*);
bool CanvasGroup_get_interactable(CanvasGroup* self, const ZarvikMethod*);
bool CanvasGroup_get_blocksRaycasts(CanvasGroup* self, const ZarvikMethod*);
bool CanvasGroup_get_ignoreParentGroups(CanvasGroup* self, const ZarvikMethod*);
bool CanvasGroup_IsRaycastLocationValid(CanvasGroup* self, Vector2 screenPoint, Camera* eventCamera,
                                        const ZarvikMethod*);

// CanvasRenderer
void CanvasRenderer_SetColor(CanvasRenderer* self, Color color, const ZarvikMethod*);
Color CanvasRenderer_GetColor(CanvasRenderer* self, const ZarvikMethod*);
void CanvasRenderer_EnableRectClipping(CanvasRenderer* self, Rect rect, const ZarvikMethod*);
void CanvasRenderer_DisableRectClipping(CanvasRenderer* self, const ZarvikMethod*);
void CanvasRenderer_set_hasPopInstruction(CanvasRenderer* self, bool value, const ZarvikMethod*);
int32_t CanvasRenderer_get_materialCount(CanvasRenderer* self, const ZarvikMethod*);
void CanvasRenderer_set_materialCount(CanvasRenderer* self, int32_t value, const ZarvikMethod*);
void CanvasRenderer_SetMaterialAt(CanvasRenderer* self, Material* material, int32_t index, const ZarvikMethod*);
void CanvasRenderer_SetMaterial(CanvasRenderer* self, Material* material, Texture* texture, const ZarvikMethod*);
void CanvasRenderer_set_popMaterialCount(CanvasRenderer* self, int32_t value, const ZarvikMethod*);
void CanvasRenderer_SetPopMaterial(CanvasRenderer* self, Material* material, int32_t index, const ZarvikMethod*);
void CanvasRenderer_SetTexture(CanvasRenderer* self, Texture* texture, const ZarvikMethod*);
void CanvasRenderer_SetMesh(CanvasRenderer* self, Mesh* mesh, const ZarvikMethod*);
void CanvasRenderer_Clear(CanvasRenderer* self, const ZarvikMethod*);
bool CanvasRenderer_get_cull(CanvasRenderer* self, const ZarvikMethod*);
void CanvasRenderer_set_cull(CanvasRenderer* self, bool value, const ZarvikMethod*);
int32_t CanvasRenderer_get_absoluteDepth(CanvasRenderer* self, const ZarvikMethod*);
bool CanvasRenderer_get_hasMoved(CanvasRenderer* self, const ZarvikMethod*);
// The lists are System.Collections.Generic.List<T> of UIVertex, Vector3,
// Color32, Vector2, Vector4 and int.
void CanvasRenderer_SplitUIVertexStreams(ZarvikObject*, ZarvikObject* verts, ZarvikObject* positions,
                                         ZarvikObject* colors, ZarvikObject* uv0S, ZarvikObject* uv1S,
                                         ZarvikObject* normals, ZarvikObject* tangents, ZarvikObject* indices,
                                         const ZarvikMethod*);
void CanvasRenderer_CreateUIVertexStream(ZarvikObject*, ZarvikObject* verts, ZarvikObject* positions,
                                         ZarvikObject* colors, ZarvikObject* uv0S, ZarvikObject* uv1S,
                                         ZarvikObject* normals, ZarvikObject* tangents, ZarvikObject* indices,
                                         const ZarvikMethod*);

// RectTransformUtility
bool RectTransformUtility_RectangleContainsScreenPoint(ZarvikObject*, RectTransform* rect, Vector2 screenPoint,
                                                       Camera* camera, const ZarvikMethod*);
Vector2 RectTransformUtility_PixelAdjustPoint(ZarvikObject*, Vector2 point, Transform* elementTransform, Canvas* canvas,
                                              const ZarvikMethod*);
Rect RectTransformUtility_PixelAdjustRect(ZarvikObject*, RectTransform* rectTransform, Canvas* canvas,
                                          const ZarvikMethod*);
Ray RectTransformUtility_ScreenPointToRay(ZarvikObject*, Camera* camera, Vector2 screenPos, const ZarvikMethod*);
bool RectTransformUtility_ScreenPointToWorldPointInRectangle(ZarvikObject*, RectTransform* rect, Vector2 screenPoint,
                                                             Camera* camera, Vector3* worldPoint, const ZarvikMethod*);
bool RectTransformUtility_ScreenPointToLocalPointInRectangle(ZarvikObject*, RectTransform* rect, Vector2 screenPoint,
                                                             Camera* camera, Vector2* localPoint, const ZarvikMethod*);
void RectTransformUtility_FlipLayoutOnAxis(ZarvikObject*, RectTransform* rect, int32_t axis, bool keepPositioning,
                                           bool recursive, const ZarvikMethod*);
void RectTransformUtility_FlipLayoutAxes(ZarvikObject*, RectTransform* rect, bool keepPositioning, bool recursive,
                                         const ZarvikMethod*);
Vector2 RectTransformUtility_GetTransposed(ZarvikObject*, Vector2 input, const ZarvikMethod*);

// After the rendering and camera classes, which their members name.
void RegisterCanvas(ZarvikImage* image);
void RegisterCanvasRenderer(ZarvikImage* image);
void RegisterRectTransformUtility(ZarvikImage* image);
}
