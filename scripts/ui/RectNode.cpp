#include "scripts/ui/RectNode.h"

#include <algorithm>

#include "scripts/ui/Collections.h"

namespace KovexEngine::UI
{
UIComponent::~UIComponent()
{
    if (m_Node != nullptr)
        m_Node->RemoveComponent(*this);
}

bool UIComponent::IsActive() const
{
    return alive && (!isBehaviour || enabled) && m_Node != nullptr && m_Node->activeInHierarchy();
}

void UIComponent::SetEnabled(bool value)
{
    const bool wasActive = IsActive();
    enabled = value;
    const bool active = IsActive();
    if (active && !wasActive)
        OnEnable();
    else if (!active && wasActive)
        OnDisable();
}

RectNode::RectNode(std::string nodeName, RectNode* parent) : name(std::move(nodeName))
{
    Link(parent);
}

RectNode::~RectNode()
{
    for (RectNode* child : m_Children)
        if (child != nullptr)
            child->m_Parent = nullptr;
    for (UIComponent* component : m_Components)
        component->m_Node = nullptr;
    Link(nullptr);
}

void RectNode::SetParent(RectNode* parent)
{
    if (parent == m_Parent)
        return;
    RectNode* previous = m_Parent;
    // With no component on the node or either parent there is no one to
    // tell, and no snapshot of the handlers to take.
    auto quiet = [](const RectNode* node) { return node == nullptr || node->m_Components.empty(); };
    if (quiet(this) && quiet(previous) && quiet(parent))
    {
        Link(parent);
        return;
    }
    PooledList<UIComponent*> own; // the handlers may add or remove components
    own->assign(m_Components.begin(), m_Components.end());
    for (UIComponent* component : *own)
        component->OnBeforeTransformParentChanged();
    Link(parent);
    for (RectNode* changed : {previous, parent})
        if (changed != nullptr)
        {
            PooledList<UIComponent*> theirs;
            theirs->assign(changed->m_Components.begin(), changed->m_Components.end());
            for (UIComponent* component : *theirs)
                component->OnTransformChildrenChanged();
        }
    for (UIComponent* component : *own)
        component->OnTransformParentChanged();
}

const std::vector<RectNode*>& RectNode::children() const
{
    CloseHoles();
    return m_Children;
}

void RectNode::CloseHoles() const
{
    if (m_Holes == 0)
        return;
    size_t kept = 0;
    for (RectNode* child : m_Children)
        if (child != nullptr)
        {
            child->m_SiblingIndex = kept;
            m_Children[kept++] = child;
        }
    m_Children.resize(kept);
    m_Holes = 0;
}

void RectNode::Link(RectNode* parent)
{
    if (m_Parent != nullptr)
    {
        m_Parent->m_Children[m_SiblingIndex] = nullptr;
        ++m_Parent->m_Holes;
    }
    m_Parent = parent;
    if (parent == nullptr)
        return;
    // Holes past half the list are closed as children come, so that the
    // list stays within twice its children.
    if (parent->m_Holes * 2 > parent->m_Children.size())
        parent->CloseHoles();
    m_SiblingIndex = parent->m_Children.size();
    parent->m_Children.push_back(this);
}

void RectNode::SetSiblingIndex(int index)
{
    if (m_Parent == nullptr)
        return;
    m_Parent->CloseHoles();
    auto& siblings = m_Parent->m_Children;
    const auto at = siblings.begin() + std::ptrdiff_t(m_SiblingIndex);
    const auto to = siblings.begin() + std::clamp<std::ptrdiff_t>(index, 0, std::ssize(siblings) - 1);
    if (at < to)
        std::rotate(at, at + 1, to + 1);
    else if (to < at)
        std::rotate(to, at, at + 1);
    const size_t first = size_t(std::min(at, to) - siblings.begin()),
                 last = size_t(std::max(at, to) - siblings.begin());
    for (size_t i = first; i <= last; ++i)
        siblings[i]->m_SiblingIndex = i;
}

bool RectNode::activeInHierarchy() const
{
    for (const RectNode* node = this; node != nullptr; node = node->m_Parent)
        if (!node->activeSelf)
            return false;
    return true;
}

int RectNode::Depth() const
{
    int depth = 0;
    for (const RectNode* node = m_Parent; node != nullptr; node = node->m_Parent)
        ++depth;
    return depth;
}

void RectNode::AddComponent(UIComponent& component)
{
    if (component.m_Node == this)
        return;
    if (component.m_Node != nullptr)
        component.m_Node->RemoveComponent(component);
    component.m_Node = this;
    m_Components.push_back(&component);
}

void RectNode::RemoveComponent(UIComponent& component)
{
    m_Components.erase(std::remove(m_Components.begin(), m_Components.end(), &component), m_Components.end());
    if (component.m_Node == this)
        component.m_Node = nullptr;
}

Vector2 RectNode::ParentSize() const
{
    return m_Parent != nullptr ? m_Parent->size() : Vector2{0, 0};
}

Vector2 RectNode::size() const
{
    const Vector2 parentSize = ParentSize();
    return {parentSize.x * (anchorMax.x - anchorMin.x) + sizeDelta.x,
            parentSize.y * (anchorMax.y - anchorMin.y) + sizeDelta.y};
}

Rect RectNode::rect() const
{
    const Vector2 s = size();
    return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

Vector2 RectNode::WorldPosition() const
{
    if (m_Parent == nullptr)
        return rootPosition;
    const Rect parentRect = m_Parent->rect();
    const Vector2 parentWorld = m_Parent->WorldPosition();
    // The anchor reference point: the pivot's share of the way between the
    // two anchors, inside the parent's rect.
    const float ax = anchorMin.x + (anchorMax.x - anchorMin.x) * pivot.x;
    const float ay = anchorMin.y + (anchorMax.y - anchorMin.y) * pivot.y;
    return {parentWorld.x + parentRect.x + parentRect.width * ax + anchoredPosition.x,
            parentWorld.y + parentRect.y + parentRect.height * ay + anchoredPosition.y};
}

void RectNode::GetWorldCorners(Vector2 corners[4]) const
{
    const Rect r = rect();
    const Vector2 p = WorldPosition();
    const float left = p.x + r.x, bottom = p.y + r.y, right = left + r.width, top = bottom + r.height;
    corners[0] = {left, bottom};
    corners[1] = {left, top};
    corners[2] = {right, top};
    corners[3] = {right, bottom};
}

Vector2 RectNode::WorldToLocal(Vector2 world) const
{
    const Vector2 p = WorldPosition();
    return {world.x - p.x, world.y - p.y};
}

void RectNode::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float newSize)
{
    const int axis = edge == Edge::Top || edge == Edge::Bottom ? 1 : 0;
    const bool farEdge = edge == Edge::Top || edge == Edge::Right;
    const float anchor = farEdge ? 1.0f : 0.0f;
    float& pivotOnAxis = axis == 0 ? pivot.x : pivot.y;
    (axis == 0 ? anchorMin.x : anchorMin.y) = anchor;
    (axis == 0 ? anchorMax.x : anchorMax.y) = anchor;
    (axis == 0 ? sizeDelta.x : sizeDelta.y) = newSize;
    (axis == 0 ? anchoredPosition.x : anchoredPosition.y) =
        farEdge ? -inset - newSize * (1.0f - pivotOnAxis) : inset + newSize * pivotOnAxis;
    NotifyDimensionsChanged();
}

void RectNode::SetSizeWithCurrentAnchors(int axis, float newSize)
{
    const Vector2 parentSize = ParentSize();
    if (axis == 0)
        sizeDelta.x = newSize - parentSize.x * (anchorMax.x - anchorMin.x);
    else
        sizeDelta.y = newSize - parentSize.y * (anchorMax.y - anchorMin.y);
    NotifyDimensionsChanged();
}

void RectNode::NotifyDimensionsChanged()
{
    const Vector2 now = size();
    if (now.x != m_LastSize.x || now.y != m_LastSize.y)
    {
        m_LastSize = now;
        PooledList<UIComponent*> components; // the handlers may change the list
        components->assign(m_Components.begin(), m_Components.end());
        for (UIComponent* component : *components)
            component->OnRectTransformDimensionsChange();
    }
    PooledList<RectNode*> children;
    children->assign(this->children().begin(), this->children().end());
    for (RectNode* child : *children)
        child->NotifyDimensionsChanged();
}
}
