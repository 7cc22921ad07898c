/*
 * Puts the roots into a hash set, then climbs from each root's parent looking for another member.
 * A duplicate ends the test during the fill, and a list without any parented root skips the climb.
 * The set is complete before the first climb, because an ancestor may be listed after its
 * descendant.
 */
#include "Runtime/Animation/HierarchyOverlap.h"

#include <cstdint>

#include "Runtime/Objects/Transform/Transform.h"

namespace
{
// An open-addressed set of the roots, at most half full; the batch builds
// it every frame, so it is one allocation and no node per entry.
class RootSet
{
public:
    explicit RootSet(size_t count)
    {
        // A power of two lets size - 1 mask the probe index, and the spare slots guarantee the
        // null that ends a failed search. 20 roots get 64 slots.
        size_t capacity = 16;
        while (capacity < 2 * count)
            capacity *= 2;
        m_Slots.resize_initialized(capacity, nullptr);
    }
    // False when the root was there already.
    bool Insert(const Transform* root)
    {
        for (size_t i = Start(root);; i = (i + 1) & (m_Slots.size() - 1))
        {
            if (m_Slots[i] == root)
                return false;
            if (m_Slots[i] == nullptr)
            {
                m_Slots[i] = root;
                return true;
            }
        }
    }
    bool Contains(const Transform* root) const
    {
        for (size_t i = Start(root);; i = (i + 1) & (m_Slots.size() - 1))
        {
            if (m_Slots[i] == root)
                return true;
            if (m_Slots[i] == nullptr)
                return false;
        }
    }

private:
    size_t Start(const Transform* root) const
    {
        // Aligned pointers share their low bits, so the slot comes from the product's upper half.
        const uint64_t bits = uint64_t(reinterpret_cast<uintptr_t>(root)) * 0x9E3779B97F4A7C15ull;
        return size_t(bits >> 32) & (m_Slots.size() - 1);
    }
    dynamic_array<const Transform*> m_Slots{MemLabel::TempAlloc};
};
} // namespace

bool AnyHierarchyOverlaps(const dynamic_array<Transform*>& roots)
{
    RootSet set(roots.size());
    bool anyParented = false;
    for (const Transform* root : roots)
    {
        if (!set.Insert(root))
            return true;
        anyParented = anyParented || root->GetParent() != nullptr;
    }
    if (!anyParented)
        return false;
    // Starts at the parent, as each root would find itself in the set.
    for (const Transform* root : roots)
        for (const Transform* above = root->GetParent(); above != nullptr; above = above->GetParent())
            if (set.Contains(above))
                return true;
    return false;
}
