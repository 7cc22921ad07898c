/*
 * Answers which component classes a class needs, rules out or may repeat, from three constant
 * tables. The required and conflicting lookups share one scan that also matches base classes,
 * while the repeat lookup compares the class ID exactly. No state is kept and no GameObject is
 * touched, so acting on an answer is up to the caller.
 */
#include "Runtime/Objects/Lifecycle/ComponentRules.h"

#include <algorithm>

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"

namespace
{
struct Rule
{
    int classID;
    int other;
};

constexpr Rule kRequires[] = {
    {kClassRenderer, kClassTransform},    {kClassMeshFilter, kClassTransform},    {kClassCamera, kClassTransform},
    {kClassLight, kClassTransform},       {kClassRigidbody, kClassTransform},     {kClassCollider2D, kClassTransform},
    {kClassAudioSource, kClassTransform}, {kClassAudioListener, kClassTransform}, {kClassCollider, kClassTransform},
    {kClassFlareLayer, kClassCamera},     {kClassGUILayer, kClassCamera},         {kClassCanvas, kClassRectTransform},
};

// Each pair stands here in both directions, because Collect matches a class only against the first
// ID of a row.
constexpr Rule kConflicts[] = {
    {kClassMeshFilter, kClassSpriteRenderer}, {kClassMeshRenderer, kClassSpriteRenderer},
    {kClassSpriteRenderer, kClassMeshFilter}, {kClassSpriteRenderer, kClassMeshRenderer},
    {kClassRigidbody, kClassCollider2D},      {kClassCollider, kClassCollider2D},
    {kClassCollider2D, kClassRigidbody},      {kClassCollider2D, kClassCollider},
};

// Repeatable classes are matched by exact ID, so each needs its own entry: the mesh and box
// colliders are listed singly.
constexpr int kAllowsMultiple[] = {kClassAudioSource, kClassMonoBehaviour, kClassNetworkView, kClassMeshCollider,
                                   kClassBoxCollider};

template <size_t kCount>
std::vector<int> Collect(const Rule (&rules)[kCount], int classID)
{
    std::vector<int> result;
    // One step only: the kClassFlareLayer row adds kClassCamera, but the camera's own need for a
    // Transform is not followed. A class matching several rows with the same second ID gets that
    // ID once.
    for (const Rule& rule : rules)
        if (IsDerivedFrom(classID, rule.classID) && std::find(result.begin(), result.end(), rule.other) == result.end())
            result.push_back(rule.other);
    // CanRemoveComponent runs a binary search over the required classes, which needs this order.
    std::sort(result.begin(), result.end());
    return result;
}
}

std::vector<int> GetRequiredComponentClasses(int classID)
{
    return Collect(kRequires, classID);
}

std::vector<int> GetConflictingComponentClasses(int classID)
{
    return Collect(kConflicts, classID);
}

bool ComponentAllowsMultiple(int classID)
{
    return std::find(std::begin(kAllowsMultiple), std::end(kAllowsMultiple), classID) != std::end(kAllowsMultiple);
}
