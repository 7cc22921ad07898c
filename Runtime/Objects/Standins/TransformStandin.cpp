/*
 * Keeps a transform's father pointer and the father's ordered child list in step while transforms
 * are re-parented, destroyed or merged. The links own nothing: a destroyed transform leaves its
 * father's list and turns its children into roots. Merging edits both sides of each link directly
 * instead of calling SetParent, which would append the target at the end of the list.
 */
#include "Runtime/Objects/Standins/TransformStandin.h"

#include "Runtime/Objects/ObjectSerialize.h"

namespace
{
void RemoveChild(Transform& father, Transform& child)
{
    dynamic_array<Transform*>& children = father.GetChildrenInternal();
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i] == &child)
        {
            children.erase(children.begin() + i);
            return;
        }
}

bool HasChild(Transform& father, const Transform* child)
{
    dynamic_array<Transform*>& children = father.GetChildrenInternal();
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i] == child)
            return true;
    return false;
}
}

Transform::~Transform()
{
    if (m_Father != nullptr)
        RemoveChild(*m_Father, *this);
    for (size_t i = 0; i < m_Children.size(); ++i)
        m_Children[i]->m_Father = nullptr;
}

void Transform::SetParent(Transform* father)
{
    if (m_Father == father || father == this)
        return;
    if (m_Father != nullptr)
        RemoveChild(*m_Father, *this);
    m_Father = father;
    if (father != nullptr)
        father->m_Children.push_back(this);
}

void MergeTransformInto(Transform& source, Transform& target, bool copyPlacement)
{
    target.m_WantsChangeMessage = source.m_WantsChangeMessage;
    if (Transform* father = source.GetParent())
    {
        // Cleared first so that the source's destructor no longer reaches into this father's list.
        source.SetParentInternal(nullptr);
        dynamic_array<Transform*>& siblings = father->GetChildrenInternal();
        if (target.GetParent() != nullptr)
        {
            RemoveChild(*father, source);
        }
        else
        {
            // Replacing the entry in place keeps the sibling order: A, source, B becomes A,
            // target, B.
            for (size_t i = 0; i < siblings.size(); ++i)
                if (siblings[i] == &source)
                    siblings[i] = &target;
            target.SetParentInternal(father);
        }
    }
    dynamic_array<Transform*>& children = source.GetChildrenInternal();
    for (size_t i = 0; i < children.size(); ++i)
    {
        if (HasChild(target, children[i]) || children[i] == &target)
            continue;
        children[i]->SetParentInternal(&target);
        target.GetChildrenInternal().push_back(children[i]);
    }
    // Emptied so that the source's destructor does not null the father of children that now belong
    // to the target.
    children.clear();
    if (copyPlacement)
    {
        target.m_LocalPosition = source.m_LocalPosition;
        target.m_LocalRotation = source.m_LocalRotation;
        target.m_LocalScale = source.m_LocalScale;
        if (RectTransform* rect = dynamic_cast<RectTransform*>(&target))
        {
            rect->m_AnchoredPosition[0] = source.m_LocalPosition.x;
            rect->m_AnchoredPosition[1] = source.m_LocalPosition.y;
        }
    }
}

IMPLEMENT_OBJECT_SERIALIZE(Transform)
IMPLEMENT_OBJECT_SERIALIZE(RectTransform)
