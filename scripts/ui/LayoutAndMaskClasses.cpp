// Registration of the layout groups, the layout element, the fitters, the
// canvas scaler and the masks with the managed runtime: stored fields in
// declaration order (protected fields carry SerializeField, run-time
// fields stay private and unstored) and the constructors' defaults.
#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/EngineClasses.h"
#include "scripts/ui/LayoutAndMaskObjects.h"
#include "scripts/ui/LayoutComponents.h"
#include "scripts/ui/MaskComponents.h"

namespace KovexEngine::UI
{
void LinearLayoutGroupObject_ctor(LinearLayoutGroupObject* self, const ZarvikMethod*)
{
    self->m_ChildForceExpandWidth = true;
    self->m_ChildForceExpandHeight = true;
}

void GridLayoutGroupObject_ctor(GridLayoutGroupObject* self, const ZarvikMethod*)
{
    self->m_CellSize = {100, 100};
    self->m_ConstraintCount = 2;
}

void LayoutElementObject_ctor(LayoutElementObject* self, const ZarvikMethod*)
{
    self->m_MinWidth = self->m_MinHeight = -1;
    self->m_PreferredWidth = self->m_PreferredHeight = -1;
    self->m_FlexibleWidth = self->m_FlexibleHeight = -1;
    self->m_Peer = nullptr;
}

void AspectRatioFitterObject_ctor(AspectRatioFitterObject* self, const ZarvikMethod*)
{
    self->m_AspectRatio = 1;
    self->m_Peer = nullptr;
}

void CanvasScalerObject_ctor(CanvasScalerObject* self, const ZarvikMethod*)
{
    self->m_ReferencePixelsPerUnit = 100;
    self->m_ScaleFactor = 1;
    self->m_ReferenceResolution = {800, 600};
    self->m_PhysicalUnit = 3; // points
    self->m_FallbackScreenDpi = 96;
    self->m_DefaultSpriteDpi = 96;
    self->m_DynamicPixelsPerUnit = 1;
    self->m_PrevScaleFactor = 1;
    self->m_PrevReferencePixelsPerUnit = 100;
    self->m_Peer = nullptr;
}

void MaskObject_ctor(MaskObject* self, const ZarvikMethod*)
{
    self->m_DrawMaskGraphic = true;
    self->m_Peer = nullptr;
}

namespace
{
constexpr const char* kLayoutNamespace = "KovexEngine.UI";

template <class T, class M, class Owner>
zarvik::ClassDef<T>& StoredField(zarvik::ClassDef<T>& def, const char* name, M Owner::*member)
{
    return def.field(name, member, kZarvikFieldPrivate).field_attribute(GetAttributeClasses().serializeField);
}

void BehaviourBase(UIBehaviourObject* self)
{
    MonoBehaviour_ctor(self, nullptr);
}

void LayoutGroup_ctor(LayoutGroupObject* self, const ZarvikMethod*)
{
    self->m_Peer = nullptr;
    self->m_Padding = NewRectOffset();
    BehaviourBase(self);
}
void LinearLayoutGroup_ctor(LinearLayoutGroupObject* self, const ZarvikMethod*)
{
    LinearLayoutGroupObject_ctor(self, nullptr);
    LayoutGroup_ctor(self, nullptr);
}
void GridLayoutGroup_ctor(GridLayoutGroupObject* self, const ZarvikMethod*)
{
    GridLayoutGroupObject_ctor(self, nullptr);
    LayoutGroup_ctor(self, nullptr);
}
void LayoutElement_ctor(LayoutElementObject* self, const ZarvikMethod*)
{
    LayoutElementObject_ctor(self, nullptr);
    BehaviourBase(self);
}
void ContentSizeFitter_ctor(ContentSizeFitterObject* self, const ZarvikMethod*)
{
    self->m_Peer = nullptr;
    BehaviourBase(self);
}
void AspectRatioFitter_ctor(AspectRatioFitterObject* self, const ZarvikMethod*)
{
    AspectRatioFitterObject_ctor(self, nullptr);
    BehaviourBase(self);
}
void CanvasScaler_ctor(CanvasScalerObject* self, const ZarvikMethod*)
{
    CanvasScalerObject_ctor(self, nullptr);
    BehaviourBase(self);
}
void Mask_ctor(MaskObject* self, const ZarvikMethod*)
{
    MaskObject_ctor(self, nullptr);
    BehaviourBase(self);
}
void RectClipMask_ctor(RectClipMaskObject* self, const ZarvikMethod*)
{
    self->m_Peer = nullptr;
    BehaviourBase(self);
}
}

void RegisterLayoutAndMaskClasses(ZarvikImage* image)
{
    const AttributeClasses& attributes = GetAttributeClasses();
    ZarvikClass* behaviour = UIBehaviourObject::zarvik_class;

    zarvik::ClassDef<LayoutGroupObject> group(image, kLayoutNamespace, "LayoutGroup", behaviour);
    group.flags(kZarvikClassAbstract);
    StoredField(group, "m_Padding", &LayoutGroupObject::m_Padding);
    StoredField(group, "m_ChildAlignment", &LayoutGroupObject::m_ChildAlignment);
    group.field("m_Rect", &LayoutGroupObject::m_Rect, kZarvikFieldPrivate)
        .field("m_TotalMinSize", &LayoutGroupObject::m_TotalMinSize, kZarvikFieldPrivate)
        .field("m_TotalPreferredSize", &LayoutGroupObject::m_TotalPreferredSize, kZarvikFieldPrivate)
        .field("m_TotalFlexibleSize", &LayoutGroupObject::m_TotalFlexibleSize, kZarvikFieldPrivate)
        .field("m_RectChildren", &LayoutGroupObject::m_RectChildren, kZarvikFieldPrivate)
        .field("m_Peer", &LayoutGroupObject::m_Peer, kZarvikFieldPrivate)
        .method<&LayoutGroup_ctor>(".ctor")
        .attribute(attributes.disallowMultipleComponent)
        .attribute(attributes.requireComponent, RequireComponentInit(RectTransform::zarvik_class));
    RegisterLayoutGroupHooks(group);
    group.done();

    zarvik::ClassDef<LinearLayoutGroupObject> linear(image, kLayoutNamespace, "LinearLayoutGroup",
                                                     LayoutGroupObject::zarvik_class);
    linear.flags(kZarvikClassAbstract);
    StoredField(linear, "m_Spacing", &LinearLayoutGroupObject::m_Spacing);
    StoredField(linear, "m_ChildForceExpandWidth", &LinearLayoutGroupObject::m_ChildForceExpandWidth);
    StoredField(linear, "m_ChildForceExpandHeight", &LinearLayoutGroupObject::m_ChildForceExpandHeight);
    linear.method<&LinearLayoutGroup_ctor>(".ctor").done();
    zarvik::ClassDef<HorizontalLayoutGroupObject>(image, kLayoutNamespace, "HorizontalLayoutGroup",
                                                  LinearLayoutGroupObject::zarvik_class)
        .method<&LinearLayoutGroup_ctor>(".ctor")
        .done();
    zarvik::ClassDef<VerticalLayoutGroupObject>(image, kLayoutNamespace, "VerticalLayoutGroup",
                                                LinearLayoutGroupObject::zarvik_class)
        .method<&LinearLayoutGroup_ctor>(".ctor")
        .done();

    zarvik::ClassDef<GridLayoutGroupObject> grid(image, kLayoutNamespace, "GridLayoutGroup",
                                                 LayoutGroupObject::zarvik_class);
    StoredField(grid, "m_StartCorner", &GridLayoutGroupObject::m_StartCorner);
    StoredField(grid, "m_StartAxis", &GridLayoutGroupObject::m_StartAxis);
    StoredField(grid, "m_CellSize", &GridLayoutGroupObject::m_CellSize);
    StoredField(grid, "m_Spacing", &GridLayoutGroupObject::m_Spacing);
    StoredField(grid, "m_Constraint", &GridLayoutGroupObject::m_Constraint);
    StoredField(grid, "m_ConstraintCount", &GridLayoutGroupObject::m_ConstraintCount);
    grid.method<&GridLayoutGroup_ctor>(".ctor").done();

    zarvik::ClassDef<LayoutElementObject> element(image, kLayoutNamespace, "LayoutElement", behaviour);
    StoredField(element, "m_ExcludeFromLayout", &LayoutElementObject::m_ExcludeFromLayout);
    StoredField(element, "m_MinWidth", &LayoutElementObject::m_MinWidth);
    StoredField(element, "m_MinHeight", &LayoutElementObject::m_MinHeight);
    StoredField(element, "m_PreferredWidth", &LayoutElementObject::m_PreferredWidth);
    StoredField(element, "m_PreferredHeight", &LayoutElementObject::m_PreferredHeight);
    StoredField(element, "m_FlexibleWidth", &LayoutElementObject::m_FlexibleWidth);
    StoredField(element, "m_FlexibleHeight", &LayoutElementObject::m_FlexibleHeight);
    element.field("m_Peer", &LayoutElementObject::m_Peer, kZarvikFieldPrivate)
        .method<&LayoutElement_ctor>(".ctor")
        .attribute(attributes.requireComponent, RequireComponentInit(RectTransform::zarvik_class));
    RegisterLayoutElementHooks(element);
    element.done();

    zarvik::ClassDef<ContentSizeFitterObject> content(image, kLayoutNamespace, "ContentSizeFitter", behaviour);
    StoredField(content, "m_HorizontalFit", &ContentSizeFitterObject::m_HorizontalFit);
    StoredField(content, "m_VerticalFit", &ContentSizeFitterObject::m_VerticalFit);
    content.field("m_Rect", &ContentSizeFitterObject::m_Rect, kZarvikFieldPrivate)
        .field("m_Peer", &ContentSizeFitterObject::m_Peer, kZarvikFieldPrivate)
        .method<&ContentSizeFitter_ctor>(".ctor")
        .attribute(attributes.requireComponent, RequireComponentInit(RectTransform::zarvik_class));
    RegisterContentSizeFitterHooks(content);
    content.done();

    zarvik::ClassDef<AspectRatioFitterObject> aspect(image, kLayoutNamespace, "AspectRatioFitter", behaviour);
    StoredField(aspect, "m_AspectMode", &AspectRatioFitterObject::m_AspectMode);
    StoredField(aspect, "m_AspectRatio", &AspectRatioFitterObject::m_AspectRatio);
    aspect.field("m_Rect", &AspectRatioFitterObject::m_Rect, kZarvikFieldPrivate)
        .field("m_Peer", &AspectRatioFitterObject::m_Peer, kZarvikFieldPrivate)
        .method<&AspectRatioFitter_ctor>(".ctor")
        .attribute(attributes.requireComponent, RequireComponentInit(RectTransform::zarvik_class));
    RegisterAspectRatioFitterHooks(aspect);
    aspect.done();

    zarvik::ClassDef<CanvasScalerObject> scaler(image, kLayoutNamespace, "CanvasScaler", behaviour);
    StoredField(scaler, "m_ScaleMode", &CanvasScalerObject::m_ScaleMode);
    StoredField(scaler, "m_ReferencePixelsPerUnit", &CanvasScalerObject::m_ReferencePixelsPerUnit);
    StoredField(scaler, "m_ScaleFactor", &CanvasScalerObject::m_ScaleFactor);
    StoredField(scaler, "m_ReferenceResolution", &CanvasScalerObject::m_ReferenceResolution);
    StoredField(scaler, "m_ScreenMatchMode", &CanvasScalerObject::m_ScreenMatchMode);
    StoredField(scaler, "m_MatchWidthOrHeight", &CanvasScalerObject::m_MatchWidthOrHeight);
    StoredField(scaler, "m_PhysicalUnit", &CanvasScalerObject::m_PhysicalUnit);
    StoredField(scaler, "m_FallbackScreenDpi", &CanvasScalerObject::m_FallbackScreenDpi);
    StoredField(scaler, "m_DefaultSpriteDpi", &CanvasScalerObject::m_DefaultSpriteDpi);
    StoredField(scaler, "m_DynamicPixelsPerUnit", &CanvasScalerObject::m_DynamicPixelsPerUnit);
    scaler.field("m_Canvas", &CanvasScalerObject::m_Canvas, kZarvikFieldPrivate)
        .field("m_PrevScaleFactor", &CanvasScalerObject::m_PrevScaleFactor, kZarvikFieldPrivate)
        .field("m_PrevReferencePixelsPerUnit", &CanvasScalerObject::m_PrevReferencePixelsPerUnit, kZarvikFieldPrivate)
        .field("m_Peer", &CanvasScalerObject::m_Peer, kZarvikFieldPrivate)
        .method<&CanvasScaler_ctor>(".ctor");
    RegisterCanvasScalerHooks(scaler);
    scaler.done();

    zarvik::ClassDef<MaskObject> mask(image, kLayoutNamespace, "Mask", behaviour);
    StoredField(mask, "m_DrawMaskGraphic", &MaskObject::m_DrawMaskGraphic);
    mask.field("m_RectTransform", &MaskObject::m_RectTransform, kZarvikFieldPrivate)
        .field("m_Graphic", &MaskObject::m_Graphic, kZarvikFieldPrivate)
        .field("m_MaskWriteMaterial", &MaskObject::m_MaskWriteMaterial, kZarvikFieldPrivate)
        .field("m_MaskClearMaterial", &MaskObject::m_MaskClearMaterial, kZarvikFieldPrivate)
        .field("m_Peer", &MaskObject::m_Peer, kZarvikFieldPrivate)
        .method<&Mask_ctor>(".ctor");
    RegisterMaskHooks(mask);
    mask.done();

    zarvik::ClassDef<RectClipMaskObject> clip(image, kLayoutNamespace, "RectClipMask", behaviour);
    clip.field("m_RectTransform", &RectClipMaskObject::m_RectTransform, kZarvikFieldPrivate)
        .field("m_Peer", &RectClipMaskObject::m_Peer, kZarvikFieldPrivate)
        .method<&RectClipMask_ctor>(".ctor");
    RegisterRectClipMaskHooks(clip);
    clip.done();
}
}
