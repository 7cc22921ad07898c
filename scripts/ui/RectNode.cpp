/*
 * Keeps the links of the tree and works out sizes and positions from the parents each time they
 * are asked for. Nodes, children and components point at each other without owning each other, so
 * each destructor clears the pointers held on the other side. Link changes the parent and the
 * child list without messages; SetParent wraps it in the messages. Removed children leave null
 * slots that CloseHoles takes out before the list is read or reordered. Handlers are called over
 * copies of the lists, because they may change them.
 */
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

// The handlers follow the change in IsActive, not in the flag: on an inactive node the flag is
// stored and neither handler runs.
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

// A node without children or components is one block within the sizes
// the C allocator keeps for reuse as they are (128 bytes with its header),
// rather than merging it with its neighbours and trimming the heap.
static_assert(sizeof(void*) != 8 || sizeof(RectNode) <= 120, "a leaf node outgrew the allocator's small blocks");

// Children are left as roots, not deleted. Their parent pointer must be cleared, or their next
// Link would write a hole into a list that is gone. Components likewise forget the node, so their
// own destructors do not call back into it.
RectNode::~RectNode()
{
    if (m_Children != nullptr)
        for (RectNode* child : m_Children->nodes)
            if (child != nullptr)
                child->m_Parent = nullptr;
    if (m_Components != nullptr)
        for (UIComponent* component : *m_Components)
            component->m_Node = nullptr;
    Link(nullptr);
}

std::vector<UIComponent*>& RectNode::MadeComponents()
{
    if (m_Components == nullptr)
        m_Components = std::make_unique<std::vector<UIComponent*>>();
    return *m_Components;
}

void RectNode::SetParent(RectNode* parent)
{
    // Setting the same parent again does nothing, so it does not move the node to the end.
    if (parent == m_Parent)
        return;
    // Link overwrites m_Parent, so the old parent is kept here to be told afterwards.
    RectNode* previous = m_Parent;
    // With no component on the node or either parent there is no one to
    // tell, and no snapshot of the handlers to take.
    auto quiet = [](const RectNode* node) { return node == nullptr || !node->HasComponents(); };
    if (quiet(this) && quiet(previous) && quiet(parent))
    {
        Link(parent);
        return;
    }
    PooledList<UIComponent*> own; // the handlers may add or remove components
    own->assign(components().begin(), components().end());
    for (UIComponent* component : *own)
        component->OnBeforeTransformParentChanged();
    Link(parent);
    for (RectNode* changed : {previous, parent})
        if (changed != nullptr)
        {
            PooledList<UIComponent*> theirs;
            theirs->assign(changed->components().begin(), changed->components().end());
            for (UIComponent* component : *theirs)
                component->OnTransformChildrenChanged();
        }
    for (UIComponent* component : *own)
        component->OnTransformParentChanged();
}

// Reading may renumber the siblings even though the method is const. The result is the live list:
// while it is walked, unlinking a child nulls its slot and adding one may move the storage, so a
// loop that can do either needs a copy.
const std::vector<RectNode*>& RectNode::children() const
{
    static const std::vector<RectNode*> none;
    if (m_Children == nullptr)
        return none;
    CloseHoles();
    return m_Children->nodes;
}

const std::vector<UIComponent*>& RectNode::components() const
{
    static const std::vector<UIComponent*> none;
    return m_Components != nullptr ? *m_Components : none;
}

// Packs the list in place and keeps the order: [A, null, B] becomes [A, B], and B's place goes
// from 2 to 1. The write position never passes the read position, so no child is overwritten
// before it is read. The places must be renewed here because Link uses them to find a node's slot.
void RectNode::CloseHoles() const
{
    if (m_Children == nullptr || m_Children->holes == 0)
        return;
    std::vector<RectNode*>& children = m_Children->nodes;
    uint32_t kept = 0;
    for (RectNode* child : children)
        if (child != nullptr)
        {
            child->m_SiblingIndex = kept;
            children[kept++] = child;
        }
    children.resize(kept);
    m_Children->holes = 0;
}

void RectNode::Link(RectNode* parent)
{
    if (m_Parent != nullptr)
    {
        // m_SiblingIndex finds the slot without a search, and the siblings keep their places
        // because the slot is nulled, not erased.
        ChildList& siblings = *m_Parent->m_Children; // made when this node came
        siblings.nodes[m_SiblingIndex] = nullptr;
        ++siblings.holes;
    }
    m_Parent = parent;
    if (parent == nullptr)
        return;
    if (parent->m_Children == nullptr)
        parent->m_Children = std::make_unique<ChildList>();
    // With 5 slots and 3 holes, 6 > 5 closes the list to 2 and the new child gets place 2; with 4
    // slots and 2 holes, 4 > 4 fails and it gets place 4.
    ChildList& siblings = *parent->m_Children;
    // Holes past half the list are closed as children come, so that the
    // list stays within twice its children.
    if (siblings.holes * 2 > siblings.nodes.size())
        parent->CloseHoles();
    // A 32-bit place: four billion children would need far more memory
    // than the pointers to them.
    m_SiblingIndex = uint32_t(siblings.nodes.size());
    siblings.nodes.push_back(this);
}

void RectNode::SetSiblingIndex(int index)
{
    if (m_Parent == nullptr)
        return;
    // Holes go first, so that index and m_SiblingIndex both count real children.
    m_Parent->CloseHoles();
    auto& siblings = m_Parent->m_Children->nodes;
    const auto at = siblings.begin() + std::ptrdiff_t(m_SiblingIndex);
    // Out-of-range values are clamped: a negative index means first, one too large means last.
    const auto to = siblings.begin() + std::clamp<std::ptrdiff_t>(index, 0, std::ssize(siblings) - 1);
    // Moving A to 2 in [A, B, C, D] rotates the first three into [B, C, A, D]. Only the places
    // between the old and new position change, so only those are renumbered below.
    if (at < to)
        std::rotate(at, at + 1, to + 1);
    else if (to < at)
        std::rotate(to, at, at + 1);
    const size_t first = size_t(std::min(at, to) - siblings.begin()),
                 last = size_t(std::max(at, to) - siblings.begin());
    for (size_t i = first; i <= last; ++i)
        siblings[i]->m_SiblingIndex = uint32_t(i);
}

// Walks up until a node has no parent, so the tree must stay free of cycles.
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

// A component sits on one node at a time, so it leaves its old node first. Adding it again to the
// same node keeps its place in the order.
void RectNode::AddComponent(UIComponent& component)
{
    if (component.m_Node == this)
        return;
    if (component.m_Node != nullptr)
        component.m_Node->RemoveComponent(component);
    component.m_Node = this;
    MadeComponents().push_back(&component);
}

void RectNode::RemoveComponent(UIComponent& component)
{
    if (m_Components != nullptr)
        std::erase(*m_Components, &component);
    if (component.m_Node == this)
        component.m_Node = nullptr;
}

Vector2 RectNode::ParentSize() const
{
    return m_Parent != nullptr ? m_Parent->size() : Vector2{0, 0};
}

// Under a parent 200 wide, anchors 0.25 and 0.75 with a sizeDelta of 20 give 200 * 0.5 + 20 = 120.
// Equal anchors leave just the sizeDelta, as does having no parent.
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

// Nothing is cached: each level also asks for its parent's rect, which walks to the root itself,
// so the cost grows with the square of the depth. Under a root at 0, 200 wide with pivot 0.5, both
// anchors at 1 and an anchored x of -10 give 0 - 100 + 200 - 10 = 90.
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

// The anchored position is that of the pivot, so the pivot's share of the size is added to the
// inset. With inset 10, size 50 and pivot 0.5 the near edge gives 10 + 25 = 35 and the far edge
// -10 - 25 = -35.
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

// Takes off what the anchors already give: for 150 under a parent 200 wide with anchors 0 and 1,
// sizeDelta becomes -50.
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
        // Stored before the handlers run, so that a handler which comes back here does not report
        // the same size again. The starting value of -1 makes a new node report its first ordinary
        // size.
        m_LastSize = now;
        PooledList<UIComponent*> components; // the handlers may change the list
        components->assign(this->components().begin(), this->components().end());
        for (UIComponent* component : *components)
            component->OnRectTransformDimensionsChange();
    }
    // The children are visited even when this size is unchanged, since one of them may have
    // changed on its own.
    PooledList<RectNode*> children;
    children->assign(this->children().begin(), this->children().end());
    for (RectNode* child : *children)
        child->NotifyDimensionsChanged();
}
}
