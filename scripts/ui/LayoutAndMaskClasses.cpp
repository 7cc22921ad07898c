// Registration of the layout groups, the layout element, the fitters, the
// canvas scaler and the masks with the managed runtime, from their tables
// (<Class>.bindings; a class with engine hooks has its table's bindings
// included beside them, in LayoutComponents.cpp or MaskComponents.cpp),
// and the constructors' defaults.
#include "platform/zarvik/ClassDef.h"
#include "scripts/ui/LayoutAndMaskObjects.h"
#include "scripts/ui/LayoutComponents.h"
#include "scripts/ui/MaskComponents.h"

namespace KovexEngine::UI
{
// Sets only the fields this class adds; the LayoutGroup part is left to LayoutGroup_ctor.
// m_Spacing is not assigned here, so it keeps whatever the new object holds.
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
    // -1 is also what GraphicSizeSource reports for a size when it has no source to ask, whereas 0
    // would be an actual size.
    self->m_MinWidth = self->m_MinHeight = -1;
    self->m_PreferredWidth = self->m_PreferredHeight = -1;
    self->m_FlexibleWidth = self->m_FlexibleHeight = -1;
    // NeedsBinding takes a null m_Peer to mean not yet bound; any other value would be cast to a
    // LayoutPeer and used.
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
    // The remembered pair starts equal to the defaults of m_ScaleFactor and
    // m_ReferencePixelsPerUnit above, 1 and 100; change them together.
    self->m_PrevScaleFactor = 1;
    self->m_PrevReferencePixelsPerUnit = 100;
    // Unlike the layout components, the scaler's peer is a ScalerPeer, made by BindScaler while
    // this is null and deleted in Scaler_OnDestroy.
    self->m_Peer = nullptr;
}

void MaskObject_ctor(MaskObject* self, const ZarvikMethod*)
{
    self->m_DrawMaskGraphic = true;
    self->m_Peer = nullptr;
}

// Usable only once RegisterLayoutAndMaskClasses has set the list's class. The list's constructor
// is run by hand after allocation, and no handle is taken here, so the caller must store the
// result where the runtime can reach it.
RectTransformList* NewRectTransformList()
{
    auto* list = reinterpret_cast<RectTransformList*>(zarvik_object_new(RectTransformList::zarvik_class));
    zarvik::ObjectList_ctor(list);
    return list;
}

namespace
{
void BehaviourBase(UIBehaviourObject* self)
{
    MonoBehaviour_ctor(self, nullptr);
}
}

void LayoutGroup_ctor(LayoutGroupObject* self, const ZarvikMethod*)
{
    self->m_Peer = nullptr;
    self->m_Padding = NewRectOffset();
    // ListGatheredChildren clears and refills this one list, and does nothing if it is null, so
    // scripts would then see no children.
    self->m_RectChildren = NewRectTransformList();
    BehaviourBase(self);
}
// Runs from the derived class down: its own defaults, then the group's fields, then
// MonoBehaviour_ctor last.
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
    // The two fit modes get no default here; only the peer is cleared before the base constructor
    // runs.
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

#include "scripts/ui/GridLayoutGroup.bindings.inc"
#include "scripts/ui/HorizontalLayoutGroup.bindings.inc"
#include "scripts/ui/LinearLayoutGroup.bindings.inc"
#include "scripts/ui/VerticalLayoutGroup.bindings.inc"

// Needs RectTransform's class to be set already, since the list class is built from it. Base
// groups are declared before the groups that derive from them.
void RegisterLayoutAndMaskClasses(ZarvikImage* image)
{
    // The groups' child list names the engine's rect transform class.
    RectTransformList::zarvik_class = zarvik::object_list_class(RectTransform::zarvik_class);
    DeclareLayoutGroupClass(image);
    RegisterLayoutGroupMethods();
    DeclareLinearLayoutGroupClass(image);
    RegisterLinearLayoutGroupMethods();
    DeclareHorizontalLayoutGroupClass(image);
    DeclareVerticalLayoutGroupClass(image);
    DeclareGridLayoutGroupClass(image);
    RegisterGridLayoutGroupMethods();
    DeclareLayoutElementClass(image);
    RegisterLayoutElementMethods();
    DeclareContentSizeFitterClass(image);
    RegisterContentSizeFitterMethods();
    DeclareAspectRatioFitterClass(image);
    RegisterAspectRatioFitterMethods();
    DeclareCanvasScalerClass(image);
    RegisterCanvasScalerMethods();
    DeclareMaskClass(image);
    DeclareRectClipMaskClass(image);
    // Looks up the method that ListenForReappliedDrivenProperties hooks to the engine. That runs
    // once, when the first layout component is bound, and skips the hook if the method is still
    // null, so this must come before any binding.
    RegisterLayoutRootRebuilder(image);
}
}
