// The layout, fitter, scaler and mask components as the managed runtime
// lays them out: each class a struct of its fields in declaration order
// below the UI behaviour base (stored fields first, run-time ones marked).
// Enumerations are stored as their 32-bit values.
#pragma once

#include "platform/zarvik/ObjectCollections.h"
#include "scripts/engine/GUI/GUITypes.h"
#include "scripts/engine/Math/Vector2.h"
#include "scripts/engine/Transform.h"
#include "scripts/ui/UIObjects.h"

namespace KovexEngine::UI
{
// List<RectTransform>: the class library's list of rect transforms, made
// when the layout classes register.
struct RectTransformList : zarvik::ListBase
{
    static inline ZarvikClass* zarvik_class;
};
RectTransformList* NewRectTransformList();

struct LayoutGroupObject : UIBehaviourObject
{
    KovexEngine::RectOffset* m_Padding;
    int32_t m_ChildAlignment;          // formerly "m_Alignment"
    RectTransform* m_Rect;             // run time only: the cached rect transform
    Vector2 m_TotalMinSize;            // run time only
    Vector2 m_TotalPreferredSize;      // run time only
    Vector2 m_TotalFlexibleSize;       // run time only
    RectTransformList* m_RectChildren; // run time only: the children the last gathering laid out, in order
    void* m_Peer;                      // run time only: the logic object
    static inline ZarvikClass* zarvik_class;
};

struct LinearLayoutGroupObject : LayoutGroupObject
{
    float m_Spacing;
    bool m_ChildForceExpandWidth;
    bool m_ChildForceExpandHeight;
    static inline ZarvikClass* zarvik_class;
};

struct HorizontalLayoutGroupObject : LinearLayoutGroupObject
{
    static inline ZarvikClass* zarvik_class;
};

struct VerticalLayoutGroupObject : LinearLayoutGroupObject
{
    static inline ZarvikClass* zarvik_class;
};

struct GridLayoutGroupObject : LayoutGroupObject
{
    int32_t m_StartCorner;
    int32_t m_StartAxis;
    Vector2 m_CellSize;
    Vector2 m_Spacing;
    int32_t m_Constraint;
    int32_t m_ConstraintCount;
    static inline ZarvikClass* zarvik_class;
};

struct LayoutElementObject : UIBehaviourObject
{
    bool m_ExcludeFromLayout;
    float m_MinWidth, m_MinHeight, m_PreferredWidth, m_PreferredHeight, m_FlexibleWidth, m_FlexibleHeight;
    void* m_Peer; // run time only: the logic object
    static inline ZarvikClass* zarvik_class;
};

struct ContentSizeFitterObject : UIBehaviourObject
{
    int32_t m_HorizontalFit;
    int32_t m_VerticalFit;
    RectTransform* m_Rect; // run time only
    void* m_Peer;          // run time only: the logic object
    static inline ZarvikClass* zarvik_class;
};

struct AspectRatioFitterObject : UIBehaviourObject
{
    int32_t m_AspectMode;
    float m_AspectRatio;
    RectTransform* m_Rect; // run time only
    void* m_Peer;          // run time only: the logic object
    static inline ZarvikClass* zarvik_class;
};

struct CanvasScalerObject : UIBehaviourObject
{
    int32_t m_ScaleMode;
    float m_ReferencePixelsPerUnit;
    float m_ScaleFactor;
    Vector2 m_ReferenceResolution;
    int32_t m_ScreenMatchMode;
    float m_MatchWidthOrHeight;
    int32_t m_PhysicalUnit;
    float m_FallbackScreenDpi;
    float m_DefaultSpriteDpi;
    float m_DynamicPixelsPerUnit;
    Object* m_Canvas;                   // run time only
    float m_PrevScaleFactor;            // run time only
    float m_PrevReferencePixelsPerUnit; // run time only
    void* m_Peer;                       // run time only: the logic object
    static inline ZarvikClass* zarvik_class;
};

struct MaskObject : UIBehaviourObject
{
    bool m_DrawMaskGraphic;         // formerly "m_ShowGraphic"
    RectTransform* m_RectTransform; // run time only
    GraphicObject* m_Graphic;       // run time only
    Object* m_MaskWriteMaterial;    // run time only
    Object* m_MaskClearMaterial;    // run time only
    void* m_Peer;                   // run time only: the logic object
    static inline ZarvikClass* zarvik_class;
};

struct RectClipMaskObject : UIBehaviourObject
{
    RectTransform* m_RectTransform; // run time only
    void* m_Peer;                   // run time only: the logic object
    static inline ZarvikClass* zarvik_class;
};

}

#include "scripts/ui/AspectRatioFitter.bindings.h"
#include "scripts/ui/CanvasScaler.bindings.h"
#include "scripts/ui/ContentSizeFitter.bindings.h"
#include "scripts/ui/GridLayoutGroup.bindings.h"
#include "scripts/ui/HorizontalLayoutGroup.bindings.h"
#include "scripts/ui/LayoutElement.bindings.h"
#include "scripts/ui/LayoutGroup.bindings.h"
#include "scripts/ui/LinearLayoutGroup.bindings.h"
#include "scripts/ui/Mask.bindings.h"
#include "scripts/ui/RectClipMask.bindings.h"
#include "scripts/ui/VerticalLayoutGroup.bindings.h"

namespace KovexEngine::UI
{
// The defaults each class's constructor gives its own fields.
void LinearLayoutGroupObject_ctor(LinearLayoutGroupObject* self, const ZarvikMethod*);
void GridLayoutGroupObject_ctor(GridLayoutGroupObject* self, const ZarvikMethod*);
void LayoutElementObject_ctor(LayoutElementObject* self, const ZarvikMethod*);
void AspectRatioFitterObject_ctor(AspectRatioFitterObject* self, const ZarvikMethod*);
void CanvasScalerObject_ctor(CanvasScalerObject* self, const ZarvikMethod*);
void MaskObject_ctor(MaskObject* self, const ZarvikMethod*);

void RegisterLayoutAndMaskClasses(ZarvikImage* image);
}
