// Layout of a RectTransform from its parent's rectangle, its dimension
// messages (deepest first) and the feedback of a moved local position into
// the anchored position.
#include "Runtime/Objects/Transform/RectTransform.h"

#include <cmath>

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/ObjectScripting.h"
#include "Runtime/Objects/Transform/RectTransformSpriteHooks.h"
#include "Runtime/Objects/Transform/TransformTransfer.h"
#include "Runtime/Serialize/SafeReadTables.h"

namespace
{
// Per component: within 1e-6 of the larger magnitude, and never closer than
// 8e-5, counts as the same value, so layout that recomputes a value it
// already holds does not mark the rectangle changed again.
bool Approximately(float a, float b)
{
    // The fixed floor decides for small values, so 1.0 and 1.00005 match. Above a magnitude of 80
    // the relative part is the larger one: at 1000 the limit is 0.001.
    return std::fabs(b - a) < std::fmax(1e-6f * std::fmax(std::fabs(a), std::fabs(b)), 8e-5f);
}

bool Approximately(const Vector2f& a, const Vector2f& b)
{
    return Approximately(a.x, b.x) && Approximately(a.y, b.y);
}

void OnTransformChangedHandler(Object* receiver, int, MessageData& data)
{
    static_cast<UI::RectTransform*>(receiver)->OnTransformChanged(static_cast<int>(data.data));
}

void SendDimensionsChange(Transform& transform)
{
    if (transform.GetGameObjectPtr() != nullptr)
        transform.GetGameObject().SendMessage(kOnRectTransformDimensionsChange);
}
}

UI::RectTransform* AsRectTransform(Object* object)
{
    // The class check is what makes the static_cast valid. A plain Transform gives null just as a
    // null object does, and layout then carries on without a parent rectangle.
    if (object == nullptr || !object->IsDerivedFromClassID(kClassRectTransform))
        return nullptr;
    return static_cast<UI::RectTransform*>(object);
}

RectTransformSpriteHooks& GetRectTransformSpriteHooks()
{
    // One instance shared by all callers and returned by reference, so a querySprite set on it is
    // seen by later resets.
    static RectTransformSpriteHooks hooks;
    return hooks;
}

namespace UI
{
RectTransform::RectTransform(MemLabel label) : Transform(label)
{
    m_WantsChangeMessage = true;
}

void RectTransform::InitializeClass()
{
    RegisterAllowNameConversion("RectTransform", "m_Position", "m_AnchoredPosition");
    GetMessageHandler().RegisterMessageCallback(kClassID, kOnTransformChanged, &OnTransformChangedHandler,
                                                kMessageDataInt);
}

void RectTransform::AwakeAfterLoad(int mode)
{
    Transform::AwakeAfterLoad(mode);
    UpdateAndNotify();
    SendReapplyDrivenProperties();
}

void RectTransform::Reset()
{
    Transform::Reset();
    m_AnchorMin = Vector2f(0.5f, 0.5f);
    m_AnchorMax = Vector2f(0.5f, 0.5f);
    m_AnchoredPosition = Vector2f(0.0f, 0.0f);
    m_SizeDelta = Vector2f(100.0f, 100.0f);
    m_Pivot = Vector2f(0.5f, 0.5f);
}

void RectTransform::ResetToContextDefaults()
{
    Transform::ResetToContextDefaults();
    Kovex::GameObject* gameObject = GetGameObjectPtr();
    RectTransformSpriteSize sprite;
    const RectTransformSpriteHooks& hooks = GetRectTransformSpriteHooks();
    if (gameObject == nullptr || hooks.querySprite == nullptr || !hooks.querySprite(*gameObject, sprite))
        return;
    if (!sprite.spriteResolves)
    {
        m_SizeDelta = Vector2f(1.0f, 1.0f);
        return;
    }
    m_SizeDelta = sprite.size;
    // The pivot is where the sprite's origin lies as a fraction of its size: a boundsMin.x of -25
    // with a width of 100 gives 0.25. A zero size would divide by zero, so the pivot then stays as
    // it was.
    if (sprite.size.x != 0.0f && sprite.size.y != 0.0f)
        m_Pivot = Vector2f(-sprite.boundsMin.x / sprite.size.x, -sprite.boundsMin.y / sprite.size.y);
}

void RectTransform::OnSupportedMessagesChanged(uint32_t)
{
    // Forced back on whatever mask arrives, so a change in the supported messages cannot leave the
    // flag off.
    m_WantsChangeMessage = true;
}

void RectTransform::Deactivate(int mode)
{
    if (mode == 1)
    {
        MessageData data;
        BroadcastMessage(kOnRectTransformRemoved, data);
    }
    SendReapplyDrivenProperties();
}

Rectf RectTransform::GetRect()
{
    // An all-zero rectangle stands for one not laid out yet. UpdateRect asks the parent for its
    // own rectangle, so parents still at zero are laid out first. No dimension message is sent
    // from here.
    if (m_Rect.x == 0.0f && m_Rect.y == 0.0f && m_Rect.width == 0.0f && m_Rect.height == 0.0f)
        UpdateRect();
    return m_Rect;
}

Rectf RectTransform::GetRectInParentSpace()
{
    RectTransform* parent = AsRectTransform(GetParent());
    const Rectf p = parent != nullptr ? parent->GetRect() : Rectf();
    // Anchors are fractions of the parent's rectangle, and the size delta is added to the distance
    // between them. With a parent from -100 to 100, anchors 0 and 1, size delta -20, pivot 0.5 and
    // anchored position 0, the result starts at -90 and is 180 wide. With both anchors at 0.5 the
    // width is the size delta alone.
    const Vector2f aMin(p.x + p.width * m_AnchorMin.x, p.y + p.height * m_AnchorMin.y);
    const Vector2f aMax(p.x + p.width * m_AnchorMax.x, p.y + p.height * m_AnchorMax.y);
    return Rectf(aMin.x + m_AnchoredPosition.x - m_SizeDelta.x * m_Pivot.x,
                 aMin.y + m_AnchoredPosition.y - m_SizeDelta.y * m_Pivot.y, aMax.x - aMin.x + m_SizeDelta.x,
                 aMax.y - aMin.y + m_SizeDelta.y);
}

// Gives the position that UpdateRect would store, without storing it; z is not part of the layout
// and passes through.
Vector3f RectTransform::CalculateLocalPosition()
{
    const Rectf r = GetRectInParentSpace();
    return Vector3f(r.x + r.width * m_Pivot.x, r.y + r.height * m_Pivot.y, m_LocalPosition.z);
}

int RectTransform::UpdateRect()
{
    const Rectf r = GetRectInParentSpace();
    const Vector3f p(r.x + r.width * m_Pivot.x, r.y + r.height * m_Pivot.y, m_LocalPosition.z);
    int result = 0;
    if (p != m_LocalPosition)
    {
        m_LocalPosition = p;
        AddPendingChanges(kPositionChanged);
        // kRefreshChange marks the move as the layout's own, so OnTransformChanged ignores it and
        // does not feed it back into the anchored position.
        SendTransformChanged(kPositionChanged | kRefreshChange);
        result |= 1;
    }
    // Kept relative to the pivot: a rectangle from -90 to 90 is stored with x -90 for pivot 0.5
    // and x 0 for pivot 0. Shifting it as a whole therefore leaves it the same, apart from
    // rounding, and its children need no new layout.
    const Rectf rect(r.x - p.x, r.y - p.y, r.width, r.height);
    if (rect != m_Rect)
    {
        m_Rect = rect;
        result |= 2;
    }
    return result;
}

void RectTransform::UpdateAndNotify()
{
    if ((UpdateRect() & 2) == 0)
        return;
    // The children come before this object's own message, so a handler finds the rectangles below
    // it already updated.
    UpdateChildren(*this);
    SendDimensionsChange(*this);
}

void RectTransform::UpdateChildren(Transform& transform)
{
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
    {
        RectTransform* child = AsRectTransform(&transform.GetChild(i));
        // The walk ends at a child whose rectangle stayed the same, since the layout of its
        // children depends on that rectangle alone. It also ends at a plain Transform, which
        // passes no rectangle on.
        if (child == nullptr || (child->UpdateRect() & 2) == 0)
            continue;
        UpdateChildren(*child);
        SendDimensionsChange(*child);
    }
}

void RectTransform::OnTransformChanged(int mask)
{
    // Tested before the position bit: under a new parent the anchored position is kept and the
    // local position is computed from it, not the other way round.
    if (mask & kParentChanged)
    {
        UpdateAndNotify();
        return;
    }
    if ((mask & kPositionChanged) == 0 || (mask & (kRefreshChange | kSiblingOrderChanged)) != 0)
        return;
    const Rectf r = GetRectInParentSpace();
    // The reference is where the pivot would be with an anchored position of 0. If layout puts the
    // pivot at 30 with an anchored position of 10, the reference is 20, and a local x moved to 50
    // gives an anchored x of 30.
    const Vector2f reference(r.x + r.width * m_Pivot.x - m_AnchoredPosition.x,
                             r.y + r.height * m_Pivot.y - m_AnchoredPosition.y);
    SetAnchoredPosition(Vector2f(m_LocalPosition.x - reference.x, m_LocalPosition.y - reference.y));
}

// Call before the parent changes and hand the same two values to RestoreAfterReparent afterwards.
void RectTransform::CaptureForReparent(Vector3f& worldPosition, Rectf& rect)
{
    rect = GetRect();
    worldPosition = GetPosition();
}

void RectTransform::RestoreAfterReparent(const Vector3f& worldPosition, const Rectf& rect)
{
    UpdateRect();
    // The first UpdateRect shows what size the anchors give under the new parent, and the size
    // delta absorbs the difference: a width that was 100 and is now 150 lowers it by 50.
    m_SizeDelta.x += rect.width - m_Rect.width;
    m_SizeDelta.y += rect.height - m_Rect.height;
    UpdateRect();
    const Vector3f difference = worldPosition - GetPosition();
    const Matrix4x4f toLocal = GetParent() != nullptr ? GetParent()->GetWorldToLocalMatrix() : GetWorldToLocalMatrix();
    // The anchored position is measured in the parent's space, so the world offset is converted
    // before it is added.
    const Vector3f local = toLocal.MultiplyVector3(difference);
    m_AnchoredPosition.x += local.x;
    m_AnchoredPosition.y += local.y;
    UpdateAndNotify();
}

void RectTransform::SendReapplyDrivenProperties()
{
    if (IObjectScripting* scripting = GetIObjectScripting())
        scripting->ReapplyDrivenProperties(*this);
}

void RectTransform::SetIfChanged(Vector2f& field, const Vector2f& value)
{
    // A value within tolerance is dropped without layout, so a position fed back by
    // OnTransformChanged that matches the current one starts no further pass.
    if (Approximately(field, value))
        return;
    field = value;
    UpdateAndNotify();
}

void RectTransform::SetAnchorMin(const Vector2f& value)
{
    SetIfChanged(m_AnchorMin, value);
}
void RectTransform::SetAnchorMax(const Vector2f& value)
{
    SetIfChanged(m_AnchorMax, value);
}
void RectTransform::SetAnchoredPosition(const Vector2f& value)
{
    SetIfChanged(m_AnchoredPosition, value);
}
void RectTransform::SetSizeDelta(const Vector2f& value)
{
    SetIfChanged(m_SizeDelta, value);
}
void RectTransform::SetPivot(const Vector2f& value)
{
    SetIfChanged(m_Pivot, value);
}

template <class TransferFunction>
void RectTransform::Transfer(TransferFunction& transfer)
{
    Transform::Transfer(transfer);
    // m_Rect is not transferred because it follows from these five values and the parent;
    // AwakeAfterLoad computes it again.
    transfer.Transfer(m_AnchorMin, "m_AnchorMin");
    transfer.Transfer(m_AnchorMax, "m_AnchorMax");
    transfer.Transfer(m_AnchoredPosition, "m_AnchoredPosition");
    transfer.Transfer(m_SizeDelta, "m_SizeDelta");
    transfer.Transfer(m_Pivot, "m_Pivot");
}

IMPLEMENT_OBJECT_SERIALIZE(RectTransform)
INSTANTIATE_OBJECT_TRANSFER(RectTransform)
}
