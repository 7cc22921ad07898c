/*
 * Builds the entries of a level with a drop-down, its caption and the inactive template of its
 * list. Native rects are set in componentFields callbacks and managed fields in storedFields
 * callbacks. The drop-down's own entry stores only its options and value; each part written later
 * looks the drop-down up by name and puts itself into the matching field. The check mark does the
 * same with the item's toggle. The order of the entries therefore matters, and so do the shared
 * name constants.
 */
#include "tests/support/UIScene/DropdownLevel.h"

#include "Runtime/Scripting/MonoBehaviour.h"
#include "platform/zarvik/Zarvik.h"
#include "scripts/ui/DropdownObjects.h"
#include "scripts/ui/UIObjects.h"
#include "tests/support/UIScene/LevelBuilding.h"
#include "tests/support/UIScene/LevelObjects.h"

namespace DropdownLevel
{
namespace
{
using namespace KovexEngine::UI;
using namespace KovexEngine::UI::Testing;

// Where the two anchors meet on an axis, sizeDelta is the size itself; where they differ, it is
// added to the distance between them, so 0 fills that span and a negative value insets it.
void Place(Kovex::GameObject& gameObject, Vector2f anchorMin, Vector2f anchorMax, Vector2f pivot, Vector2f position,
           Vector2f sizeDelta)
{
    ::UI::RectTransform* rect = RectOf(gameObject);
    rect->SetAnchorMin(anchorMin);
    rect->SetAnchorMax(anchorMax);
    rect->SetPivot(pivot);
    rect->SetSizeDelta(sizeDelta);
    rect->SetAnchoredPosition(position);
}

// Stretched over its parent, inset by the margins left and right, top and
// bottom.
void Stretch(Kovex::GameObject& gameObject, float left, float right, float vertical)
{
    // Uneven margins shift the middle by half their difference. The item label's 22 left and 4
    // right give a position of 9 and a size delta of -26: in a parent 192 wide it is 166 wide,
    // from 22 to 188.
    Place(gameObject, Vector2f(0, 0), Vector2f(1, 1), Vector2f(0.5f, 0.5f), Vector2f((left - right) / 2, 0),
          Vector2f(-left - right, -2 * vertical));
}

// For a part with an object of its own, so it names the parent and the components. A behaviour
// that joins an object placed by another entry uses Entry directly.
LevelEntry UIEntry(const char* name, const char* className, const char* parent)
{
    LevelEntry entry = Entry(name, "KovexEngine.UI", className);
    entry.parent = parent;
    entry.components = {"RectTransform", "CanvasRenderer"};
    return entry;
}

// A line of the size must fit the text's height: a truncated one is not
// drawn.
TextObject* BlackText(::MonoBehaviour& behaviour, int32_t fontSize)
{
    auto* text = reinterpret_cast<TextObject*>(behaviour.GetInstance());
    text->m_Color = ColourOf(kTextColour);
    text->m_FontData->m_Font = BuiltinFont();
    text->m_FontData->m_FontSize = fontSize;
    text->m_FontData->m_Alignment = 3; // middle left
    // The text lies over the control it labels, so it must not take the touches meant for that
    // control.
    text->m_RaycastTarget = false;
    return text;
}

// Leaves the raycast target as it is, unlike RedImage.
void Colour(::MonoBehaviour& behaviour, Rgb rgb)
{
    reinterpret_cast<ImageObject*>(behaviour.GetInstance())->m_Color = ColourOf(rgb);
}

ImageObject* RedImage(::MonoBehaviour& behaviour)
{
    auto* image = reinterpret_cast<ImageObject*>(behaviour.GetInstance());
    image->m_Color = ColourOf(kImageColour);
    image->m_RaycastTarget = false;
    return image;
}

void PlaceImageAtRight(Kovex::GameObject& gameObject)
{
    // Anchored to the middle of the parent's right edge, so the inset is negative: with an inset
    // and a size of 12, the image spans from 18 to 6 units left of that edge.
    Place(gameObject, Vector2f(1, 0.5f), Vector2f(1, 0.5f), Vector2f(0.5f, 0.5f), Vector2f(-kImageInset, 0),
          Vector2f(kImageSize, kImageSize));
}

// Can be null, so callers check it before they store a reference.
DropdownObject* TheDropdown()
{
    return Stored<DropdownObject>(kDropdownName);
}

// The stored options, one record per text.
void StoreOptions(DropdownObject& dropdown)
{
    // Taken from kOptions, so adding a text there adds an option without a change here.
    const int32_t count = int32_t(std::size(kOptions));
    ZarvikArray* records = zarvik_array_new(OptionDataObject::zarvik_class, uintptr_t(count));
    for (int32_t i = 0; i < count; ++i)
    {
        auto* record = reinterpret_cast<OptionDataObject*>(zarvik_object_new(OptionDataObject::zarvik_class));
        // Creating the object does not run its constructor, so it is called here, before the text
        // is set.
        OptionDataObject_ctor(record, nullptr);
        record->text = zarvik_string_new(kOptions[i]);
        zarvik::ArrayAt<OptionDataObject*>(records, i) = record;
    }
    // Replaces the whole array, so options already in it are not kept.
    dropdown.m_Options->options = records;
}
}

std::vector<std::string> ScriptAssemblies()
{
    return UIScriptAssemblies();
}

std::vector<EngineDataDescription::ScriptedObject> Objects()
{
    LevelEntry background = ColouredImage(kDropdownName, "Canvas", kDropdownColour);
    background.componentFields = [](Kovex::GameObject& gameObject)
    {
        // The anchors alone give the rect: on a 240 x 360 screen it is 192 wide and 36 high, from
        // (24, 252) to (216, 288).
        Place(gameObject, Vector2f(kDropdown.xMin, kDropdown.yMin), Vector2f(kDropdown.xMax, kDropdown.yMax),
              Vector2f(0.5f, 0.5f), Vector2f(0, 0), Vector2f(0, 0));
    };
    LevelEntry dropdown = Entry(kDropdownName, "KovexEngine.UI", "Dropdown");
    dropdown.storedFields = [](::MonoBehaviour& behaviour)
    {
        auto* stored = reinterpret_cast<DropdownObject*>(behaviour.GetInstance());
        StoreOptions(*stored);
        stored->m_Value = 0;
    };

    // The references below go into the drop-down, written before them.
    LevelEntry caption = UIEntry(kCaptionName, "Text", kDropdownName);
    // The 2 unit margins leave 32 of the 36 units of height on that screen, enough for a line of
    // size 16.
    caption.componentFields = [](Kovex::GameObject& gameObject) { Stretch(gameObject, 8, 8, 2); };
    caption.storedFields = [](::MonoBehaviour& behaviour)
    {
        TextObject* text = BlackText(behaviour, 16);
        if (DropdownObject* owner = TheDropdown())
            owner->m_CaptionText = text;
    };

    LevelEntry captionImage = UIEntry(kCaptionImageName, "Image", kDropdownName);
    captionImage.componentFields = [](Kovex::GameObject& gameObject) { PlaceImageAtRight(gameObject); };
    captionImage.storedFields = [](::MonoBehaviour& behaviour)
    {
        auto* image = RedImage(behaviour);
        if (DropdownObject* owner = TheDropdown())
            owner->m_CaptionImage = image;
    };

    LevelEntry listTemplate = UIEntry(kTemplateName, "Image", kDropdownName);
    listTemplate.componentFields = [](Kovex::GameObject& gameObject)
    {
        // Both anchors lie on the drop-down's bottom edge and the pivot is the template's top, so
        // it hangs downwards: with that edge at 252, it reaches from 250 down to 100.
        Place(gameObject, Vector2f(0, 0), Vector2f(1, 0), Vector2f(0.5f, 1), Vector2f(0, -kTemplateGap),
              Vector2f(0, kTemplateHeight));
        // Only the object is switched off; its stored fields are still filled below, and the
        // drop-down still gets its reference.
        gameObject.SetActive(false);
    };
    listTemplate.storedFields = [](::MonoBehaviour& behaviour)
    {
        Colour(behaviour, kTemplateColour);
        if (DropdownObject* owner = TheDropdown())
            owner->m_Template = ManagedRectOf(behaviour.GetGameObject());
    };

    LevelEntry viewport;
    viewport.name = kViewportName;
    viewport.parent = kTemplateName;
    viewport.components = {"RectTransform"};
    // No margins, so the viewport covers the template exactly. It has a rect and no behaviour,
    // hence no storedFields.
    viewport.componentFields = [](Kovex::GameObject& gameObject) { Stretch(gameObject, 0, 0, 0); };

    LevelEntry content;
    content.name = kContentName;
    content.parent = kViewportName;
    content.components = {"RectTransform"};
    content.componentFields = [](Kovex::GameObject& gameObject) {
        // Pinned to the viewport's top edge and as wide as the viewport, with a height of its own
        // that does not follow the template's.
        Place(gameObject, Vector2f(0, 1), Vector2f(1, 1), Vector2f(0.5f, 1), Vector2f(0, 0),
              Vector2f(0, kContentHeight));
    };

    LevelEntry itemBackground = ColouredImage(kItemName, kContentName, kItemColour);
    itemBackground.componentFields = [](Kovex::GameObject& gameObject)
    {
        // Centred in the 28 unit content, the 20 unit item leaves 4 units free above and below.
        Place(gameObject, Vector2f(0, 0.5f), Vector2f(1, 0.5f), Vector2f(0.5f, 0.5f), Vector2f(0, 0),
              Vector2f(0, kItemHeight));
    };
    LevelEntry itemToggle = Entry(kItemName, "KovexEngine.UI", "Toggle");
    itemToggle.storedFields = [](::MonoBehaviour& behaviour)
    { reinterpret_cast<ToggleObject*>(behaviour.GetInstance())->m_IsOn = true; };

    LevelEntry check = UIEntry(kCheckName, "Image", kItemName);
    check.componentFields = [](Kovex::GameObject& gameObject)
    {
        // Spans 4 to 16 units from the item's left edge, which keeps it clear of the label
        // starting at 22.
        Place(gameObject, Vector2f(0, 0.5f), Vector2f(0, 0.5f), Vector2f(0.5f, 0.5f), Vector2f(kCheckInset, 0),
              Vector2f(kCheckSize, kCheckSize));
    };
    check.storedFields = [](::MonoBehaviour& behaviour)
    {
        auto* image = reinterpret_cast<ImageObject*>(behaviour.GetInstance());
        image->m_Color = ColourOf(kCheckColour);
        image->m_RaycastTarget = false;
        // Found because the toggle's entry stands before this one in the list.
        if (ToggleObject* toggle = Stored<ToggleObject>(kItemName))
            toggle->graphic = image;
    };

    LevelEntry itemLabel = UIEntry(kItemLabelName, "Text", kItemName);
    itemLabel.componentFields = [](Kovex::GameObject& gameObject)
    { Stretch(gameObject, kCheckInset + kCheckSize, 4, 0); };
    itemLabel.storedFields = [](::MonoBehaviour& behaviour)
    {
        // Size 14 because the label has just the item's 20 units of height.
        TextObject* text = BlackText(behaviour, 14);
        if (DropdownObject* owner = TheDropdown())
            owner->m_ItemText = text;
    };
    LevelEntry itemImage = UIEntry(kItemImageName, "Image", kItemName);
    itemImage.componentFields = [](Kovex::GameObject& gameObject) { PlaceImageAtRight(gameObject); };
    itemImage.storedFields = [](::MonoBehaviour& behaviour)
    {
        auto* image = RedImage(behaviour);
        if (DropdownObject* owner = TheDropdown())
            owner->m_ItemImage = image;
    };
    // Parents stand before their children, and the drop-down and the toggle before the parts that
    // store themselves in them. Keep both orders when adding an entry.
    return PressableLevel(kBackground, {background, dropdown, caption, captionImage, listTemplate, viewport, content,
                                        itemBackground, itemToggle, check, itemLabel, itemImage});
}
}
