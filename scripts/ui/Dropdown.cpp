/*
 * Opens, fills, lays out and closes a list of options cloned from a template. Show checks the
 * template once, copies it, makes one toggle item per option under the copy and puts a blocker
 * just below it in sorting order. A toggle change leads to OnSelectItem, which sets the value and
 * calls Hide; Hide starts a fade and a timed task that finally destroys the list. m_Dropdown is
 * the shared state: while it is set, open or fading, Show refuses. Object changes go through the
 * maker's functions where they are set, otherwise to the objects themselves.
 */
#include "scripts/ui/Dropdown.h"

#include <algorithm>

#include "scripts/ui/Button.h"
#include "scripts/ui/CanvasView.h"
#include "scripts/ui/EventSystem.h"
#include "scripts/ui/FrameTasks.h"
#include "scripts/ui/GraphicComponent.h"
#include "scripts/ui/GraphicRaycaster.h"
#include "scripts/ui/Image.h"
#include "scripts/ui/PlayState.h"
#include "scripts/ui/RectPointer.h"
#include "scripts/ui/Text.h"
#include "scripts/ui/Toggle.h"
#include "scripts/ui/UIInput.h"

namespace KovexEngine::UI
{
namespace
{
// Used both as the length of the fade out and as the delay before the list is destroyed, so the
// two end together.
constexpr float kFadeTime = 0.15f;
// The blocker takes the list's order less one, so 29999 when the list has this order.
constexpr int kListSortingOrder = 30000;

// The log hook may be unset; the message is then dropped.
void LogError(const std::string& message)
{
    if (UILog().logError)
        UILog().logError(message);
}

// The first component of type T on the object or below it, depth first,
// among objects active in the hierarchy.
template <class T>
T* FindInChildren(UIGameObject& root)
{
    // An inactive object hides its whole branch from the search, which is why callers activate the
    // template or the list before searching it.
    if (!root.activeInHierarchy())
        return nullptr;
    if (T* found = root.GetComponent<T>())
        return found;
    for (UIGameObject* child : root.children())
        if (T* found = FindInChildren<T>(*child))
            return found;
    return nullptr;
}

// Shown only with a sprite; an engine component is switched in the engine,
// which tells the image.
void ShowOnlyWithSprite(Image& image)
{
    const bool shown = Alive(image.sprite());
    if (image.host.setEnabled)
        image.host.setEnabled(shown);
    else
        image.SetEnabled(shown);
}

// The object counts as its own ancestor, and a null object gives false, so an item text without a
// game object fails the template check.
bool IsAtOrBelow(const UIGameObject* object, const UIGameObject* ancestor)
{
    for (; object != nullptr; object = object->parent())
        if (object == ancestor)
            return true;
    return false;
}

// Keeps a second setup of the same template from adding a second canvas, raycaster or group.
template <class T>
T& GetOrAdd(UIGameObject& object)
{
    if (T* found = object.GetComponent<T>())
        return *found;
    return object.AddComponent<T>();
}
}

bool& Dropdown::isPlaying()
{
    return ApplicationIsPlaying();
}

Dropdown::~Dropdown()
{
    // The fade and the delayed destruction hold a raw pointer to this object, so they must not run
    // after it is gone.
    FrameTasks::StopAll(this);
}

void DropdownItem::OnPointerEnter(PointerEventData&)
{
    // Hovering selects the item, so the pointer and the navigation keys share a single highlighted
    // entry.
    if (EventSystem* system = EventSystem::current())
        system->SetSelectedGameObject(&gameObject());
}

void DropdownItem::OnCancel(BaseEventData&)
{
    // The item holds no pointer to its drop-down. It climbs from its parent and closes the nearest
    // one, so the list has to sit somewhere below its drop-down; with none above, cancel does
    // nothing.
    for (UIGameObject* at = gameObject().parent(); at != nullptr; at = at->parent())
        if (Dropdown* dropdown = at->GetComponent<Dropdown>())
        {
            dropdown->Hide();
            return;
        }
}

void Dropdown::set_template(UIGameObject* value)
{
    // Another template is checked again before the list opens.
    if (value != m_Template)
        m_ValidTemplate = false;
    m_Template = value;
    RefreshShownValue();
}

void Dropdown::set_captionText(Text* value)
{
    m_CaptionText = value;
    RefreshShownValue();
}

void Dropdown::set_captionImage(Image* value)
{
    m_CaptionImage = value;
    RefreshShownValue();
}

void Dropdown::set_itemText(Text* value)
{
    m_ItemText = value;
    RefreshShownValue();
}

void Dropdown::set_itemImage(Image* value)
{
    m_ItemImage = value;
    RefreshShownValue();
}

void Dropdown::set_options(const std::vector<OptionData>& value)
{
    m_Options = value;
    RefreshShownValue();
}

void Dropdown::set_value(int32_t value)
{
    SetValue(value, true);
}

void Dropdown::SetValue(int32_t value, bool notify)
{
    // While playing, setting the same value again is silent, and without options no value can be
    // chosen. Outside play both cases go on, so the captions are refreshed even for an unchanged
    // value.
    if (isPlaying() && (value == m_Value || m_Options.empty()))
        return;
    // With 3 options, 7 becomes 2 and -1 becomes 0. With none, the inner max keeps the upper bound
    // at 0, since clamp needs a lower bound no greater than the upper.
    m_Value = std::clamp(value, 0, std::max(0, static_cast<int32_t>(m_Options.size()) - 1));
    RefreshShownValue();
    // Listeners run last, when the value and the captions already agree.
    if (notify)
        m_OnValueChanged.Invoke(m_Value);
}

// Appends, so the indices of the options already there, and with them the current value, keep
// their meaning.
void Dropdown::AddOptions(const std::vector<OptionData>& options)
{
    m_Options.insert(m_Options.end(), options.begin(), options.end());
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& texts)
{
    for (const std::string& text : texts)
        m_Options.push_back({text, nullptr});
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<Object*>& images)
{
    for (Object* image : images)
        m_Options.push_back({std::string(), image});
    RefreshShownValue();
}

void Dropdown::ClearOptions()
{
    m_Options.clear();
    RefreshShownValue();
}

void Dropdown::RefreshShownValue()
{
    static const OptionData kEmptyOption;
    // The index is clamped for display only and m_Value stays as it is: with a value of 4 and 2
    // options, option 1 is shown. The empty list is split off first because the upper bound would
    // be -1.
    const OptionData& shown =
        m_Options.empty()
            ? kEmptyOption
            : m_Options[static_cast<size_t>(std::clamp(m_Value, 0, static_cast<int32_t>(m_Options.size()) - 1))];
    if (m_CaptionText != nullptr)
        m_CaptionText->set_text(shown.text);
    if (m_CaptionImage != nullptr)
    {
        // The sprite is set before the visibility test, which reads it back from the image.
        m_CaptionImage->set_sprite(shown.image);
        ShowOnlyWithSprite(*m_CaptionImage);
    }
}

void Dropdown::Awake()
{
    Selectable::Awake();
    // The runner starts its fades through this object's StartCoroutine, so it needs its host
    // before the first Show.
    m_AlphaTweenRunner.Init(this);
    if (m_CaptionImage != nullptr)
        ShowOnlyWithSprite(*m_CaptionImage);
    // The template is only a pattern to copy; it is shown briefly during setup and while the list
    // is being made.
    if (m_Template != nullptr)
        SetObjectActive(*m_Template, false);
}

void Dropdown::SetObjectActive(UIGameObject& object, bool active)
{
    if (maker.setActive)
        maker.setActive(object, active);
    else
        object.SetActive(active);
}

void Dropdown::SetObjectName(UIGameObject& object, const std::string& name)
{
    if (maker.setName)
        maker.setName(object, name);
    else
        object.name = name;
}

// Checks the template and prepares it for copying: the item part goes on its toggle, and a canvas,
// raycaster and group go on its root. Everything added here is carried into each list by the copy.
// The template ends up hidden whether or not it passes.
void Dropdown::SetupTemplate()
{
    m_ValidTemplate = false;
    if (!Alive(m_Template))
    {
        LogError("The dropdown template is not assigned. The template needs to be assigned and must have a child "
                 "GameObject with a Toggle component serving as the item.");
        return;
    }
    // The toggle search skips inactive objects, and the template is normally hidden.
    SetObjectActive(*m_Template, true);
    Toggle* itemToggle = FindInChildren<Toggle>(*m_Template);
    m_ValidTemplate = true;
    // The search begins at the template itself, so a toggle on the root is found first and
    // rejected: the item must be a child that can be repeated inside the list.
    if (itemToggle == nullptr || &itemToggle->gameObject() == m_Template)
    {
        m_ValidTemplate = false;
        LogError("The dropdown template is not valid. The template must have a child GameObject with a Toggle "
                 "component serving as the item.");
    }
    else if (itemToggle->gameObject().parent() == nullptr || !itemToggle->gameObject().parent()->hasRect)
    {
        m_ValidTemplate = false;
        LogError("The dropdown template is not valid. The child GameObject with a Toggle component (the item) must "
                 "have a RectTransform on its parent.");
    }
    else if (m_ItemText != nullptr && !IsAtOrBelow(m_ItemText->host.gameObject, &itemToggle->gameObject()))
    {
        m_ValidTemplate = false;
        LogError("The dropdown template is not valid. The Item Text must be on the item GameObject or children of "
                 "it.");
    }
    else if (m_ItemImage != nullptr && !IsAtOrBelow(m_ItemImage->host.gameObject, &itemToggle->gameObject()))
    {
        m_ValidTemplate = false;
        LogError("The dropdown template is not valid. The Item Image must be on the item GameObject or children of "
                 "it.");
    }
    DropdownItem* item = nullptr;
    // The item part is added only after every check has passed. A failed check and a maker that
    // returns none both leave the pointer null and share the exit below.
    if (m_ValidTemplate)
        item = maker.addItem ? maker.addItem(itemToggle->gameObject())
                             : &itemToggle->gameObject().AddComponent<DropdownItem>();
    if (item == nullptr)
    {
        m_ValidTemplate = false;
        SetObjectActive(*m_Template, false);
        return;
    }
    // These point at the template's own text, image and toggle. They are filled before any copy is
    // made, so that copying has references to carry over.
    item->text = m_ItemText;
    item->image = m_ItemImage;
    item->toggle = itemToggle;
    item->rectTransform = maker.rectOf ? maker.rectOf(itemToggle->gameObject()) : nullptr;

    if (maker.addListCanvas)
    {
        maker.addListCanvas(*m_Template, kListSortingOrder);
    }
    else
    {
        CanvasView& canvas = GetOrAdd<CanvasView>(*m_Template);
        canvas.overrideSorting = true;
        canvas.sortingOrder = kListSortingOrder;
        GetOrAdd<GraphicRaycaster>(*m_Template);
        GetOrAdd<CanvasGroupView>(*m_Template);
    }
    SetObjectActive(*m_Template, false);
    m_ValidTemplate = true;
}

void Dropdown::Show()
{
    // m_Dropdown stays set until the delayed destruction has run, so a click during the fade out
    // opens nothing.
    if (!IsActive() || !IsInteractable() || m_Dropdown != nullptr)
        return;
    if (!m_ValidTemplate || !Alive(m_Template))
    {
        SetupTemplate();
        if (!m_ValidTemplate)
            return;
    }
    // Looked up before anything is activated, so leaving here needs no undoing. The canvas is
    // needed later for the flip test and as the blocker's parent.
    CanvasView* rootCanvas = GraphicComponent::FindCanvas(gameObject());
    if (rootCanvas == nullptr)
        return;
    SetObjectActive(*m_Template, true);
    m_Dropdown = CreateDropdownList(*m_Template);
    if (m_Dropdown == nullptr)
    {
        SetObjectActive(*m_Template, false);
        return;
    }
    SetObjectName(*m_Dropdown, "Dropdown List");
    // Activated before the search below, which would find no item in an inactive copy.
    SetObjectActive(*m_Dropdown, true);

    // A copy without the item part would stay open with nothing to choose
    // and no blocker to close it: it goes at once.
    DropdownItem* itemTemplate = FindInChildren<DropdownItem>(*m_Dropdown);
    if (itemTemplate == nullptr)
    {
        LogError("The dropdown list has no item to copy; it is not shown.");
        DestroyDropdownList(*m_Dropdown);
        m_Dropdown = nullptr;
        SetObjectActive(*m_Template, false);
        return;
    }
    SetObjectActive(itemTemplate->gameObject(), true);
    ItemPlacement placement;
    // Measured while the content still has the template's size and holds only the template item;
    // once LayOutList resizes the content, the margins around the item could no longer be read.
    const bool placed = MeasureItemTemplate(*itemTemplate, placement);

    m_Items.clear();
    Toggle* previous = nullptr;
    for (size_t i = 0; i < m_Options.size(); ++i)
    {
        DropdownItem* item = AddItem(m_Options[i], *itemTemplate);
        if (item == nullptr)
            continue;
        Toggle* toggle = item->toggle;
        toggle->set_isOn(m_Value == static_cast<int32_t>(i));
        // Added after the initial state is set, so turning on the current option's toggle is not
        // taken for a choice, which would close the list at once.
        toggle->onValueChanged.AddListener([this, toggle](bool) { OnSelectItem(toggle); });
        // Selecting the current option's item lets navigation start from it.
        if (toggle->isOn())
            toggle->Select();
        // Neighbours are linked both ways: down and right lead to the next item, up and left to
        // the previous one. The navigation is changed in a local copy and set back. The first
        // item's up and left and the last item's down and right keep what the copy brought.
        if (previous != nullptr)
        {
            Navigation previousNavigation = previous->navigation();
            Navigation navigation = toggle->navigation();
            previousNavigation.m_Mode = NavigationMode::Explicit;
            navigation.m_Mode = NavigationMode::Explicit;
            previousNavigation.m_SelectOnDown = toggle;
            previousNavigation.m_SelectOnRight = toggle;
            navigation.m_SelectOnLeft = previous;
            navigation.m_SelectOnUp = previous;
            previous->set_navigation(previousNavigation);
            toggle->set_navigation(navigation);
        }
        previous = toggle;
    }

    // Needs all items, since the content's height and each position depend on their number.
    if (placed)
        LayOutList(placement, *rootCanvas);
    AlphaFadeList(kFadeTime, 0, 1);
    SetObjectActive(*m_Template, false);
    // Hidden and not destroyed: it keeps child position 0, which OnSelectItem counts on when it
    // turns a position into an index.
    SetObjectActive(itemTemplate->gameObject(), false);
    // Made last because it reads the list's canvas to sort itself one below it.
    m_Blocker = CreateBlocker(*rootCanvas);
}

DropdownItem* Dropdown::AddItem(const OptionData& option, DropdownItem& itemTemplate)
{
    DropdownItem* item = CreateItem(itemTemplate);
    if (item == nullptr)
        return nullptr;
    SetObjectActive(item->gameObject(), true);
    // The number is the count before this item is added: the third item with the text Blue is
    // named "Item 2: Blue", and without text just "Item 2".
    SetObjectName(item->gameObject(),
                  "Item " + std::to_string(m_Items.size()) + (option.text.empty() ? "" : ": " + option.text));
    // The copy starts switched off whatever the template's toggle held; Show then switches on the
    // one for the current value.
    if (item->toggle != nullptr)
        item->toggle->set_isOn(false);
    if (item->text != nullptr)
        item->text->set_text(option.text);
    if (item->image != nullptr)
    {
        item->image->set_sprite(option.image);
        ShowOnlyWithSprite(*item->image);
    }
    m_Items.push_back(item);
    return item;
}

// Records how far the item's edges lie from the edges of its parent, the content. Upper offsets
// are negative when the item ends inside. Returns false, and the list keeps its copied layout,
// when the item has no live rect or no parent.
bool Dropdown::MeasureItemTemplate(DropdownItem& itemTemplate, ItemPlacement& placement) const
{
    RectNode* item = itemTemplate.rectTransform;
    if (!Alive(item) || item->parent() == nullptr)
        return false;
    const Rect content = item->parent()->rect();
    const Rect itemRect = item->rect();
    const Vector2 world = item->WorldPosition(), parentWorld = item->parent()->WorldPosition();
    const Vector2 p{world.x - parentWorld.x, world.y - parentWorld.y}; // the item's local position
    // Example in y: content from -28 to 0, item from -10 to 10 around its pivot, pivot at -14. The
    // lower offset is -10 + 28 - 14 = 4 and the upper one 10 - 0 - 14 = -4, a margin of 4 on both
    // sides.
    placement.offsetMin = {itemRect.x - content.x + p.x, itemRect.y - content.y + p.y};
    placement.offsetMax = {itemRect.x + itemRect.width - (content.x + content.width) + p.x,
                           itemRect.y + itemRect.height - (content.y + content.height) + p.y};
    placement.itemSize = {itemRect.width, itemRect.height};
    return true;
}

void Dropdown::LayOutList(const ItemPlacement& placement, CanvasView& rootCanvas)
{
    RectNode* list = maker.rectOf(*m_Dropdown);
    if (!Alive(list) || m_Items.empty() || !Alive(m_Items[0]->rectTransform) ||
        m_Items[0]->rectTransform->parent() == nullptr)
        return;
    // The items' common parent is the content, which grows or shrinks to hold them all.
    RectNode& content = *m_Items[0]->rectTransform->parent();
    const float count = static_cast<float>(m_Items.size());
    const float itemHeight = placement.itemSize.y;
    // The margins found around the template item are kept around the whole stack: 3 items of 20
    // with offsets 4 and -4 need 60 + 4 + 4 = 68.
    content.sizeDelta.y = itemHeight * count + placement.offsetMin.y - placement.offsetMax.y;
    // The list only shrinks here. With a list of 150 and a content of 68 it loses 82 and leaves no
    // empty space below; a content taller than the list leaves the list's height alone.
    const float extra = list->rect().height - content.rect().height;
    if (extra > 0)
        list->sizeDelta.y -= extra;

    // Flipped on each axis on which the list would leave the canvas.
    if (RectNode* canvasRect = maker.rectOf(rootCanvas.gameObject()); Alive(canvasRect))
    {
        Vector2 corners[4];
        list->GetWorldCorners(corners);
        const Rect bounds = canvasRect->rect();
        for (int axis = 0; axis < 2; ++axis)
        {
            bool outside = false;
            for (const Vector2& corner : corners)
            {
                // Corners are compared in the canvas's own space, where its rect is given. One
                // corner beyond an edge is enough to flip the axis; a corner exactly on the edge
                // is still inside.
                const Vector2 local = canvasRect->WorldToLocal(corner);
                const float v = axis == 0 ? local.x : local.y;
                const float lo = axis == 0 ? bounds.x : bounds.y;
                const float hi = lo + (axis == 0 ? bounds.width : bounds.height);
                outside |= v < lo || v > hi;
            }
            if (outside)
                FlipLayoutOnAxis(list, axis, false, false);
        }
    }

    // From the top: item i of n sits n - 1 - i item heights above the bottom.
    for (size_t i = 0; i < m_Items.size(); ++i)
    {
        RectNode* rect = m_Items[i]->rectTransform;
        if (!Alive(rect))
            continue;
        // Both anchors go to the content's bottom edge, so the position below counts upwards from
        // there and the size is the plain height.
        rect->anchorMin.y = rect->anchorMax.y = 0;
        // With 3 items of 20, a lower offset of 4 and a pivot of 0.5, item 0 gets 4 + 40 + 10 = 54
        // and spans 44 to 64, leaving 4 at the top of a content of 68.
        rect->anchoredPosition.y =
            placement.offsetMin.y + itemHeight * (count - 1 - static_cast<float>(i)) + itemHeight * rect->pivot.y;
        rect->sizeDelta.y = itemHeight;
    }
}

void Dropdown::OnSelectItem(Toggle* toggle)
{
    // Pressing the option already chosen switches its toggle off. It is switched back on, and the
    // press still counts as a choice and closes the list.
    if (!toggle->isOn())
        toggle->set_isOn(true);
    UIGameObject* parent = toggle->gameObject().parent();
    if (parent == nullptr)
        return;
    const std::vector<UIGameObject*>& siblings = parent->children();
    const auto found = std::find(siblings.begin(), siblings.end(), &toggle->gameObject());
    if (found == siblings.end())
        return;
    // Position 0 is the item template.
    const int index = static_cast<int>(found - siblings.begin()) - 1;
    if (index < 0)
        return;
    // The value is set before closing, so listeners run while the list object still exists.
    set_value(index);
    Hide();
}

void Dropdown::Hide()
{
    if (m_Dropdown != nullptr)
    {
        const CanvasGroupView* group = m_Dropdown->GetComponent<CanvasGroupView>();
        // Fades from the present alpha, so closing during the fade in does not jump to full
        // opacity first.
        AlphaFadeList(kFadeTime, group != nullptr ? group->alpha : 1.0f, 0);
        StartDelayedDestruction(kFadeTime);
    }
    // The blocker goes without waiting for the fade, so the UI behind can be used again at once.
    // m_Dropdown stays set for the delayed task.
    if (m_Blocker != nullptr)
        DestroyBlocker(*m_Blocker);
    m_Blocker = nullptr;
    // Selection returns from the item, which is about to vanish, to the drop-down. This happens
    // even when no list was open.
    Select();
}

// Unlike the other controls' coroutines, the fade out and this destruction
// run on when the drop-down's object is deactivated: stopped there, they
// would leave the closing list for good, and every later Show refused.
void Dropdown::StartDelayedDestruction(float delay)
{
    // Real time, like the fade's, so the list also goes while the game is paused with a time scale
    // of 0.
    const float until = UIInput::current().realtimeSinceStartup() + delay;
    FrameTasks::Start(this,
                      [this, until]()
                      {
                          if (UIInput::current().realtimeSinceStartup() < until)
                              return true;
                          // Items are handed to DestroyItem before the list that contains them
                          // goes. DestroyItem does nothing by default; it is there for subclasses.
                          for (DropdownItem* item : m_Items)
                              if (Alive(item))
                                  DestroyItem(*item);
                          m_Items.clear();
                          if (m_Dropdown != nullptr)
                              DestroyDropdownList(*m_Dropdown);
                          // From here on Show may open a new list.
                          m_Dropdown = nullptr;
                          return false;
                      });
}

void Dropdown::AlphaFadeList(float duration, float start, float end)
{
    if (end == start)
        return;
    FloatTween tween;
    tween.duration = duration;
    tween.startValue = start;
    tween.targetValue = end;
    // Matches the real-time deadline of the destruction; a scaled fade would stand still in a
    // paused game.
    tween.ignoreTimeScale = true;
    tween.AddOnChangedCallback([this](float alpha) { SetAlpha(alpha); });
    m_AlphaTweenRunner.StartTween(tween);
}

void Dropdown::SetAlpha(float alpha)
{
    // A fade step can come after the list was destroyed, or when none was made.
    if (m_Dropdown == nullptr)
        return;
    // The alpha goes to the group held here, which Hide reads as its starting point, and through
    // the maker to the engine's object as well.
    if (CanvasGroupView* group = m_Dropdown->GetComponent<CanvasGroupView>())
        group->alpha = alpha;
    if (maker.setAlpha)
        maker.setAlpha(*m_Dropdown, alpha);
}

void Dropdown::StartCoroutine(std::shared_ptr<TweenEnumerator> coroutine)
{
    // Owned by the drop-down, so its end ends them all.
    FrameTasks::Start(this, [coroutine]() { return coroutine->MoveNext(); });
}

void Dropdown::StopCoroutine(TweenEnumerator* coroutine)
{
    coroutine->Dispose(); // its task ends at its next step
}

UIGameObject* Dropdown::CreateBlocker(CanvasView& rootCanvas)
{
    if (!maker.create)
        return nullptr;
    UIGameObject* blocker = maker.create("Blocker", &rootCanvas.gameObject());
    if (blocker == nullptr)
        return nullptr;
    blocker->hasRect = true;
    blocker->rect = rootCanvas.gameObject().rect; // covers the canvas
    CanvasView& canvas = blocker->AddComponent<CanvasView>();
    canvas.overrideSorting = true;
    const CanvasView* listCanvas = m_Dropdown != nullptr ? m_Dropdown->GetComponent<CanvasView>() : nullptr;
    canvas.sortingLayerID = listCanvas != nullptr ? listCanvas->sortingLayerID : 0;
    canvas.sortingOrder = (listCanvas != nullptr ? listCanvas->sortingOrder : kListSortingOrder) - 1;
    blocker->AddComponent<GraphicRaycaster>();
    // Fully transparent: the graphic is there to take presses, not to be seen.
    if (maker.addBlockerGraphic)
        if (Graphic* graphic = maker.addBlockerGraphic(*blocker))
            graphic->set_color({0, 0, 0, 0});
    Button& button = blocker->AddComponent<Button>();
    button.onClick().AddListener([this]() { Hide(); });
    return blocker;
}

UIGameObject* Dropdown::CreateDropdownList(UIGameObject& templateObject)
{
    return maker.instantiate ? maker.instantiate(templateObject, templateObject.parent()) : nullptr;
}

DropdownItem* Dropdown::CreateItem(DropdownItem& itemTemplate)
{
    if (!maker.instantiate)
        return nullptr;
    // The copy gets the template item's parent, so all items are siblings in the content, in
    // option order.
    UIGameObject* copy = maker.instantiate(itemTemplate.gameObject(), itemTemplate.gameObject().parent());
    return copy != nullptr ? copy->GetComponent<DropdownItem>() : nullptr;
}

void Dropdown::OnPointerClick(PointerEventData&)
{
    Show();
}

void Dropdown::OnSubmit(BaseEventData&)
{
    Show();
}

void Dropdown::OnCancel(BaseEventData&)
{
    Hide();
}
}
