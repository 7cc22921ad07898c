// What code below physics asks of the 3D scene queries through the module
// slot (GetIRaycast): which collider a ray hits first, every collider it
// hits, and the GameObject to report for a hit. Declared here, below every
// caller; the physics manager installs its implementation when it starts.
#pragma once

#include <cstdint>
#include <vector>
#include <cstdint>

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
    // The hit collider's rigidbody's GameObject, else the collider's; null without a collider.
    virtual Kovex::GameObject* GetHitGameObject(const RaycastHit& hit) = 0;
};
