/*
 * Turns pointer, selection and navigation events into a control's visible state and into moves of
 * the selection. The event handlers record three flags (pointer inside, pointer down, selected),
 * RefreshState derives m_State from them, and ApplyCurrentState passes it on to be shown as a
 * tint, a sprite or an animation trigger. Enabling puts the object in one shared list and
 * disabling takes it out; the neighbour search for moves reads that list. Setters that change a
 * setting report it through OnPropertyChanged, and equal values are dropped before that.
 */
#include "scripts/ui/Selectable.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "scripts/ui/AnimatorTriggers.h"
#include "scripts/ui/CanvasView.h"
#include "scripts/ui/ColorCrossFade.h"
#include "scripts/ui/EventSystem.h"
#include "scripts/ui/GraphicComponent.h"
#include "scripts/ui/Image.h"

namespace KovexEngine::UI
{
namespace
{
float Dot(Vector3 a, Vector3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Modes are bit sets, so a mode carrying both the horizontal and the vertical bit passes for
// either axis.
bool HasMode(const Navigation& navigation, NavigationMode bit)
{
    return (static_cast<int32_t>(navigation.m_Mode) & static_cast<int32_t>(bit)) != 0;
}

// The centre of the object's rect (or its origin) in world space.
Vector3 WorldCentre(const UIGameObject& go)
{
    const Vector3 local =
        go.hasRect ? Vector3{go.rect.x + go.rect.width * 0.5f, go.rect.y + go.rect.height * 0.5f, 0} : Vector3{0, 0, 0};
    return go.TransformPoint(local);
}
}

// The vector is allocated on first use and never freed, so objects torn down during program exit
// can still take themselves out of it.
std::vector<Selectable*>& Selectable::List()
{
    static std::vector<Selectable*>* all = new std::vector<Selectable*>();
    return *all;
}

void Selectable::set_navigation(const Navigation& value)
{
    if (m_Navigation == value)
        return;
    m_Navigation = value;
    OnPropertyChanged();
}

void Selectable::set_transition(Transition value)
{
    if (m_Transition == value)
        return;
    m_Transition = value;
    OnPropertyChanged();
}

void Selectable::set_colors(const ColorBlock& value)
{
    if (m_Colors == value)
        return;
    m_Colors = value;
    OnPropertyChanged();
}

void Selectable::set_spriteState(const SpriteState& value)
{
    if (m_SpriteState == value)
        return;
    m_SpriteState = value;
    OnPropertyChanged();
}

void Selectable::set_animationTriggers(const AnimationTriggers& value)
{
    // A reference: compared by identity, and each record is its own.
    if (&m_AnimationTriggers == &value)
        return;
    // The contents are copied into this object's own record. A different record with equal
    // contents is still copied and still notifies.
    m_AnimationTriggers = value;
    OnPropertyChanged();
}

void Selectable::set_targetGraphic(Graphic* value)
{
    if (m_TargetGraphic == value)
        return;
    m_TargetGraphic = value;
    OnPropertyChanged();
}

void Selectable::set_interactable(bool value)
{
    if (m_Interactable == value)
        return;
    m_Interactable = value;
    OnPropertyChanged();
}

// Null when there is no target graphic and also when the graphic is of another kind, which is how
// SwapSprite skips it.
Image* Selectable::targetImage() const
{
    return dynamic_cast<Image*>(m_TargetGraphic);
}

// Writes the same field as set_targetGraphic, but with no comparison and no OnPropertyChanged.
void Selectable::set_targetImage(Image* value)
{
    m_TargetGraphic = value;
}

Animator* Selectable::animator() const
{
    return EngineAnimatorOf(gameObject());
}

// Dragging a held pointer off the object ends the pressed look, but m_PointerDown stays set, so
// coming back inside shows Pressed again.
bool Selectable::IsPressed() const
{
    return IsActive() && m_PointerInside && m_PointerDown;
}

// Selection alone is enough. Otherwise a pointer event highlights on hover with nothing pressed,
// or when this object is the pressed one and the pointer was dragged off it or the button was just
// released. Hovering while another object is pressed gives false. Other events carry no pressed
// object, so the pointer being inside decides.
bool Selectable::IsHighlighted(const BaseEventData& eventData) const
{
    if (!IsActive() || IsPressed())
        return false;
    bool selected = m_Selected;
    if (const auto* pointer = dynamic_cast<const PointerEventData*>(&eventData))
    {
        UIGameObject* self = &gameObject();
        // A pressed object that has been destroyed counts as none, so hovering can highlight
        // again.
        UIGameObject* pressed = Alive(pointer->pointerPress()) ? pointer->pointerPress() : nullptr;
        selected |= (m_PointerDown && !m_PointerInside && pressed == self) ||
                    (!m_PointerDown && m_PointerInside && pressed == self) ||
                    (!m_PointerDown && m_PointerInside && pressed == nullptr);
    }
    else
    {
        selected |= m_PointerInside;
    }
    return selected;
}

// Never yields Disabled: that is laid over the result in ApplyCurrentState.
void Selectable::ComputeState(const BaseEventData& eventData)
{
    if (IsPressed())
        m_State = InteractionState::Pressed;
    else if (IsHighlighted(eventData))
        m_State = InteractionState::Highlighted;
    else
        m_State = InteractionState::Normal;
}

void Selectable::RefreshState(const BaseEventData& eventData)
{
    // While inactive the handlers still record their flags, but m_State and the visuals stay as
    // they were.
    if (!IsActive())
        return;
    ComputeState(eventData);
    ApplyCurrentState(false);
}

void Selectable::ApplyCurrentState(bool instant)
{
    // Disabled replaces only this local copy. m_State keeps the real state, which shows again once
    // the object is interactable.
    InteractionState state = m_State;
    if (IsActive() && !IsInteractable())
        state = InteractionState::Disabled;
    ApplyStateVisuals(state, instant);
}

// Gathers the tint, sprite and trigger for the state first, then uses just the one the transition
// asks for. Normal leaves the sprite null, so a sprite swap passes null for it.
void Selectable::ApplyStateVisuals(InteractionState state, bool instant)
{
    Color tint{0, 0, 0, 1};
    Object* sprite = nullptr;
    std::string trigger;
    switch (state)
    {
    case InteractionState::Normal:
        tint = m_Colors.normalColor();
        trigger = m_AnimationTriggers.normalTrigger();
        break;
    case InteractionState::Highlighted:
        tint = m_Colors.highlightedColor();
        sprite = m_SpriteState.m_HighlightedSprite;
        trigger = m_AnimationTriggers.highlightedTrigger();
        break;
    case InteractionState::Pressed:
        tint = m_Colors.pressedColor();
        sprite = m_SpriteState.m_PressedSprite;
        trigger = m_AnimationTriggers.pressedTrigger();
        break;
    case InteractionState::Disabled:
        tint = m_Colors.disabledColor();
        sprite = m_SpriteState.m_DisabledSprite;
        trigger = m_AnimationTriggers.disabledTrigger();
        break;
    }
    if (!gameObject().activeInHierarchy())
        return;
    // The multiplier scales alpha along with the colours and nothing is clamped here: an alpha of
    // 0.5 with a multiplier of 2 goes out as 1, an alpha of 1 as 2.
    const float k = m_Colors.colorMultiplier();
    switch (m_Transition)
    {
    case Transition::ColorTint:
        TintTo({tint.r * k, tint.g * k, tint.b * k, tint.a * k}, instant);
        break;
    case Transition::SpriteSwap:
        SwapSprite(sprite);
        break;
    case Transition::Animation:
        FireAnimationTrigger(trigger);
        break;
    case Transition::None:
        break;
    }
}

void Selectable::TintTo(Color targetColor, bool instant)
{
    if (m_TargetGraphic == nullptr)
        return;
    CrossFadeColor(*m_TargetGraphic, targetColor, instant ? 0.0f : m_Colors.fadeDuration(), true, true, true);
}

void Selectable::SwapSprite(Object* sprite)
{
    if (Image* image = targetImage())
        image->set_overrideSprite(sprite);
}

void Selectable::FireAnimationTrigger(const std::string& triggerName)
{
    // An empty name returns before the resets, so triggers set earlier stay pending.
    if (triggerName.empty())
        return;
    // The engine's Animator, or in a scene without the engine a component
    // standing for one.
    std::unique_ptr<AnimatorTriggers> engine = EngineAnimatorTriggers(gameObject());
    // The view may point into the object owned by engine, which therefore has to live until the
    // last call below.
    AnimatorTriggers* view = engine != nullptr ? engine.get() : gameObject().GetComponent<AnimatorTriggers>();
    if (view == nullptr || !view->AcceptsTriggers())
        return;
    // An animator trigger stays set until a transition consumes it, so all four are cleared to
    // keep an older state from playing later. The resets must come first, since the trigger being
    // set is normally one of the four.
    view->ResetTrigger(m_AnimationTriggers.normalTrigger());
    view->ResetTrigger(m_AnimationTriggers.pressedTrigger());
    view->ResetTrigger(m_AnimationTriggers.highlightedTrigger());
    view->ResetTrigger(m_AnimationTriggers.disabledTrigger());
    view->SetTrigger(triggerName);
}

// Clears the flags but not m_State, which OnEnable recomputes. The visuals are reset directly
// because ApplyStateVisuals does nothing for an object inactive in the hierarchy. The tint becomes
// plain white, not the normal colour.
void Selectable::ResetStateInstantly()
{
    m_PointerInside = false;
    m_PointerDown = false;
    m_Selected = false;
    switch (m_Transition)
    {
    case Transition::ColorTint:
        TintTo({1, 1, 1, 1}, true);
        break;
    case Transition::SpriteSwap:
        SwapSprite(nullptr);
        break;
    case Transition::Animation:
        FireAnimationTrigger(m_AnimationTriggers.normalTrigger());
        break;
    case Transition::None:
        break;
    }
}

// Walks from this object up to the root. A group that is not interactable forbids interaction and
// ends the walk; one that ignores its parents only ends it. So an interactable group with
// ignoreParentGroups under a non-interactable one leaves allow true.
void Selectable::OnCanvasGroupChanged()
{
    bool allow = true;
    for (const UIGameObject* at = &gameObject(); at != nullptr; at = at->parent())
    {
        at->GetComponents<CanvasGroupView>(m_GroupScratch);
        bool stop = false;
        // No break inside this loop: a second group on the same object can still forbid
        // interaction after the first has ended the walk.
        for (const CanvasGroupView* group : m_GroupScratch)
        {
            if (!group->interactable)
            {
                allow = false;
                stop = true;
            }
            if (group->ignoreParentGroups)
                stop = true;
        }
        if (stop)
            break;
    }
    if (allow != m_GroupsInteractable)
    {
        m_GroupsInteractable = allow;
        OnPropertyChanged();
    }
}

// An explicit link is returned as stored, possibly null or inactive; MoveSelectionTo does the
// checking. Otherwise the search runs along the object's own left, so a rotated control searches
// in its rotated direction. The other three directions work the same way.
Selectable* Selectable::FindNeighbourLeft()
{
    if (m_Navigation.m_Mode == NavigationMode::Explicit)
        return m_Navigation.m_SelectOnLeft;
    if (HasMode(m_Navigation, NavigationMode::Horizontal))
        return FindNeighbour(Rotate(gameObject().rotation, {-1, 0, 0}));
    return nullptr;
}

Selectable* Selectable::FindNeighbourRight()
{
    if (m_Navigation.m_Mode == NavigationMode::Explicit)
        return m_Navigation.m_SelectOnRight;
    if (HasMode(m_Navigation, NavigationMode::Horizontal))
        return FindNeighbour(Rotate(gameObject().rotation, {1, 0, 0}));
    return nullptr;
}

Selectable* Selectable::FindNeighbourUp()
{
    if (m_Navigation.m_Mode == NavigationMode::Explicit)
        return m_Navigation.m_SelectOnUp;
    if (HasMode(m_Navigation, NavigationMode::Vertical))
        return FindNeighbour(Rotate(gameObject().rotation, {0, 1, 0}));
    return nullptr;
}

Selectable* Selectable::FindNeighbourDown()
{
    if (m_Navigation.m_Mode == NavigationMode::Explicit)
        return m_Navigation.m_SelectOnDown;
    if (HasMode(m_Navigation, NavigationMode::Vertical))
        return FindNeighbour(Rotate(gameObject().rotation, {0, -1, 0}));
    return nullptr;
}

// Scales dir until its larger component is 1 or -1, which puts the point on the rect's border. For
// a rect at (-50, -10) of 100 by 20, dir (0.6, 0.3) becomes (1, 0.5) and gives (50, 5). A
// near-zero dir is not divided and stays at about the centre.
Vector3 Selectable::EdgePointInDirection(const UIGameObject& rectTransform, Vector2 dir)
{
    if (!rectTransform.hasRect)
        return {0, 0, 0};
    if (dir.x * dir.x + dir.y * dir.y >= 9.99999944e-11f)
    {
        const float larger = std::max(std::fabs(dir.x), std::fabs(dir.y));
        dir = {dir.x / larger, dir.y / larger};
    }
    const Rect& r = rectTransform.rect;
    return {r.x + r.width * 0.5f + r.width * dir.x * 0.5f, r.y + r.height * 0.5f + r.height * dir.y * 0.5f, 0};
}

// Scores the listed objects by where their centres lie from the edge of this one, and returns null
// when none lies ahead. A zero direction finds nothing, as each distance along it is 0.
Selectable* Selectable::FindNeighbour(Vector3 dir)
{
    const float length = std::sqrt(Dot(dir, dir));
    dir = length > 1e-5f ? Vector3{dir.x / length, dir.y / length, dir.z / length} : Vector3{0, 0, 0};
    // The rect is in local axes, so the direction is turned back into them to choose the edge
    // point.
    const Vector3 localDir = Rotate(Inverse(gameObject().rotation), dir);
    const Vector3 pos = gameObject().TransformPoint(EdgePointInDirection(gameObject(), {localDir.x, localDir.y}));
    float maxScore = -std::numeric_limits<float>::infinity();
    Selectable* bestPick = nullptr;
    // By index: the list does not change during a search, but a destroyed
    // entry may still sit in it.
    const std::vector<Selectable*>& all = List();
    for (size_t i = 0; i < all.size(); ++i)
    {
        Selectable* candidate = all[i];
        if (candidate == this || !Alive(candidate))
            continue;
        if (!candidate->IsInteractable() || candidate->navigation().m_Mode == NavigationMode::None)
            continue;
        const Vector3 centre = WorldCentre(candidate->gameObject());
        const Vector3 v{centre.x - pos.x, centre.y - pos.y, centre.z - pos.z};
        const float d = Dot(dir, v);
        // Drops what lies behind or exactly sideways. A centre exactly on pos also gives 0 and so
        // never reaches the division.
        if (d <= 0)
            continue;
        // This equals the cosine of the angle divided by the distance, so near and straight ahead
        // wins. An offset of (100, 0) scores 100 / 10000 = 0.01 and (50, 50) scores 50 / 5000 =
        // 0.01; on such a tie the earlier list entry stays.
        const float score = d / Dot(v, v);
        if (score > maxScore)
        {
            maxScore = score;
            bestPick = candidate;
        }
    }
    return bestPick;
}

// A null, destroyed or inactive target leaves the selection where it is.
void Selectable::MoveSelectionTo(AxisEventData& moveEvent, Selectable* target)
{
    if (Alive(target) && target->IsActive())
        moveEvent.set_selectedObject(&target->gameObject());
}

void Selectable::Select()
{
    EventSystem* eventSystem = EventSystem::current();
    // Does nothing while a selection change is already running, so a call from inside a select or
    // deselect handler cannot nest another.
    if (eventSystem == nullptr || eventSystem->alreadySelecting())
        return;
    eventSystem->SetSelectedGameObject(&gameObject(), eventSystem->baseEventDataCache());
}

void Selectable::OnMove(AxisEventData& eventData)
{
    switch (eventData.moveDir)
    {
    case MoveDirection::Left:
        MoveSelectionTo(eventData, FindNeighbourLeft());
        break;
    case MoveDirection::Up:
        MoveSelectionTo(eventData, FindNeighbourUp());
        break;
    case MoveDirection::Right:
        MoveSelectionTo(eventData, FindNeighbourRight());
        break;
    case MoveDirection::Down:
        MoveSelectionTo(eventData, FindNeighbourDown());
        break;
    case MoveDirection::None:
        break;
    }
}

void Selectable::OnPointerDown(PointerEventData& eventData)
{
    if (eventData.button != InputButton::Left)
        return;
    // Selecting comes before the press flag is set, so an OnSelect it raises here is computed
    // without the press; the refresh below then shows Pressed. A control that is not interactable
    // skips the selection but still records the press.
    if (IsInteractable() && m_Navigation.m_Mode != NavigationMode::None)
        if (EventSystem* eventSystem = EventSystem::current())
            eventSystem->SetSelectedGameObject(&gameObject(), eventData);
    m_PointerDown = true;
    RefreshState(eventData);
}

void Selectable::OnPointerUp(PointerEventData& eventData)
{
    if (eventData.button != InputButton::Left)
        return;
    // Cleared wherever the pointer is. If the object is still selected, the refresh gives
    // Highlighted and not Normal.
    m_PointerDown = false;
    RefreshState(eventData);
}

void Selectable::OnPointerEnter(PointerEventData& eventData)
{
    m_PointerInside = true;
    RefreshState(eventData);
}

void Selectable::OnPointerExit(PointerEventData& eventData)
{
    m_PointerInside = false;
    RefreshState(eventData);
}

void Selectable::OnSelect(BaseEventData& eventData)
{
    m_Selected = true;
    RefreshState(eventData);
}

void Selectable::OnDeselect(BaseEventData& eventData)
{
    m_Selected = false;
    RefreshState(eventData);
}

void Selectable::Awake()
{
    // Only fills an empty target, so a graphic assigned beforehand is kept.
    if (m_TargetGraphic == nullptr)
        if (const GraphicComponent* graphic = gameObject().GetComponent<GraphicComponent>())
            m_TargetGraphic = &graphic->graphic();
}

void Selectable::OnEnable()
{
    // No check for duplicates: each enable needs its matching disable, which removes one entry.
    List().push_back(this);
    m_State = m_Selected ? InteractionState::Highlighted : InteractionState::Normal;
    // Applied instantly, so an enabled control does not fade in from its previous tint.
    ApplyCurrentState(true);
}

void Selectable::OnDisable()
{
    auto found = std::find(List().begin(), List().end(), this);
    // A disable without an earlier enable finds no entry and still resets the state.
    if (found != List().end())
        List().erase(found);
    ResetStateInstantly();
}
}
