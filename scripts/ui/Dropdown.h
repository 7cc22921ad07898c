// Dropdown: a selectable that shows the selected option's text and image
// and, when clicked or submitted, opens a list of all options made from a
// template: one toggle item per option, on a canvas sorted above the rest
// of the UI, with an invisible full-screen blocker behind it that closes
// the list. Choosing an item sets the value, tells the listeners and
// closes the list with a short fade; the list object goes 0.15 s of real
// time later, and only then may the list open again.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "scripts/ui/RectNode.h"
#include "scripts/ui/Selectable.h"
#include "scripts/ui/Tweens.h"
#include "scripts/ui/UIEvent.h"

namespace KovexEngine::UI
{
class Text;
class Image;
class Toggle;
class CanvasView;

// The part of a list item the drop-down fills: on the item's toggle.
class DropdownItem : public SceneComponent, public IPointerEnterHandler, public ICancelHandler
{
public:
    explicit DropdownItem(UIGameObject& gameObject) : SceneComponent(gameObject) {}
    Text* text = nullptr;
    Image* image = nullptr;
    RectNode* rectTransform = nullptr;
    Toggle* toggle = nullptr;

    void OnPointerEnter(PointerEventData& eventData) override;
    void OnCancel(BaseEventData& eventData) override;
};

// How the drop-down makes and changes objects: copies of the template and
// of its item (the engine clones them; tests build the copies), and new
// empty objects. The maker keeps what it made; destroying only marks it
// destroyed.
//
// Objects that stand for engine objects are changed in the engine: shown
// or hidden, named, given the item part and the list's sorting canvas, and
// faded there. Where those are empty, the drop-down changes the objects
// themselves.
struct DropdownObjectMaker
{
    std::function<UIGameObject*(UIGameObject& original, UIGameObject* parent)> instantiate;
    std::function<UIGameObject*(const std::string& name, UIGameObject* parent)> create;
    // A graphic for the blocker, placed on its object.
    std::function<Graphic*(UIGameObject& blocker)> addBlockerGraphic;
    // An object's rect transform in the layout tree, or none.
    std::function<RectNode*(UIGameObject& object)> rectOf;

    std::function<void(UIGameObject& object, bool active)> setActive;
    std::function<void(UIGameObject& object, const std::string& name)> setName;
    // The item part put on the template's item toggle, not yet filled.
    std::function<DropdownItem*(UIGameObject& item)> addItem;
    // A canvas sorted at the order, a graphic raycaster and a canvas group
    // on the template, each unless it has one.
    std::function<void(UIGameObject& templateObject, int32_t sortingOrder)> addListCanvas;
    // The list's canvas group alpha.
    std::function<void(UIGameObject& list, float alpha)> setAlpha;
};

class Dropdown : public Selectable,
                 public IPointerClickHandler,
                 public ISubmitHandler,
                 public ICancelHandler,
                 public CoroutineHost
{
public:
    struct OptionData
    {
        std::string text;
        Object* image = nullptr;
    };
    using DropdownEvent = UIEvent<int32_t>;

    explicit Dropdown(UIGameObject& gameObject) : Selectable(gameObject) {}
    ~Dropdown() override;

    DropdownObjectMaker maker;
    // Whether the application is playing: the value setter's equality rule.
    static bool& isPlaying();

    UIGameObject* templateObject() const { return m_Template; }
    void set_template(UIGameObject* value);
    Text* captionText() const { return m_CaptionText; }
    void set_captionText(Text* value);
    Image* captionImage() const { return m_CaptionImage; }
    void set_captionImage(Image* value);
    Text* itemText() const { return m_ItemText; }
    void set_itemText(Text* value);
    Image* itemImage() const { return m_ItemImage; }
    void set_itemImage(Image* value);
    const std::vector<OptionData>& options() const { return m_Options; }
    void set_options(const std::vector<OptionData>& value);
    DropdownEvent& onValueChanged() { return m_OnValueChanged; }
    int32_t value() const { return m_Value; }
    void set_value(int32_t value);

    void AddOptions(const std::vector<OptionData>& options);
    void AddOptions(const std::vector<std::string>& texts);
    void AddOptions(const std::vector<Object*>& images);
    void ClearOptions();
    void RefreshShownValue();
    void Show();
    void Hide();

    UIGameObject* listObject() const { return m_Dropdown; }
    UIGameObject* blockerObject() const { return m_Blocker; }
    const std::vector<DropdownItem*>& items() const { return m_Items; }

    void OnPointerClick(PointerEventData& eventData) override;
    void OnSubmit(BaseEventData& eventData) override;
    void OnCancel(BaseEventData& eventData) override;
    void Awake() override;

    // CoroutineHost: the fades run as the drop-down's frame tasks.
    bool alive() const override { return !SceneComponent::IsDestroyed(); }
    bool activeInHierarchy() const override { return gameObject().activeInHierarchy(); }
    void StartCoroutine(std::shared_ptr<TweenEnumerator> coroutine) override;
    void StopCoroutine(TweenEnumerator* coroutine) override;

protected:
    // The value setter's rules; without notify, no value event.
    void SetValue(int32_t value, bool notify);
    virtual UIGameObject* CreateBlocker(CanvasView& rootCanvas);
    virtual void DestroyBlocker(UIGameObject& blocker) { blocker.Destroy(); }
    virtual UIGameObject* CreateDropdownList(UIGameObject& templateObject);
    virtual void DestroyDropdownList(UIGameObject& list) { list.Destroy(); }
    virtual DropdownItem* CreateItem(DropdownItem& itemTemplate);
    virtual void DestroyItem(DropdownItem&) {}

private:
    void SetupTemplate();
    DropdownItem* AddItem(const OptionData& option, DropdownItem& itemTemplate);
    struct ItemPlacement
    {
        Vector2 offsetMin, offsetMax, itemSize;
    };
    bool MeasureItemTemplate(DropdownItem& itemTemplate, ItemPlacement& placement) const;
    void LayOutList(const ItemPlacement& placement, CanvasView& rootCanvas);
    void OnSelectItem(Toggle* toggle);
    void AlphaFadeList(float duration, float start, float end);
    void SetAlpha(float alpha);
    void StartDelayedDestruction(float delay);
    void SetObjectActive(UIGameObject& object, bool active);
    void SetObjectName(UIGameObject& object, const std::string& name);

    UIGameObject* m_Template = nullptr;
    Text* m_CaptionText = nullptr;
    Image* m_CaptionImage = nullptr;
    Text* m_ItemText = nullptr;
    Image* m_ItemImage = nullptr;
    int32_t m_Value = 0;
    std::vector<OptionData> m_Options;
    DropdownEvent m_OnValueChanged;

    UIGameObject* m_Dropdown = nullptr;
    UIGameObject* m_Blocker = nullptr;
    std::vector<DropdownItem*> m_Items;
    TweenRunner<FloatTween> m_AlphaTweenRunner;
    bool m_ValidTemplate = false;
};
}
