// Ray casts, circle casts and point overlaps against the 2D world, with the
// layer mask, the trigger rule, a depth range on the colliders' transform
// z and one result per collider; results are sorted by fraction. Main
// thread only, never inside the world step.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"

class Collider2D;

// The layout of the managed RaycastHit2D value, the collider in place of
// its managed wrapper.
struct RaycastHit2D
{
    Vector2f centroid;
    Vector2f point;
    Vector2f normal;
    float distance = 0.0f;
    float fraction = 0.0f;
    Collider2D* collider = nullptr;
};

int Raycast2D(const Vector2f& origin, const Vector2f& direction, int layerMask, bool forceStartCheck,
              RaycastHit2D* results, int maxCount, float distance, float minDepth, float maxDepth);
int RaycastAll2D(const Vector2f& origin, const Vector2f& direction, int layerMask, bool forceStartCheck,
                 std::vector<RaycastHit2D>& results, float distance, float minDepth, float maxDepth);
int CircleCast2D(const Vector2f& origin, const Vector2f& direction, int layerMask, RaycastHit2D* results, int maxCount,
                 float radius, float distance, float minDepth, float maxDepth);
int OverlapPoint2D(const Vector2f& point, int layerMask, std::vector<Collider2D*>& results, float minDepth,
                   float maxDepth);
// A 3D ray into the 2D world (the camera's pointer test): the colliders
// whose plane z = transform z the ray crosses inside them, nearest first.
int GetRayIntersectionAll2D(const Vector3f& origin, const Vector3f& direction, int layerMask,
                            std::vector<RaycastHit2D>& results, float distance);

// The batched segment casts' records (the 3D batch's layouts).
struct BatchSegment2D
{
    int32_t leadingWord;
    Vector3f start;
    Vector3f end;
    float radius;
};
struct BatchHit2D
{
    int32_t segmentWord;
    Vector3f position;
    Vector3f normal;
    int32_t colliderInstanceID;
    int32_t ownerInstanceID; // the attached rigidbody's, else the collider's
};
static_assert(sizeof(BatchSegment2D) == 32 && sizeof(BatchHit2D) == 36, "the batch record layouts");
// A circle of each segment's radius along it (2D), one record per hit,
// stopping once the record at lastIndex is written; returns the records
// written (at most one per segment).
int BatchCircleCast2D(const BatchSegment2D* segments, BatchHit2D* hits, int layerMask, int lastIndex, int segmentCount);
