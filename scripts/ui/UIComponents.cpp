// Registration of the UI assembly ("KovexEngine.UI.dll"): the component
// classes with their stored fields in declaration order (protected fields
// carry SerializeField, run-time fields stay private and unstored), the
// constructors that give the defaults, and the behaviour base's hooks.
#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/EngineClasses.h"
#include "scripts/engine/KovexEngineAssembly.h"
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
ZarvikClass* g_ImageTypeClass = nullptr;
ZarvikClass* g_FillMethodClass = nullptr;
}
}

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
namespace
{
// The behaviour base: every hook empty, so a component overrides only
// what it needs.
void UIBehaviour_Hook(UIBehaviourObject*, const ZarvikMethod*) {}
bool UIBehaviour_IsActive(UIBehaviourObject* self, const ZarvikMethod*)
{
    return Behaviour_get_isActiveAndEnabled(self, nullptr);
}
bool UIBehaviour_IsDestroyed(UIBehaviourObject* self, const ZarvikMethod*)
{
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
void FontData_Nothing(FontDataObject*, const ZarvikMethod*) {}
void MeshEffect_ctor(MeshEffectObject* self, const ZarvikMethod*)
{
    UIBehaviour_ctor(self, nullptr);
}

constexpr const char* kNamespace = "KovexEngine.UI";

// A stored field that is not public: declared private with SerializeField.
template <class T, class M, class Owner>
zarvik::ClassDef<T>& Stored(zarvik::ClassDef<T>& def, const char* name, M Owner::*member)
{
    return def.field(name, member, kZarvikFieldPrivate).field_attribute(GetAttributeClasses().serializeField);
}

ZarvikImage* Register()
{
    RegisterKovexEngineAssembly();
    ZarvikImage* image = zarvik::register_image("KovexEngine.UI.dll");
    const zarvik::Corlib& corlib = zarvik::corlib();
    g_ImageTypeClass = zarvik::register_enum(image, kNamespace, "ImageType", corlib.int32);
    g_FillMethodClass = zarvik::register_enum(image, kNamespace, "FillMethod", corlib.int32);

    zarvik::ClassDef<UIBehaviourObject>(image, "KovexEngine.EventSystems", "UIBehaviour", MonoBehaviour::zarvik_class)
        .flags(kZarvikClassAbstract)
        .method<&UIBehaviour_ctor>(".ctor")
        .virtual_method<&UIBehaviour_Hook>("Awake")
        .virtual_method<&UIBehaviour_Hook>("OnEnable")
        .virtual_method<&UIBehaviour_Hook>("Start")
        .virtual_method<&UIBehaviour_Hook>("OnDisable")
        .virtual_method<&UIBehaviour_Hook>("OnDestroy")
        .virtual_method<&UIBehaviour_IsActive>("IsActive")
        .virtual_method<&UIBehaviour_Hook>("OnRectTransformDimensionsChange")
        .virtual_method<&UIBehaviour_Hook>("OnBeforeTransformParentChanged")
        .virtual_method<&UIBehaviour_Hook>("OnTransformParentChanged")
        .virtual_method<&UIBehaviour_Hook>("OnDidApplyAnimationProperties")
        .virtual_method<&UIBehaviour_Hook>("OnCanvasGroupChanged")
        .virtual_method<&UIBehaviour_Hook>("OnCanvasHierarchyChanged")
        .method<&UIBehaviour_IsDestroyed>("IsDestroyed")
        .done();

    zarvik::ClassDef<GraphicObject> graphic(image, kNamespace, "Graphic", UIBehaviourObject::zarvik_class);
    graphic.flags(kZarvikClassAbstract);
    Stored(graphic, "m_Material", &GraphicObject::m_Material);
    Stored(graphic, "m_Color", &GraphicObject::m_Color);
    Stored(graphic, "m_RaycastTarget", &GraphicObject::m_RaycastTarget);
    graphic.field("m_Peer", &GraphicObject::m_Peer, kZarvikFieldPrivate)
        .method<&Graphic_ctor>(".ctor")
        .attribute(GetAttributeClasses().disallowMultipleComponent);
    RegisterGraphicComponentHooks(graphic);
    graphic.done();

    zarvik::ClassDef<MaskableGraphicObject> maskable(image, kNamespace, "MaskableGraphic", GraphicObject::zarvik_class);
    maskable.flags(kZarvikClassAbstract);
    Stored(maskable, "m_Maskable", &MaskableGraphicObject::m_Maskable);
    maskable.field("m_OnCullChanged", &MaskableGraphicObject::m_OnCullChanged, kZarvikFieldPrivate)
        .method<&MaskableGraphic_ctor>(".ctor")
        .done();

    zarvik::ClassDef<ImageObject> img(image, kNamespace, "Image", MaskableGraphicObject::zarvik_class);
    Stored(img, "m_Sprite", &ImageObject::m_Sprite);
    img.field("m_OverrideSprite", &ImageObject::m_OverrideSprite, kZarvikFieldPrivate);
    Stored(img, "m_Type", &ImageObject::m_Type);
    Stored(img, "m_PreserveAspect", &ImageObject::m_PreserveAspect);
    Stored(img, "m_FillCenter", &ImageObject::m_FillCenter);
    Stored(img, "m_FillMethod", &ImageObject::m_FillMethod);
    Stored(img, "m_FillAmount", &ImageObject::m_FillAmount);
    Stored(img, "m_FillClockwise", &ImageObject::m_FillClockwise);
    Stored(img, "m_FillOrigin", &ImageObject::m_FillOrigin);
    img.field("m_AlphaHitThreshold", &ImageObject::m_AlphaHitThreshold, kZarvikFieldPrivate)
        .method<&Image_ctor>(".ctor");
    RegisterImageProperties(img);
    img.done();

    zarvik::ClassDef<RawImageObject> raw(image, kNamespace, "RawImage", MaskableGraphicObject::zarvik_class);
    Stored(raw, "m_Texture", &RawImageObject::m_Texture);
    Stored(raw, "m_UVRect", &RawImageObject::m_UVRect);
    raw.method<&RawImage_ctor>(".ctor").done();

    // A serializable record: stored inside the text component's data.
    constexpr uint32_t kSerializable = 0x2000;
    zarvik::ClassDef<FontDataObject> fontData(image, kNamespace, "FontData");
    fontData.flags(kSerializable);
    Stored(fontData, "m_Font", &FontDataObject::m_Font);
    Stored(fontData, "m_FontSize", &FontDataObject::m_FontSize);
    Stored(fontData, "m_FontStyle", &FontDataObject::m_FontStyle);
    Stored(fontData, "m_BestFit", &FontDataObject::m_BestFit);
    Stored(fontData, "m_MinSize", &FontDataObject::m_MinSize);
    Stored(fontData, "m_MaxSize", &FontDataObject::m_MaxSize);
    Stored(fontData, "m_Alignment", &FontDataObject::m_Alignment);
    Stored(fontData, "m_AlignByGeometry", &FontDataObject::m_AlignByGeometry);
    Stored(fontData, "m_RichText", &FontDataObject::m_RichText);
    Stored(fontData, "m_HorizontalOverflow", &FontDataObject::m_HorizontalOverflow);
    Stored(fontData, "m_VerticalOverflow", &FontDataObject::m_VerticalOverflow);
    Stored(fontData, "m_LineSpacing", &FontDataObject::m_LineSpacing);
    fontData.method<&FontDataObject_ctor>(".ctor")
        .static_method<&FontData_get_defaultFontData>("get_defaultFontData")
        .method<&FontData_Nothing>("OnBeforeSerialize")
        .method<&FontData_OnAfterDeserialize>("OnAfterDeserialize")
        .done();

    zarvik::ClassDef<TextObject> text(image, kNamespace, "Text", MaskableGraphicObject::zarvik_class);
    Stored(text, "m_FontData", &TextObject::m_FontData);
    Stored(text, "m_Text", &TextObject::m_Text);
    text.method<&Text_ctor>(".ctor").done();

    zarvik::ClassDef<MeshEffectObject>(image, kNamespace, "BaseMeshEffect", UIBehaviourObject::zarvik_class)
        .flags(kZarvikClassAbstract)
        .field("m_Graphic", &MeshEffectObject::m_Graphic, kZarvikFieldPrivate)
        .field("m_Peer", &MeshEffectObject::m_Peer, kZarvikFieldPrivate)
        .method<&MeshEffect_ctor>(".ctor")
        .done();
    zarvik::ClassDef<ShadowObject> shadow(image, kNamespace, "Shadow", MeshEffectObject::zarvik_class);
    Stored(shadow, "m_EffectColor", &ShadowObject::m_EffectColor);
    Stored(shadow, "m_EffectDistance", &ShadowObject::m_EffectDistance);
    Stored(shadow, "m_UseGraphicAlpha", &ShadowObject::m_UseGraphicAlpha);
    shadow.method<&Shadow_ctor>(".ctor").done();
    zarvik::ClassDef<OutlineObject>(image, kNamespace, "Outline", ShadowObject::zarvik_class)
        .method<&Shadow_ctor>(".ctor")
        .done();
    zarvik::ClassDef<PositionAsUV1Object>(image, kNamespace, "PositionAsUV1", MeshEffectObject::zarvik_class)
        .method<&MeshEffect_ctor>(".ctor")
        .done();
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
    static ZarvikImage* image = Register();
    return image;
}

const std::vector<FormerFieldName>& FormerFieldNames()
{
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
    return names;
}
}
