// Registration of the UI assembly ("KovexEngine.UI.dll"): the component
// classes from their tables (<Class>.bindings), with their stored fields in
// declaration order (protected fields carry SerializeField, run-time
// fields stay private and unstored); here the constructors that give the
// defaults and the behaviour base's hooks.
#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/EngineClasses.h"
#include "scripts/engine/KovexEngineAssembly.h"
#include "scripts/engine/RenderingAssets.h"
#include "scripts/ui/EventTriggerComponent.h"
#include "scripts/ui/CanvasUpdateRegistry.h"
#include "scripts/ui/EngineTextGenerator.h"
#include "scripts/ui/GraphicComponents.h"
#include "scripts/ui/EventObjects.h"
#include "scripts/ui/LayoutAndMaskObjects.h"
#include "scripts/ui/UIAssembly.h"
#include "scripts/ui/UIObjects.h"

namespace KovexEngine::UI
{
namespace
{
// Both enum classes are null until Register has declared them. The TypeOf specialisations below
// dereference them, so neither type may be asked for earlier.
ZarvikClass* g_ImageTypeClass = nullptr;
ZarvikClass* g_FillMethodClass = nullptr;
}
}

// Maps the C++ enum to its managed type. The specialisation has to stand before the included
// bindings, since a specialisation must be declared before the first use that would instantiate
// the general template. The class is read on each call, so defining this before registration does
// no harm.
template <>
struct zarvik::TypeOf<KovexEngine::UI::ImageType>
{
    static ZarvikType* get() { return &KovexEngine::UI::g_ImageTypeClass->byval_arg; }
};
template <>
struct zarvik::TypeOf<KovexEngine::UI::FillMethod>
{
    static ZarvikType* get() { return &KovexEngine::UI::g_FillMethodClass->byval_arg; }
};

namespace KovexEngine::UI
{
bool UIBehaviour_IsActive(UIBehaviourObject* self, const ZarvikMethod*)
{
    return Behaviour_get_isActiveAndEnabled(self, nullptr);
}
bool UIBehaviour_IsDestroyed(UIBehaviourObject* self, const ZarvikMethod*)
{
    // Asks the engine's equality operator whether the object equals null instead of comparing
    // pointers, so the engine's own idea of a null object decides, and a non-null self can still
    // count as destroyed.
    return Object_op_Equality(nullptr, self, nullptr, nullptr);
}
void UIBehaviour_ctor(UIBehaviourObject* self, const ZarvikMethod*)
{
    MonoBehaviour_ctor(self, nullptr);
}

// Each constructor: the field defaults, then the base behaviour's.
void Graphic_ctor(GraphicObject* self, const ZarvikMethod*)
{
    GraphicObject_ctor(self, nullptr);
    UIBehaviour_ctor(self, nullptr);
}
// Does not go through Graphic_ctor, which would lead to a second run of UIBehaviour_ctor. Defaults
// for fields inherited from the graphic therefore have to come from MaskableGraphicObject_ctor.
// Image, RawImage and Text follow the same pattern, so a default added to Graphic_ctor itself
// would not reach them.
void MaskableGraphic_ctor(MaskableGraphicObject* self, const ZarvikMethod*)
{
    MaskableGraphicObject_ctor(self, nullptr);
    UIBehaviour_ctor(self, nullptr);
}
void Image_ctor(ImageObject* self, const ZarvikMethod*)
{
    ImageObject_ctor(self, nullptr);
    UIBehaviour_ctor(self, nullptr);
}
void RawImage_ctor(RawImageObject* self, const ZarvikMethod*)
{
    RawImageObject_ctor(self, nullptr);
    UIBehaviour_ctor(self, nullptr);
}
void Shadow_ctor(ShadowObject* self, const ZarvikMethod*)
{
    ShadowObject_ctor(self, nullptr);
    UIBehaviour_ctor(self, nullptr);
}
void Text_ctor(TextObject* self, const ZarvikMethod*)
{
    TextObject_ctor(self, nullptr);
    UIBehaviour_ctor(self, nullptr);
}
// Sets no field defaults of its own, only those of the base behaviour. Shadow_ctor does not call
// it, so a step added here would not run for shadows.
void BaseMeshEffect_ctor(MeshEffectObject* self, const ZarvikMethod*)
{
    UIBehaviour_ctor(self, nullptr);
}

#include "scripts/ui/UIBehaviour.bindings.inc"
#include "scripts/ui/Graphic.bindings.inc"
#include "scripts/ui/MaskableGraphic.bindings.inc"
#include "scripts/ui/ILayoutSizeSource.bindings.inc"
#include "scripts/ui/LayoutValueSelector.bindings.inc"
#include "scripts/ui/Image.bindings.inc"
#include "scripts/ui/ImageType.bindings.inc"
#include "scripts/ui/FillMethod.bindings.inc"
#include "scripts/ui/RawImage.bindings.inc"
#include "scripts/ui/FontData.bindings.inc"
#include "scripts/ui/Text.bindings.inc"
#include "scripts/ui/IMeshModifier.bindings.inc"
#include "scripts/ui/BaseMeshEffect.bindings.inc"
#include "scripts/ui/Shadow.bindings.inc"
#include "scripts/ui/Outline.bindings.inc"
#include "scripts/ui/PositionAsUV1.bindings.inc"

namespace
{
constexpr const char* kNamespace = "KovexEngine.UI";

// Declares the assembly's classes in dependency order and returns the image that holds them. Each
// class is declared before its methods are registered, and a base before the classes built on it.
// A new class belongs after whatever its base and its field types need. It must run only once,
// which RegisterUIAssembly sees to.
ZarvikImage* Register()
{
    RegisterKovexEngineAssembly();
    ZarvikImage* image = zarvik::register_image("KovexEngine.UI.dll");
    // The enum classes come first so that TypeOf for ImageType and FillMethod is usable by the
    // time later declarations, such as that of Image, may ask for it.
    g_ImageTypeClass = DeclareImageTypeClass(image);
    g_FillMethodClass = DeclareFillMethodClass(image);

    // The behaviour base leads because the component classes build on it. Graphic and then
    // MaskableGraphic follow, ahead of Image, RawImage and Text.
    DeclareUIBehaviourClass(image);
    RegisterUIBehaviourMethods();
    DeclareGraphicClass(image);
    DeclareMaskableGraphicClass(image);
    DeclareILayoutSizeSourceClass(image);
    DeclareLayoutValueSelectorClass(image);
    DeclareImageClass(image);
    RegisterImageMethods();
    DeclareRawImageClass(image);
    // Declared ahead of Text, whose m_FontData field holds an object of this class.
    DeclareFontDataClass(image);
    RegisterFontDataMethods();
    DeclareTextClass(image);
    RegisterTextMethods();
    DeclareVertexHelperClass(image);
    RegisterVertexHelperMethods();
    DeclareIMeshModifierClass(image);
    DeclareBaseMeshEffectClass(image);
    RegisterBaseMeshEffectMethods();
    DeclareShadowClass(image);
    RegisterShadowMethods();
    DeclareOutlineClass(image);
    DeclarePositionAsUV1Class(image);
    RegisterCanvasUpdateRegistry(image);
    RegisterFontUpdateTracker(image);
    RegisterEventClasses(image);
    RegisterEventTriggerClasses(image);
    RegisterLayoutAndMaskClasses(image);
    return image;
}
}

ZarvikImage* RegisterUIAssembly()
{
    // The local static makes Register run on the first call only, even with several threads, and
    // later calls return the same image. Nothing inside Register may call this function, because
    // re-entering a static's initialisation is undefined behaviour.
    static ZarvikImage* image = Register();
    return image;
}

// Gives the table for finding a stored value under a name it had before. Each row holds the class,
// the current field and one former name. The class is part of the key: m_Alignment is a current
// field of FontData but a former name of LayoutGroup's m_ChildAlignment, so matching by field name
// alone would mix them up.
const std::vector<FormerFieldName>& FormerFieldNames()
{
    // A field with several former names has one row for each: m_OnEndEdit of InputField was
    // m_OnSubmit, onSubmit and m_EndEdit, so a search must not stop at the first row for a field.
    // Class names carry no namespace. The entries are plain character pointers, so they have to be
    // compared by content, not by address.
    static const std::vector<FormerFieldName> names = {
        {"Graphic", "m_Material", "m_Mat"},
        {"Image", "m_Sprite", "m_Frame"},
        {"RawImage", "m_Texture", "m_Tex"},
        {"FontData", "m_Font", "font"},
        {"FontData", "m_FontSize", "fontSize"},
        {"FontData", "m_FontStyle", "fontStyle"},
        {"FontData", "m_Alignment", "alignment"},
        {"FontData", "m_RichText", "richText"},
        {"EventSystem", "m_FirstSelected", "m_Selected"},
        {"EventTrigger", "m_Delegates", "delegates"},
        {"StandaloneInputModule", "m_ForceModuleActive", "m_AllowActivationOnMobileDevice"},
        {"TouchInputModule", "m_ForceModuleActive", "m_AllowActivationOnStandalone"},
        {"GraphicRaycaster", "m_IgnoreReversedGraphics", "ignoreReversedGraphics"},
        {"GraphicRaycaster", "m_BlockingObjects", "blockingObjects"},
        {"LayoutGroup", "m_ChildAlignment", "m_Alignment"},
        {"Mask", "m_DrawMaskGraphic", "m_ShowGraphic"},
        {"Selectable", "m_Navigation", "navigation"},
        {"Selectable", "m_Transition", "transition"},
        {"Selectable", "m_Colors", "colors"},
        {"Selectable", "m_SpriteState", "spriteState"},
        {"Selectable", "m_AnimationTriggers", "animationTriggers"},
        {"Selectable", "m_TargetGraphic", "highlightGraphic"},
        {"Selectable", "m_TargetGraphic", "m_HighlightGraphic"},
        {"Navigation", "m_Mode", "mode"},
        {"Navigation", "m_SelectOnUp", "selectOnUp"},
        {"Navigation", "m_SelectOnDown", "selectOnDown"},
        {"Navigation", "m_SelectOnLeft", "selectOnLeft"},
        {"Navigation", "m_SelectOnRight", "selectOnRight"},
        {"ColorBlock", "m_NormalColor", "normalColor"},
        {"ColorBlock", "m_HighlightedColor", "highlightedColor"},
        {"ColorBlock", "m_HighlightedColor", "m_SelectedColor"},
        {"ColorBlock", "m_PressedColor", "pressedColor"},
        {"ColorBlock", "m_DisabledColor", "disabledColor"},
        {"ColorBlock", "m_FadeDuration", "fadeDuration"},
        {"SpriteState", "m_HighlightedSprite", "highlightedSprite"},
        {"SpriteState", "m_HighlightedSprite", "m_SelectedSprite"},
        {"SpriteState", "m_PressedSprite", "pressedSprite"},
        {"SpriteState", "m_DisabledSprite", "disabledSprite"},
        {"AnimationTriggers", "m_NormalTrigger", "normalTrigger"},
        {"AnimationTriggers", "m_HighlightedTrigger", "highlightedTrigger"},
        {"AnimationTriggers", "m_HighlightedTrigger", "m_SelectedTrigger"},
        {"AnimationTriggers", "m_PressedTrigger", "pressedTrigger"},
        {"AnimationTriggers", "m_DisabledTrigger", "disabledTrigger"},
        {"Button", "m_OnClick", "onClick"},
        {"Toggle", "m_IsOn", "m_IsActive"},
        {"InputField", "m_OnEndEdit", "m_OnSubmit"},
        {"InputField", "m_OnEndEdit", "onSubmit"},
        {"InputField", "m_OnEndEdit", "m_EndEdit"},
        {"InputField", "m_OnValueChanged", "m_OnValueChange"},
        {"InputField", "m_OnValueChanged", "onValueChange"},
    };
    // The table is built once and never changed, so callers may keep the reference.
    return names;
}
}
