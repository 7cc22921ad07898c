// The UI components as the managed runtime lays them out: each class a
// struct of its stored fields in declaration order (what the engine's
// serializer reads and writes), below the engine's script behaviour. The
// logic objects (Graphic, Image, RawImage, the mesh effects) bind to these
// fields by reference, so a value loaded from scene data is the value the
// logic sees, and a value set through the logic is what is saved.
//
// Material, texture and sprite references are typed as engine objects
// until the rendering classes of the engine's script API exist.
#pragma once

#include <memory>

#include "scripts/engine/Behaviour.h"
#include "scripts/engine/Math/Color.h"
#include "scripts/engine/Math/Rect.h"
#include "scripts/engine/Rendering.h"
#include "scripts/engine/UIVertex.h"

namespace KovexEngine
{
struct Font;   // the text's font property's type
struct Sprite; // the image's sprite properties' type
}

namespace KovexEngine::UI
{
enum class ImageType : int32_t
{
    Simple = 0,
    Sliced = 1,
    Tiled = 2,
    Filled = 3,
};
enum class FillMethod : int32_t
{
    Horizontal = 0,
    Vertical = 1,
    Radial90 = 2,
    Radial180 = 3,
    Radial360 = 4,
};

struct UIBehaviourObject : MonoBehaviour
{
    static inline ZarvikClass* zarvik_class;
};

struct GraphicObject : UIBehaviourObject
{
    Object* m_Material; // formerly "m_Mat"
    Color m_Color;
    bool m_RaycastTarget;
    void* m_Peer; // run time only: the logic object
    static inline ZarvikClass* zarvik_class;
};

struct MaskableGraphicObject : GraphicObject
{
    bool m_Maskable;
    ZarvikObject* m_OnCullChanged; // run time only: the cull event
    static inline ZarvikClass* zarvik_class;
};

struct ImageObject : MaskableGraphicObject
{
    Object* m_Sprite;         // formerly "m_Frame"
    Object* m_OverrideSprite; // not stored
    ImageType m_Type;
    bool m_PreserveAspect;
    bool m_FillCenter;
    FillMethod m_FillMethod;
    float m_FillAmount;
    bool m_FillClockwise;
    int32_t m_FillOrigin;
    float m_AlphaHitThreshold; // not stored
    static inline ZarvikClass* zarvik_class;
};

struct RawImageObject : MaskableGraphicObject
{
    Object* m_Texture; // formerly "m_Tex"
    Rect m_UVRect;
    static inline ZarvikClass* zarvik_class;
};

// FontData: a serializable record (not a component) of font settings.
struct FontDataObject : ZarvikObject
{
    Object* m_Font;      // formerly "font"
    int32_t m_FontSize;  // formerly "fontSize"
    int32_t m_FontStyle; // formerly "fontStyle"
    bool m_BestFit;
    int32_t m_MinSize;
    int32_t m_MaxSize;
    int32_t m_Alignment; // formerly "alignment"
    bool m_AlignByGeometry;
    bool m_RichText; // formerly "richText"
    int32_t m_HorizontalOverflow;
    int32_t m_VerticalOverflow;
    float m_LineSpacing;
    static inline ZarvikClass* zarvik_class;
};

struct TextObject : MaskableGraphicObject
{
    FontDataObject* m_FontData;
    ZarvikString* m_Text;
    static inline ZarvikClass* zarvik_class;
};

// The managed VertexHelper: its native helper (six vertex streams and the
// triangle list, taken from the pools), null once disposed.
struct VertexHelperObject : ZarvikObject
{
    void* m_Peer; // the native VertexHelper
    static inline ZarvikClass* zarvik_class;
};

// IMeshModifier: the managed interface of the components that rewrite a
// graphic's mesh.
struct IMeshModifier : ZarvikObject
{
    static inline ZarvikClass* zarvik_class;
};

// ILayoutSizeSource: the managed interface of the components that report
// layout sizes; LayoutValueSelector picks one size from such a component.
struct LayoutSizeSourceObject : ZarvikObject
{
    static inline ZarvikClass* zarvik_class;
};
struct LayoutValueSelector : ZarvikDelegate
{
    static inline ZarvikClass* zarvik_class;
};

struct MeshEffectObject : UIBehaviourObject
{
    GraphicObject* m_Graphic; // run time only: the cached graphic
    void* m_Peer;
    static inline ZarvikClass* zarvik_class;
};

struct ShadowObject : MeshEffectObject
{
    Color m_EffectColor;
    Vector2 m_EffectDistance;
    bool m_UseGraphicAlpha;
    static inline ZarvikClass* zarvik_class;
};

struct OutlineObject : ShadowObject
{
    static inline ZarvikClass* zarvik_class;
};

struct PositionAsUV1Object : MeshEffectObject
{
    static inline ZarvikClass* zarvik_class;
};

}

#include "scripts/ui/BaseMeshEffect.bindings.h"
#include "scripts/ui/FillMethod.bindings.h"
#include "scripts/ui/FontData.bindings.h"
#include "scripts/ui/Graphic.bindings.h"
#include "scripts/ui/IMeshModifier.bindings.h"
#include "scripts/ui/ILayoutSizeSource.bindings.h"
#include "scripts/ui/LayoutValueSelector.bindings.h"
#include "scripts/ui/Image.bindings.h"
#include "scripts/ui/ImageType.bindings.h"
#include "scripts/ui/MaskableGraphic.bindings.h"
#include "scripts/ui/Outline.bindings.h"
#include "scripts/ui/PositionAsUV1.bindings.h"
#include "scripts/ui/RawImage.bindings.h"
#include "scripts/ui/Shadow.bindings.h"
#include "scripts/ui/Text.bindings.h"
#include "scripts/ui/VertexHelper.bindings.h"
#include "scripts/ui/UIBehaviour.bindings.h"

namespace KovexEngine::UI
{
// The defaults each class's constructor gives its fields.
void GraphicObject_ctor(GraphicObject* self, const ZarvikMethod*);
void MaskableGraphicObject_ctor(MaskableGraphicObject* self, const ZarvikMethod*);
void ImageObject_ctor(ImageObject* self, const ZarvikMethod*);
void RawImageObject_ctor(RawImageObject* self, const ZarvikMethod*);
void ShadowObject_ctor(ShadowObject* self, const ZarvikMethod*);
void FontDataObject_ctor(FontDataObject* self, const ZarvikMethod*);
void TextObject_ctor(TextObject* self, const ZarvikMethod*);

// A component's field struct made and given its constructor's defaults,
// for logic objects that are not bound to a managed instance.
template <class T>
std::shared_ptr<T> MakeUIObject(void (*ctor)(T*, const ZarvikMethod*))
{
    auto object = std::make_shared<T>();
    *object = T{};
    ctor(object.get(), nullptr);
    return object;
}

// The engine-object truth test: a reference whose native object is gone
// counts as none.
inline bool Alive(const Object* object)
{
    return object != nullptr && object->m_CachedPtr != nullptr;
}
}
