/*
 * Ties the drop-down logic to the script components that hold its settings. The registration at
 * the end names a maker and a filler for the drop-down class; the maker builds a logic object
 * whose maker functions act on engine objects, and the filler loads the stored fields into it.
 * Logic works on mirrors of engine objects, so engine changes that add objects or components are
 * followed by SyncMirrors before a mirror is used. A click reads the layout nodes, runs the base
 * logic and writes them back, and a new value returns to the stored field and then to the script
 * event.
 */
#include "scripts/ui/DropdownComponents.h"

#include <string>
#include <vector>

#include "platform/zarvik/ClassDef.h"
#include "platform/zarvik/Layout.h"
#include "platform/zarvik/StringText.h"
#include "platform/zarvik/Zarvik.h"
#include "scripts/engine/Canvas.h"
#include "scripts/engine/Component.h"
#include "scripts/engine/EngineClasses.h"
#include "scripts/engine/Transform.h"
#include "scripts/ui/Button.h"
#include "scripts/ui/CanvasView.h"
#include "scripts/ui/CanvasUpdateRegistry.h"
#include "scripts/ui/EngineRectTree.h"
#include "scripts/ui/EngineScene.h"
#include "scripts/ui/EventObjects.h"
#include "scripts/ui/GraphicComponents.h"
#include "scripts/ui/InputFieldComponents.h"
#include "scripts/ui/PropertyUpdate.h"
#include "scripts/ui/SelectableComponents.h"
#include "scripts/ui/Text.h"
#include "scripts/ui/Toggle.h"
#include "scripts/ui/ValueEvents.h"

namespace KovexEngine::UI
{
namespace
{
void LogDropdownError(const std::string& message)
{
    if (UILog().logError)
        UILog().logError(message);
}

// Turns a reference to a destroyed object into a plain null, so later code can test with a simple
// comparison.
template <class T>
T* AliveOrNone(T* object)
{
    return Alive(object) ? object : nullptr;
}

// Gives null both for a dead component and for one whose logic is of another kind, so the caption
// or item text simply counts as unset.
Text* BoundTextOf(TextObject* component)
{
    return Alive(component) ? dynamic_cast<Text*>(GraphicOf(component)) : nullptr;
}

Image* BoundImageOf(ImageObject* component)
{
    return Alive(component) ? dynamic_cast<Image*>(GraphicOf(component)) : nullptr;
}

// An object with an ordinary transform gives null, since the cast yields a result only for a rect
// transform.
RectTransform* OwnRectTransform(GameObject* gameObject)
{
    Transform* transform = GameObject_get_transform(gameObject, nullptr);
    return Alive(transform)
               ? reinterpret_cast<RectTransform*>(ZarvikIsInstSealed(transform, RectTransform::zarvik_class))
               : nullptr;
}

// The stored options; a missing option record is shown as an empty one, so
// the indices of the others stay as stored.
std::vector<Dropdown::OptionData> OptionsOf(const DropdownObject& stored)
{
    std::vector<Dropdown::OptionData> options;
    // A missing list and a missing array both count as no options.
    ZarvikArray* records = stored.m_Options != nullptr ? stored.m_Options->options : nullptr;
    const int32_t count = records != nullptr ? zarvik_array_length32(records) : 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const OptionDataObject* record = zarvik::ArrayAt<OptionDataObject*>(records, i);
        if (record == nullptr)
        {
            LogDropdownError("The dropdown's option " + std::to_string(i) +
                             " is missing; it is shown as an empty option.");
            options.emplace_back();
            continue;
        }
        // The text is converted to UTF-8 for the logic, and a destroyed image becomes none, so the
        // caption image is hidden for that option.
        options.push_back({zarvik::Utf8Of(record->text), AliveOrNone(record->image)});
    }
    return options;
}

// Turns the component's engine references into the logic objects behind them. It runs on the
// template's part when that is added, and again on each enable, where a copy's part finds its own
// text, image and toggle.
void FillItem(DropdownItemObject& stored, DropdownItem& item)
{
    item.text = BoundTextOf(stored.text);
    item.image = BoundImageOf(stored.image);
    item.toggle = Alive(stored.toggle) ? dynamic_cast<Toggle*>(SelectableOf(stored.toggle)) : nullptr;
    item.rectTransform = RectNodeOf(AliveOrNone(stored.rectTransform));
}

// The maker's operations on the engine objects the mirrors stand for.
UIGameObject* InstantiateInEngine(UIGameObject& original, UIGameObject* parent)
{
    // A mirror without an engine object cannot be cloned; the null makes Show give up or skip that
    // item.
    GameObject* source = EngineObjectOf(&original);
    if (source == nullptr)
        return nullptr;
    auto* copy = reinterpret_cast<GameObject*>(
        ZarvikIsInst(Object_Instantiate(nullptr, source, nullptr), GameObject::zarvik_class));
    if (!Alive(copy))
        return nullptr;
    // Where the original sits in its parent, the copy sits in the parent.
    if (GameObject* parentObject = EngineObjectOf(parent))
        Transform_SetParentKeeping(GameObject_get_transform(copy, nullptr),
                                   GameObject_get_transform(parentObject, nullptr), false, nullptr);
    // The clone has no mirror until the sync, so looking one up must come after it. The rect nodes
    // are read too, because the list is measured and laid out right after copying.
    SyncMirrors();
    ReadRectNodes();
    return MirrorOf(copy);
}

void SetActiveInEngine(UIGameObject& object, bool active)
{
    GameObject* engine = EngineObjectOf(&object);
    // A mirror that stands for no engine object is switched by itself.
    if (engine == nullptr)
    {
        object.SetActive(active);
        return;
    }
    GameObject_SetActive(engine, active, nullptr);
    // The logic searches mirrors by their active flags, so these must follow the engine before the
    // next search.
    SyncActiveFlags(engine);
}

void SetNameInEngine(UIGameObject& object, const std::string& name)
{
    // The mirror's name is kept in step with the engine's.
    object.name = name;
    if (GameObject* engine = EngineObjectOf(&object))
        Object_set_name(engine, zarvik_string_new(name.c_str()), nullptr);
}

void AddListCanvasInEngine(UIGameObject& templateObject, int32_t sortingOrder)
{
    GameObject* engine = EngineObjectOf(&templateObject);
    if (engine == nullptr)
        return;
    // An existing canvas is reused and only its sorting changed, so preparing a template twice
    // adds nothing twice.
    if (Canvas* canvas = AliveOrNone(GetOrAddComponent<Canvas>(engine)))
    {
        // A nested canvas follows its parent's sorting unless it overrides it; without this the
        // order would have no effect.
        Canvas_set_overrideSorting(canvas, true, nullptr);
        Canvas_set_sortingOrder(canvas, sortingOrder, nullptr);
    }
    GetOrAddComponent<GraphicRaycasterObject>(engine);
    GetOrAddComponent<CanvasGroup>(engine);
    SyncMirrors(); // the mirror takes the canvas and the group
}

// Only the engine's group is written here; the caller has already set the alpha on the mirror's
// group.
void SetAlphaInEngine(UIGameObject& list, float alpha)
{
    if (GameObject* engine = EngineObjectOf(&list))
        if (CanvasGroup* group = AliveOrNone(GameObject_GetComponentT<CanvasGroup>(engine)))
            CanvasGroup_set_alpha(group, alpha, nullptr);
}

// The engine destroys the object at the end of the frame, so it may still be found until then.
// Without an engine object the mirror itself is marked destroyed.
void DestroyInEngine(UIGameObject& object)
{
    if (GameObject* engine = EngineObjectOf(&object))
        Object_Destroy(nullptr, engine, 0, nullptr);
    else
        object.Destroy();
}

// The drop-down over the engine's objects. The list's layout nodes are read
// from the engine before it opens and written back after.
class BoundDropdown : public Dropdown
{
public:
    // The functions for a new object and for the blocker's graphic stay empty: only the base
    // CreateBlocker uses them, and it is overridden here.
    BoundDropdown(UIGameObject& mirror, DropdownObject& stored) : Dropdown(mirror), m_Stored(&stored)
    {
        maker.instantiate = &InstantiateInEngine;
        // Looked up on each call, since nodes for copies come into being only when a list opens.
        maker.rectOf = [](UIGameObject& object) { return RectNodeOf(EngineObjectOf(&object)); };
        maker.setActive = &SetActiveInEngine;
        maker.setName = &SetNameInEngine;
        maker.addItem = [this](UIGameObject& item) { return AddItemPart(item); };
        maker.addListCanvas = &AddListCanvasInEngine;
        maker.setAlpha = &SetAlphaInEngine;
    }

    // The stored settings, options and value, with no value event: an
    // enable raises none. A value beyond the options is clamped, in the
    // stored field too.
    void Fill()
    {
        set_template(MirrorOf(AliveOrNone(m_Stored->m_Template)));
        set_captionText(BoundTextOf(m_Stored->m_CaptionText));
        set_captionImage(BoundImageOf(m_Stored->m_CaptionImage));
        set_itemText(BoundTextOf(m_Stored->m_ItemText));
        set_itemImage(BoundImageOf(m_Stored->m_ItemImage));
        // Options go in before the value, which is clamped against them. On a first fill with 3
        // options a stored 5 becomes 2, both in the logic and in the stored field.
        set_options(OptionsOf(*m_Stored));
        SetValue(m_Stored->m_Value, false);
        // Without options the stored value is left alone, so it is not overwritten with 0 before
        // options are added.
        if (!options().empty())
            m_Stored->m_Value = value(); // as clamped
        // The template is hidden on the first fill only; later fills leave its active state as
        // they find it.
        if (!m_Woken)
        {
            m_Woken = true;
            if (UIGameObject* listTemplate = templateObject())
                SetActiveInEngine(*listTemplate, false);
        }
    }

    void OnPointerClick(PointerEventData& eventData) override
    {
        ReadRectNodes();
        Dropdown::OnPointerClick(eventData);
        // The base logic lays the list out on the nodes alone. Without this write the engine's
        // list would keep the template's size and its items would lie on top of each other.
        WriteRectNodes();
    }
    void OnSubmit(BaseEventData& eventData) override
    {
        ReadRectNodes();
        Dropdown::OnSubmit(eventData);
        WriteRectNodes();
    }

protected:
    // A full-canvas object sorted just below the list, whose clear image
    // takes every press outside the list and whose button closes it.
    UIGameObject* CreateBlocker(CanvasView& rootCanvas) override
    {
        // Without an engine canvas there is nothing to cover, and the list opens with no blocker.
        GameObject* canvasObject = EngineObjectOf(&rootCanvas.gameObject());
        if (canvasObject == nullptr)
            return nullptr;
        GameObject* blocker = GameObject_New(zarvik_string_new("Blocker"));
        // Adding a rect transform replaces the plain transform of the new object, so it has to
        // come before parenting and anchoring.
        RectTransform* rect = AliveOrNone(GetOrAddComponent<RectTransform>(blocker));
        if (rect == nullptr)
        {
            Object_Destroy(nullptr, blocker, 0, nullptr);
            return nullptr;
        }
        Transform_SetParentKeeping(rect, GameObject_get_transform(canvasObject, nullptr), false, nullptr);
        // Anchors at opposite corners with no extra size stretch the blocker over its parent: on a
        // canvas of 800 by 600 it is 800 by 600, and it follows later size changes.
        RectTransform_set_anchorMin(rect, {0, 0}, nullptr);
        RectTransform_set_anchorMax(rect, {1, 1}, nullptr);
        RectTransform_set_sizeDelta(rect, {0, 0}, nullptr);
        RectTransform_set_anchoredPosition(rect, {0, 0}, nullptr);

        Canvas* listCanvas = nullptr;
        if (GameObject* list = EngineObjectOf(listObject()))
            listCanvas = AliveOrNone(GameObject_GetComponentT<Canvas>(list));
        if (Canvas* canvas = AliveOrNone(GameObject_AddComponentT<Canvas>(blocker)))
        {
            Canvas_set_overrideSorting(canvas, true, nullptr);
            // Sorting orders are compared only within one layer, so the blocker must share the
            // list's layer for the order below to place it behind.
            Canvas_set_sortingLayerID(
                canvas, listCanvas != nullptr ? Canvas_get_sortingLayerID(listCanvas, nullptr) : 0, nullptr);
            // Read from the list's canvas itself: 30000 there gives 29999 here, above the rest of
            // the UI but under the items.
            Canvas_set_sortingOrder(
                canvas, (listCanvas != nullptr ? Canvas_get_sortingOrder(listCanvas, nullptr) : 0) - 1, nullptr);
        }
        // A nested canvas needs a raycaster of its own for its graphics to receive presses.
        GameObject_AddComponentT<GraphicRaycasterObject>(blocker);
        // An image with zero alpha is not visible but is still hit by raycasts, which is what
        // makes it block.
        if (Graphic* clear = BoundImageOf(GameObject_AddComponentT<ImageObject>(blocker)))
            clear->set_color({0, 0, 0, 0});
        if (auto* button = dynamic_cast<Button*>(SelectableOf(GameObject_AddComponentT<ButtonObject>(blocker))))
            button->onClick().AddListener([this]() { Hide(); });
        // The blocker and its components were made in the engine only; the sync gives them the
        // mirror that is returned and later handed to DestroyBlocker.
        SyncMirrors();
        return MirrorOf(blocker);
    }
    void DestroyBlocker(UIGameObject& blocker) override { DestroyInEngine(blocker); }
    void DestroyDropdownList(UIGameObject& list) override { DestroyInEngine(list); }

private:
    // The item part on the template's item toggle, its references the
    // engine's, so that the engine's copy of the template points into the
    // copy.
    DropdownItem* AddItemPart(UIGameObject& item)
    {
        GameObject* engine = EngineObjectOf(&item);
        if (engine == nullptr)
            return nullptr;
        DropdownItemObject* part = GameObject_AddComponentT<DropdownItemObject>(engine);
        if (!Alive(part))
            return nullptr;
        // These are the template's own objects. Cloning redirects references that point inside the
        // cloned hierarchy, and the earlier check made sure the text and image lie on or below the
        // item.
        part->text = AliveOrNone(m_Stored->m_ItemText);
        part->image = AliveOrNone(m_Stored->m_ItemImage);
        part->toggle = AliveOrNone(GameObject_GetComponentT<ToggleObject>(engine));
        part->rectTransform = OwnRectTransform(engine);
        DropdownItem* logic = DropdownItemOf(part);
        // Filled now as well as on enable, so the template's part is complete before the first
        // copy is made.
        if (logic != nullptr)
            FillItem(*part, *logic);
        // A null here makes SetupTemplate treat the template as not valid.
        return logic;
    }

    DropdownObject* m_Stored;
    bool m_Woken = false;
};

// The new value goes back into the stored field and out through the
// stored event.
std::unique_ptr<Selectable> MakeDropdown(UIGameObject& mirror, SelectableObject& stored)
{
    // The cast holds because this maker is registered for the drop-down class alone.
    auto* object = static_cast<DropdownObject*>(&stored);
    auto dropdown = std::make_unique<BoundDropdown>(mirror, *object);
    dropdown->onValueChanged().AddListener(
        [object](int32_t value)
        {
            // Stored before the script event is raised, so a handler that reads the component sees
            // the new value.
            object->m_Value = value;
            if (object->m_OnValueChanged == nullptr)
                return;
            // The script event takes its arguments as objects, so the integer is boxed as an
            // Int32.
            ZarvikObject* boxed = zarvik_value_box(zarvik::corlib().int32, &value);
            GenericScriptEvent_Invoke(object->m_OnValueChanged, &boxed, 1);
        });
    return dropdown;
}

void FillDropdown(SelectableObject&, Selectable& logic)
{
    // The logic comes from MakeDropdown, registered as a pair with this function, which is what
    // the cast relies on.
    static_cast<BoundDropdown&>(logic).Fill();
}

void DropdownItem_OnEnable(DropdownItemObject* self, const ZarvikMethod*)
{
    if (DropdownItem* logic = DropdownItemOf(self))
    {
        // Filled before the component is enabled, so its first event finds the toggle, text and
        // image in place. In a cloned list this is where each copy's logic gets its references.
        FillItem(*self, *logic);
        EnableBound(self, self->m_Peer);
    }
}

void DropdownItem_OnDisable(DropdownItemObject* self, const ZarvikMethod*)
{
    // Uses the peer as it stands instead of asking DropdownItemOf, which could bind a new one to a
    // component on its way out.
    DisableBound(self, self->m_Peer);
}

void DropdownItem_OnDestroy(DropdownItemObject* self, const ZarvikMethod*)
{
    DestroyBound(self->m_Peer);
}
}

Dropdown* DropdownOf(DropdownObject* component)
{
    // Null when the component's logic is not a drop-down.
    return dynamic_cast<Dropdown*>(SelectableOf(component));
}

DropdownItem* DropdownItemOf(DropdownItemObject* component)
{
    if (!Alive(component))
        return nullptr;
    // The logic object is reached through the component's peer, and the function passed in tells
    // the binding how to make one for its mirror.
    return PeerLogic<DropdownItem>(BindComponent(
        component, component->m_Peer, [](UIGameObject& mirror) { return std::make_unique<DropdownItem>(mirror); }));
}

void OptionDataObject_ctor(OptionDataObject* self, const ZarvikMethod*)
{
    // An empty string, not null, so a new option has a text from the start.
    self->text = zarvik_string_new("");
    self->image = nullptr;
}

void OptionDataListObject_ctor(OptionDataListObject* self, const ZarvikMethod*)
{
    // Starts with an array of length 0, so scripts can read the list of a new drop-down without a
    // null test.
    self->options = zarvik_array_new(OptionDataObject::zarvik_class, 0);
}

void DropdownObject_ctor(DropdownObject* self, const ZarvikMethod*)
{
    self->m_Template = nullptr;
    self->m_CaptionText = nullptr;
    self->m_CaptionImage = nullptr;
    self->m_ItemText = nullptr;
    self->m_ItemImage = nullptr;
    self->m_Value = 0;
    // Allocation and construction are separate steps: without the constructor call that follows,
    // the list would have no array.
    self->m_Options = reinterpret_cast<OptionDataListObject*>(zarvik_object_new(OptionDataListObject::zarvik_class));
    OptionDataListObject_ctor(self->m_Options, nullptr);
    self->m_OnValueChanged = NewValueEvent<DropdownEventObject>();
    // The base constructor runs after the fields are set, the order in which C# runs field
    // initializers.
    SelectableObject_ctor(self, nullptr);
}

void DropdownItemObject_ctor(DropdownItemObject* self, const ZarvikMethod*)
{
    self->text = nullptr;
    self->image = nullptr;
    self->rectTransform = nullptr;
    self->toggle = nullptr;
    // As above, the base constructor comes after the fields.
    MonoBehaviour_ctor(self, nullptr);
}

#include "scripts/ui/Dropdown.bindings.inc"
#include "scripts/ui/DropdownEvent.bindings.inc"
#include "scripts/ui/DropdownItem.bindings.inc"
#include "scripts/ui/OptionData.bindings.inc"
#include "scripts/ui/OptionDataList.bindings.inc"

void RegisterDropdownClass(ZarvikImage* image)
{
    // The records and the value event are nested in the drop-down, whose
    // fields name them: they are declared before it, and placed inside it
    // once it is.
    DeclareOptionDataClass(image);
    DeclareOptionDataListClass(image);
    DeclareDropdownEventClass(image);
    DeclareDropdownClass(image);
    // Typed as an OptionData[] (an array class of the nested record, made
    // once it is nested): the serializer reads the element class from the
    // field's type.
    if (ZarvikField* options = zarvik_class_get_field_from_name(OptionDataListObject::zarvik_class, "options"))
        options->type = &zarvik_array_class_get(OptionDataObject::zarvik_class, 1)->byval_arg;
    DeclareDropdownItemClass(image);
    RegisterDropdownItemMethods();
    // Comes after the declarations, since the kind is filed under the drop-down's class. From here
    // on drop-down components get their logic from these two functions.
    RegisterSelectableKind(DropdownObject::zarvik_class, {&MakeDropdown, &FillDropdown});
}
}
