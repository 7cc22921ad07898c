#include "scripts/engine/Canvas.h"

#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/ICall.h"

namespace KovexEngine
{
namespace
{
ZarvikClass* g_RaycastFilter = nullptr;

void Canvas_ctor(Canvas*, const ZarvikMethod*) {}
void CanvasGroup_ctor(CanvasGroup*, const ZarvikMethod*) {}
}

#include "scripts/engine/Canvas.bindings.inc"
#include "scripts/engine/CanvasGroup.bindings.inc"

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
        .done();
    RegisterCanvasMethods();

    zarvik::ClassDef<CanvasGroup> group(image, "KovexEngine", "CanvasGroup", Behaviour::zarvik_class);
    group.flags(kZarvikClassSealed)
        .method<&CanvasGroup_ctor>(".ctor")
        .virtual_method<&CanvasGroup_IsRaycastLocationValid>("IsRaycastLocationValid");
    group.implements(g_RaycastFilter, {group.last_method()}).done();
    RegisterCanvasGroupMethods();
}
}
