// Selectable: the base of every interactive control. It decides whether
// the control may be used (its own flag and the canvas groups above it),
// derives its interaction state from pointer and selection events, shows
// the state (tint of a target graphic, sprite swap on a target image, or
// an animator trigger), and passes the selection on when a move arrives,
// by explicit links or by searching all enabled selectables.
#pragma once

#include <vector>

#include "scripts/engine/Animation.h"
#include "scripts/engine/Object.h"
#include "scripts/ui/ColorBlock.h"
#include "scripts/ui/EventHandlers.h"

namespace KovexEngine::UI
{
class Graphic;
class Image;
class CanvasGroupView;
class Selectable;

enum class NavigationMode : int32_t
{
    None = 0,
    Horizontal = 1,
    Vertical = 2,
    Automatic = 3,
    Explicit = 4,
};

struct Navigation
{
    NavigationMode m_Mode = NavigationMode::Automatic;
    Selectable* m_SelectOnUp = nullptr;
    Selectable* m_SelectOnDown = nullptr;
    Selectable* m_SelectOnLeft = nullptr;
    Selectable* m_SelectOnRight = nullptr;

    NavigationMode mode() const { return m_Mode; }
    static Navigation Default() { return {}; }
    bool operator==(const Navigation&) const = default;
};

struct SpriteState
{
    Object* m_HighlightedSprite = nullptr;
    Object* m_PressedSprite = nullptr;
    Object* m_DisabledSprite = nullptr;
    static inline ZarvikClass* zarvik_class; // the managed value type
    bool operator==(const SpriteState&) const = default;
};

class Selectable : public SceneComponent,
                   public IMoveHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler
{
public:
    enum class InteractionState : int32_t
    {
        Normal = 0,
        Highlighted = 1,
        Pressed = 2,
        Disabled = 3,
    };
    enum class Transition : int32_t
    {
        None = 0,
        ColorTint = 1,
        SpriteSwap = 2,
        Animation = 3,
    };

    explicit Selectable(UIGameObject& gameObject) : SceneComponent(gameObject) {}

    static const std::vector<Selectable*>& AllSelectables() { return List(); }

    const Navigation& navigation() const { return m_Navigation; }
    void set_navigation(const Navigation& value);
    Transition transition() const { return m_Transition; }
    void set_transition(Transition value);
    const ColorBlock& colors() const { return m_Colors; }
    void set_colors(const ColorBlock& value);
    const SpriteState& spriteState() const { return m_SpriteState; }
    void set_spriteState(const SpriteState& value);
    const AnimationTriggers& animationTriggers() const { return m_AnimationTriggers; }
    void set_animationTriggers(const AnimationTriggers& value);
    Graphic* targetGraphic() const { return m_TargetGraphic; }
    void set_targetGraphic(Graphic* value);
    bool interactable() const { return m_Interactable; }
    void set_interactable(bool value);
    Image* targetImage() const;
    void set_targetImage(Image* value);
    // The Animator on the same game object, looked up on every read.
    Animator* animator() const;
    InteractionState state() const { return m_State; }

    bool isPointerInside() const { return m_PointerInside; }
    bool isPointerDown() const { return m_PointerDown; }
    bool hasSelection() const { return m_Selected; }

    virtual bool IsInteractable() const { return m_GroupsInteractable && m_Interactable; }
    bool IsPressed() const;
    bool IsHighlighted(const BaseEventData& eventData) const;

    virtual Selectable* FindNeighbourLeft();
    virtual Selectable* FindNeighbourRight();
    virtual Selectable* FindNeighbourUp();
    virtual Selectable* FindNeighbourDown();
    Selectable* FindNeighbour(Vector3 direction);
    static Vector3 EdgePointInDirection(const UIGameObject& rectTransform, Vector2 direction);
    void MoveSelectionTo(AxisEventData& moveEvent, Selectable* target);
    virtual void Select();

    void OnMove(AxisEventData& eventData) override;
    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnPointerEnter(PointerEventData& eventData) override;
    void OnPointerExit(PointerEventData& eventData) override;
    void OnSelect(BaseEventData& eventData) override;
    void OnDeselect(BaseEventData& eventData) override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    // The engine's messages when a canvas group above changed and after an
    // animation wrote the component's properties.
    void OnCanvasGroupChanged();
    virtual void OnDidApplyAnimationProperties() { OnPropertyChanged(); }

protected:
    void ComputeState(const BaseEventData& eventData);
    void RefreshState(const BaseEventData& eventData);
    void ApplyCurrentState(bool instant);
    void OnPropertyChanged() { ApplyCurrentState(false); }
    virtual void ResetStateInstantly();
    virtual void ApplyStateVisuals(InteractionState state, bool instant);

    Navigation m_Navigation;
    Transition m_Transition = Transition::ColorTint;
    ColorBlock m_Colors = ColorBlock::defaultColorBlock();
    SpriteState m_SpriteState;
    AnimationTriggers m_AnimationTriggers;
    bool m_Interactable = true;
    Graphic* m_TargetGraphic = nullptr;

    bool m_GroupsInteractable = true;
    InteractionState m_State = InteractionState::Normal;
    bool m_PointerInside = false;
    bool m_PointerDown = false;
    bool m_Selected = false;

private:
    void TintTo(Color targetColor, bool instant);
    void SwapSprite(Object* sprite);
    void FireAnimationTrigger(const std::string& triggerName);
    static std::vector<Selectable*>& List();
    std::vector<CanvasGroupView*> m_GroupScratch;
};
}
