#include "scripts/engine/Canvas.h"

#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/ICall.h"

namespace KovexEngine
{
namespace
{
#define CANVAS_KEY(name, args) "KovexEngine.Canvas::" name "(" args ")"
KOVEX_ICALL(kGetRenderMode, CANVAS_KEY("get_renderMode", ""), int32_t (*)(Canvas*));
KOVEX_ICALL(kGetIsRootCanvas, CANVAS_KEY("get_isRootCanvas", ""), bool (*)(Canvas*));
KOVEX_ICALL(kGetWorldCamera, CANVAS_KEY("get_worldCamera", ""), Camera* (*)(Canvas*));
KOVEX_ICALL(kGetScaleFactor, CANVAS_KEY("get_scaleFactor", ""), float (*)(Canvas*));
KOVEX_ICALL(kSetScaleFactor, CANVAS_KEY("set_scaleFactor", "System.Single"), void (*)(Canvas*, float));
KOVEX_ICALL(kGetReferencePixelsPerUnit, CANVAS_KEY("get_referencePixelsPerUnit", ""), float (*)(Canvas*));
KOVEX_ICALL(kSetReferencePixelsPerUnit, CANVAS_KEY("set_referencePixelsPerUnit", "System.Single"),
            void (*)(Canvas*, float));
KOVEX_ICALL(kGetPixelPerfect, CANVAS_KEY("get_pixelPerfect", ""), bool (*)(Canvas*));
KOVEX_ICALL(kGetRenderOrder, CANVAS_KEY("get_renderOrder", ""), int32_t (*)(Canvas*));
KOVEX_ICALL(kGetOverrideSorting, CANVAS_KEY("get_overrideSorting", ""), bool (*)(Canvas*));
KOVEX_ICALL(kSetOverrideSorting, CANVAS_KEY("set_overrideSorting", "System.Boolean"), void (*)(Canvas*, bool));
KOVEX_ICALL(kGetSortingOrder, CANVAS_KEY("get_sortingOrder", ""), int32_t (*)(Canvas*));
KOVEX_ICALL(kSetSortingOrder, CANVAS_KEY("set_sortingOrder", "System.Int32"), void (*)(Canvas*, int32_t));
KOVEX_ICALL(kGetTargetDisplay, CANVAS_KEY("get_targetDisplay", ""), int32_t (*)(Canvas*));
KOVEX_ICALL(kGetSortingLayerID, CANVAS_KEY("get_sortingLayerID", ""), int32_t (*)(Canvas*));
KOVEX_ICALL(kSetSortingLayerID, CANVAS_KEY("set_sortingLayerID", "System.Int32"), void (*)(Canvas*, int32_t));
KOVEX_ICALL(kGetDefaultCanvasMaterial, CANVAS_KEY("GetDefaultCanvasMaterial", ""), Material* (*)());
#undef CANVAS_KEY

#define GROUP_KEY(name, args) "KovexEngine.CanvasGroup::" name "(" args ")"
KOVEX_ICALL(kGetAlpha, GROUP_KEY("get_alpha", ""), float (*)(CanvasGroup*));
KOVEX_ICALL(kSetAlpha, GROUP_KEY("set_alpha", "System.Single"), void (*)(CanvasGroup*, float));
KOVEX_ICALL(kGetInteractable, GROUP_KEY("get_interactable", ""), bool (*)(CanvasGroup*));
KOVEX_ICALL(kGetBlocksRaycasts, GROUP_KEY("get_blocksRaycasts", ""), bool (*)(CanvasGroup*));
KOVEX_ICALL(kGetIgnoreParentGroups, GROUP_KEY("get_ignoreParentGroups", ""), bool (*)(CanvasGroup*));
#undef GROUP_KEY

ZarvikClass* g_RaycastFilter = nullptr;

void Canvas_ctor(Canvas*, const ZarvikMethod*) {}
void CanvasGroup_ctor(CanvasGroup*, const ZarvikMethod*) {}
}

CanvasStatics& GetCanvasStatics()
{
    return *zarvik::Statics<CanvasStatics>(Canvas::zarvik_class);
}

ZarvikClass* CanvasRaycastFilterInterface()
{
    return g_RaycastFilter;
}

void WillRenderCanvases_ctor(WillRenderCanvases* self, ZarvikObject* target, void* method, const ZarvikMethod*)
{
    zarvik::DelegateCtor(self, target, static_cast<const ZarvikMethod*>(method));
}

void WillRenderCanvases_Invoke(WillRenderCanvases* self, const ZarvikMethod*)
{
    zarvik::DelegateInvoke<void>(self);
}

int32_t Canvas_get_renderMode(Canvas* self, const ZarvikMethod*)
{
    return kGetRenderMode.Get()(self);
}
bool Canvas_get_isRootCanvas(Canvas* self, const ZarvikMethod*)
{
    return kGetIsRootCanvas.Get()(self);
}
Camera* Canvas_get_worldCamera(Canvas* self, const ZarvikMethod*)
{
    return kGetWorldCamera.Get()(self);
}
float Canvas_get_scaleFactor(Canvas* self, const ZarvikMethod*)
{
    return kGetScaleFactor.Get()(self);
}
void Canvas_set_scaleFactor(Canvas* self, float value, const ZarvikMethod*)
{
    kSetScaleFactor.Get()(self, value);
}
float Canvas_get_referencePixelsPerUnit(Canvas* self, const ZarvikMethod*)
{
    return kGetReferencePixelsPerUnit.Get()(self);
}
void Canvas_set_referencePixelsPerUnit(Canvas* self, float value, const ZarvikMethod*)
{
    kSetReferencePixelsPerUnit.Get()(self, value);
}
bool Canvas_get_pixelPerfect(Canvas* self, const ZarvikMethod*)
{
    return kGetPixelPerfect.Get()(self);
}
int32_t Canvas_get_renderOrder(Canvas* self, const ZarvikMethod*)
{
    return kGetRenderOrder.Get()(self);
}
bool Canvas_get_overrideSorting(Canvas* self, const ZarvikMethod*)
{
    return kGetOverrideSorting.Get()(self);
}
void Canvas_set_overrideSorting(Canvas* self, bool value, const ZarvikMethod*)
{
    kSetOverrideSorting.Get()(self, value);
}
int32_t Canvas_get_sortingOrder(Canvas* self, const ZarvikMethod*)
{
    return kGetSortingOrder.Get()(self);
}
void Canvas_set_sortingOrder(Canvas* self, int32_t value, const ZarvikMethod*)
{
    kSetSortingOrder.Get()(self, value);
}
int32_t Canvas_get_targetDisplay(Canvas* self, const ZarvikMethod*)
{
    return kGetTargetDisplay.Get()(self);
}
int32_t Canvas_get_sortingLayerID(Canvas* self, const ZarvikMethod*)
{
    return kGetSortingLayerID.Get()(self);
}
void Canvas_set_sortingLayerID(Canvas* self, int32_t value, const ZarvikMethod*)
{
    kSetSortingLayerID.Get()(self, value);
}
Material* Canvas_GetDefaultCanvasMaterial(ZarvikObject*, const ZarvikMethod*)
{
    return kGetDefaultCanvasMaterial.Get()();
}

void Canvas_add_willRenderCanvases(ZarvikObject*, WillRenderCanvases* handler, const ZarvikMethod*)
{
    CanvasStatics& statics = GetCanvasStatics();
    ZarvikDelegate* combined = zarvik_delegate_combine(statics.willRenderCanvases, handler);
    statics.willRenderCanvases = reinterpret_cast<WillRenderCanvases*>(
        ZarvikCastClassOrThrow(reinterpret_cast<ZarvikObject*>(combined), WillRenderCanvases::zarvik_class));
}

void Canvas_remove_willRenderCanvases(ZarvikObject*, WillRenderCanvases* handler, const ZarvikMethod*)
{
    CanvasStatics& statics = GetCanvasStatics();
    ZarvikDelegate* rest = zarvik_delegate_remove(statics.willRenderCanvases, handler);
    statics.willRenderCanvases = reinterpret_cast<WillRenderCanvases*>(
        ZarvikCastClassOrThrow(reinterpret_cast<ZarvikObject*>(rest), WillRenderCanvases::zarvik_class));
}

void Canvas_SendWillRenderCanvases(ZarvikObject*, const ZarvikMethod*)
{
    if (WillRenderCanvases* handlers = GetCanvasStatics().willRenderCanvases)
        WillRenderCanvases_Invoke(handlers, nullptr);
}

// The managed rebuild only: the native batches update at their usual place
// in the frame.
void Canvas_ForceUpdateCanvases(ZarvikObject*, const ZarvikMethod*)
{
    Canvas_SendWillRenderCanvases(nullptr, nullptr);
}

float CanvasGroup_get_alpha(CanvasGroup* self, const ZarvikMethod*)
{
    return kGetAlpha.Get()(self);
}
void CanvasGroup_set_alpha(CanvasGroup* self, float value, const ZarvikMethod*)
{
    kSetAlpha.Get()(self, value);
}
bool CanvasGroup_get_interactable(CanvasGroup* self, const ZarvikMethod*)
{
    return kGetInteractable.Get()(self);
}
bool CanvasGroup_get_blocksRaycasts(CanvasGroup* self, const ZarvikMethod*)
{
    return kGetBlocksRaycasts.Get()(self);
}
bool CanvasGroup_get_ignoreParentGroups(CanvasGroup* self, const ZarvikMethod*)
{
    return kGetIgnoreParentGroups.Get()(self);
}

// The point and the camera do not matter: a group refuses every raycast
// below it when it does not block them.
bool CanvasGroup_IsRaycastLocationValid(CanvasGroup* self, Vector2, Camera*, const ZarvikMethod*)
{
    return CanvasGroup_get_blocksRaycasts(self, nullptr);
}

void RegisterCanvas(ZarvikImage* image)
{
    zarvik::ClassDef<ZarvikObject> filter(image, "KovexEngine", "ICanvasRaycastFilter");
    filter.flags(kZarvikClassInterface | kZarvikClassAbstract)
        .method_without_code("IsRaycastLocationValid", kZarvikMethodAbstract | kZarvikMethodVirtual);
    g_RaycastFilter = filter.done();

    zarvik::ClassDef<Canvas> canvas(image, "KovexEngine", "Canvas", Behaviour::zarvik_class);
    zarvik::ClassDef<WillRenderCanvases>(image, "KovexEngine", "WillRenderCanvases",
                                         zarvik::corlib().multicast_delegate)
        .flags(kZarvikClassSealed)
        .nested_in(Canvas::zarvik_class)
        .method<&WillRenderCanvases_ctor>(".ctor")
        .method<&WillRenderCanvases_Invoke>("Invoke")
        .done();
    canvas.flags(kZarvikClassSealed)
        .static_field("willRenderCanvases", &CanvasStatics::willRenderCanvases, kZarvikFieldPrivate)
        .method<&Canvas_ctor>(".ctor")
        .method<&Canvas_get_renderMode>("get_renderMode")
        .method<&Canvas_get_isRootCanvas>("get_isRootCanvas")
        .method<&Canvas_get_worldCamera>("get_worldCamera")
        .method<&Canvas_get_scaleFactor>("get_scaleFactor")
        .method<&Canvas_set_scaleFactor>("set_scaleFactor")
        .method<&Canvas_get_referencePixelsPerUnit>("get_referencePixelsPerUnit")
        .method<&Canvas_set_referencePixelsPerUnit>("set_referencePixelsPerUnit")
        .method<&Canvas_get_pixelPerfect>("get_pixelPerfect")
        .method<&Canvas_get_renderOrder>("get_renderOrder")
        .method<&Canvas_get_overrideSorting>("get_overrideSorting")
        .method<&Canvas_set_overrideSorting>("set_overrideSorting")
        .method<&Canvas_get_sortingOrder>("get_sortingOrder")
        .method<&Canvas_set_sortingOrder>("set_sortingOrder")
        .method<&Canvas_get_targetDisplay>("get_targetDisplay")
        .method<&Canvas_get_sortingLayerID>("get_sortingLayerID")
        .method<&Canvas_set_sortingLayerID>("set_sortingLayerID")
        .static_method<&Canvas_GetDefaultCanvasMaterial>("GetDefaultCanvasMaterial")
        .static_method<&Canvas_add_willRenderCanvases>("add_willRenderCanvases")
        .static_method<&Canvas_remove_willRenderCanvases>("remove_willRenderCanvases")
        .static_method<&Canvas_SendWillRenderCanvases>("SendWillRenderCanvases")
        .static_method<&Canvas_ForceUpdateCanvases>("ForceUpdateCanvases")
        .done();

    zarvik::ClassDef<CanvasGroup> group(image, "KovexEngine", "CanvasGroup", Behaviour::zarvik_class);
    group.flags(kZarvikClassSealed)
        .method<&CanvasGroup_ctor>(".ctor")
        .method<&CanvasGroup_get_alpha>("get_alpha")
        .method<&CanvasGroup_set_alpha>("set_alpha")
        .method<&CanvasGroup_get_interactable>("get_interactable")
        .method<&CanvasGroup_get_blocksRaycasts>("get_blocksRaycasts")
        .method<&CanvasGroup_get_ignoreParentGroups>("get_ignoreParentGroups")
        .virtual_method<&CanvasGroup_IsRaycastLocationValid>("IsRaycastLocationValid");
    group.implements(g_RaycastFilter, {group.last_method()}).done();
}
}
