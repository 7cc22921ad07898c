#include "scripts/engine/Canvas.h"

#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/ICall.h"

namespace KovexEngine
{
#include "scripts/engine/Canvas.bindings.inc"
#include "scripts/engine/CanvasGroup.bindings.inc"
#include "scripts/engine/ICanvasRaycastFilter.bindings.inc"
#include "scripts/engine/WillRenderCanvases.bindings.inc"

CanvasStatics& GetCanvasStatics()
{
    return *zarvik::Statics<CanvasStatics>(Canvas::zarvik_class);
}

ZarvikClass* CanvasRaycastFilterInterface()
{
    return ICanvasRaycastFilter::zarvik_class;
}

void RegisterCanvas(ZarvikImage* image)
{
    DeclareICanvasRaycastFilterClass(image);
    DeclareCanvasClass(image);
    RegisterCanvasMethods();
    DeclareCanvasGroupClass(image);
    RegisterCanvasGroupMethods();
}
}
