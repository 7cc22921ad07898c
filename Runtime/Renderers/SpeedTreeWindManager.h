// Advances the trees' wind once per frame from the player loop's wind hook:
// the wind of the scene's sources, summed, becomes each flagged tree's
// target direction and strength, and the flagged trees' simulations move on
// to the frame's time. Shared winds (one per wind asset) feel the
// directional sources only; local winds (one per tree instance, from a
// fixed-size pool) also feel the spherical sources around their bounds.
// The owners of winds and sources register them and flag their winds.
#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Renderers/SpeedTreeWind.h"

class PoolAllocator;
namespace Kovex
{
class GameObject;
}

struct SpeedTreeLocalWind
{
    AABB bounds; // the tree's world box
    SpeedTreeWind wind;
    bool dirty = false;
};
constexpr uint32_t kSpeedTreeLocalWindBlockSize = 1904;
static_assert(sizeof(SpeedTreeLocalWind) <= kSpeedTreeLocalWindBlockSize, "local winds fill one pool block");

enum WindSourceMode : int32_t
{
    kWindSourceDirectional = 0,
    kWindSourceSpherical = 1,
};

// Placed and turned by its GameObject's transform.
struct WindSource
{
    int32_t mode = kWindSourceDirectional;
    float radius = 0;
    float strength = 0;
    Kovex::GameObject* gameObject = nullptr;
};

// The engine-wide list the sources' owners keep (made on first use).
dynamic_array<WindSource*>& GetWindSources();

// The strength-weighted sum of the directions of the sources of a mode at a
// tree's box.
Vector3f SumSourceWind(const AABB& bounds, int32_t mode);

class SpeedTreeWindManager
{
public:
    struct SharedWind
    {
        SpeedTreeWind* wind = nullptr;
        bool dirty = false;
    };

    SpeedTreeWindManager();

    // Owned by their assets; flagged through the entry.
    dynamic_array<SharedWind>& GetSharedWinds() { return m_SharedWinds; }
    // From the pool; null when the pool is gone or full.
    SpeedTreeLocalWind* CreateLocalWind();
    void DestroyLocalWind(SpeedTreeLocalWind* wind);
    const dynamic_array<SpeedTreeLocalWind*>& GetLocalWinds() const { return m_LocalWinds; }

    void UpdateAllWind(double time);
    double GetLastUpdateTime() const { return m_LastUpdateTime; }

private:
    const Vector3f& DirectionalWind(double time);

    dynamic_array<SharedWind> m_SharedWinds;
    dynamic_array<SpeedTreeLocalWind*> m_LocalWinds;
    Vector3f m_DirectionalSum{0, 0, 0};
    double m_DirectionalSumTime = 0;
    bool m_HasDirectionalSum = false;
    double m_LastUpdateTime = 0;
};

// Null before start-up and after shutdown.
SpeedTreeWindManager* GetSpeedTreeWindManager();
// The pool the local winds' blocks come from; null likewise.
PoolAllocator* GetSpeedTreeLocalWindPool();

// Serialized sizes of the tree renderers' wind sheets: "_WindEnabled" and
// the fifteen outputs, or the reduced set ("_WindEnabled", _ST_WindVector,
// _ST_WindGlobal, _ST_WindBranchAdherences). 0 before start-up.
size_t GetFullWindSheetSize();
size_t GetReducedWindSheetSize();

// The start-up record's callbacks (order 1), for tests.
void StartSpeedTreeWind(void*);
void StopSpeedTreeWind(void*);
