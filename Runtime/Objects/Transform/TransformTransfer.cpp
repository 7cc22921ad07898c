// The serialized layout of Transform and the fix-ups of damaged hierarchy
// data after loading.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Objects/Transform/TransformTransfer.h"

namespace
{
// NaN and both infinities become 0; finite values pass unchanged.
float FiniteOrZero(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}

void Report(const char* message, int32_t instanceID)
{
    ReportDebugMessage(message, 0, __FILE__, __LINE__, kLogError, instanceID);
}
}

// Repairs the local values first, then the links in both directions. The child's m_Father decides:
// a father that lacks this child gets it appended, while a listed child that names another father
// is dropped from this list.
void Transform::CheckConsistency()
{
    Kovex::Component::CheckConsistency();
    for (float* value :
         {&m_LocalRotation.x, &m_LocalRotation.y, &m_LocalRotation.z, &m_LocalRotation.w, &m_LocalPosition.x,
          &m_LocalPosition.y, &m_LocalPosition.z, &m_LocalScale.x, &m_LocalScale.y, &m_LocalScale.z})
        *value = FiniteOrZero(*value);
    // Runs after the non-finite parts are zeroed, because a NaN length would fail the comparison
    // below and be divided through. A rotation of (0, 0, 0, 2) becomes (0, 0, 0, 1), and a
    // near-zero one becomes the identity.
    const float length = Magnitude(m_LocalRotation);
    m_LocalRotation = length < 1e-5f ? Quaternionf(0.0f, 0.0f, 0.0f, 1.0f) : m_LocalRotation / length;
    RecalculateScaleKind();

    // FindChild returns the list's size when the child is not there.
    if (m_Father != nullptr && m_Father->FindChild(this) == m_Father->m_Children.size())
        m_Father->AppendChildInternal(this);

    CloseRemovedChildren();
    dynamic_array<Transform*> duplicated(MemLabel::TempAlloc);
    // The index advances only past a kept child, since an erase slides the next one into slot i.
    for (size_t i = 0; i < m_Children.size();)
    {
        Transform* child = m_Children[i];
        // Transfer leaves null where a reference gives no Transform; this has to go before child
        // is dereferenced below.
        if (child == nullptr)
        {
            Report("CheckConsistency: Transform child can't be loaded", GetInstanceID());
            m_Children.erase(m_Children.begin() + i);
            continue;
        }
        if (child->m_Father != this)
        {
            Report("CheckConsistency: Transform child has another parent", child->GetInstanceID());
            m_Children.erase(m_Children.begin() + i);
            continue;
        }
        // A later link to a child already listed goes; reported once per
        // child, where the first extra link is met.
        size_t earlier = 0;
        // For children A, B, A the search at i = 2 stops at 0, so the second A is removed and A, B
        // remain.
        while (earlier < i && m_Children[earlier] != child)
            ++earlier;
        if (earlier < i)
        {
            if (std::find(duplicated.begin(), duplicated.end(), child) == duplicated.end())
            {
                duplicated.push_back(child);
                Report("CheckConsistency: Transform child is linked multiple times to parent; removed extraneous "
                       "links from parent",
                       child->GetInstanceID());
            }
            m_Children.erase(m_Children.begin() + i);
            continue;
        }
        ++i;
    }
    // Erasing shifts later children, so the stored indices are rewritten once the list is final.
    for (size_t i = 0; i < m_Children.size(); ++i)
        m_Children[i]->m_IndexInParent = static_cast<uint32_t>(i);
}

IMPLEMENT_OBJECT_SERIALIZE(Transform)
INSTANTIATE_OBJECT_TRANSFER(Transform)
