// What code below physics asks of the 3D scene queries through the module
// slot (GetIRaycast): which collider a ray hits first, every collider it
// hits, the nearest hit of each of many short segments, and the GameObject
// to report for a hit. Declared here, below every caller; the physics
// manager installs its implementation when it starts.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "Runtime/Core/Math/Vector3.h"

class Collider;
namespace Kovex
{
class GameObject;
}

// Laid out as the managed RaycastHit value.
struct RaycastHit
{
    Vector3f point;
    Vector3f normal;
    int32_t faceID = -1;
    float distance = 0.0f;
    float barycentric[2] = {0.0f, 0.0f};
    Collider* collider = nullptr;
};

struct Ray
{
    Vector3f origin;
    Vector3f direction; // unit length
};

// One segment of a batch; the leading word and the radius are the caller's
// and are not read by the 3D scene.
struct BatchSegment
{
    uint32_t tag = 0;
    Vector3f start;
    Vector3f end;
    float radius = 0.0f;
};

// The nearest hit of the segment at `segment` in the batch.
struct BatchSegmentHit
{
    int32_t segment = 0;
    Vector3f position;
    Vector3f normal;
    int32_t colliderInstanceID = 0;
    // The collider's attached rigidbody's, else the collider's own.
    int32_t bodyInstanceID = 0;
};

enum QueryTriggerInteraction : int
{
    kQueryTriggersUseGlobal = 0,
    kQueryTriggersIgnore = 1,
    kQueryTriggersCollide = 2,
};

class IRaycast
{
public:
    virtual ~IRaycast() = default;
    virtual bool Raycast(const Ray& ray, uint32_t layerMask, int triggerInteraction, RaycastHit& hit,
                         float maxDistance) = 0;
    virtual void RaycastAll(const Ray& ray, uint32_t layerMask, int triggerInteraction, std::vector<RaycastHit>& hits,
                            float maxDistance) = 0;
    // The nearest hit of each segment, against at most `maxShapes` colliders
    // gathered around all of them (static ones only unless `includeDynamic`);
    // a segment that hits nothing writes no record. `hitAtZero` counts hits
    // where a segment starts inside a collider. Returns the records written.
    virtual int BatchIntersect(std::span<const BatchSegment> segments, std::vector<BatchSegmentHit>& hits,
                               uint32_t layerMask, bool includeDynamic, int maxShapes, int triggerInteraction,
                               bool hitAtZero) = 0;
    // The hit collider's rigidbody's GameObject, else the collider's; null without a collider.
    virtual Kovex::GameObject* GetHitGameObject(const RaycastHit& hit) = 0;
};
