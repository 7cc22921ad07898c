// Culling of a script's own bounding spheres: for one target camera a group
// keeps, per sphere, whether it is visible and in which distance band it
// lies, and reports every change. The manager runs all groups for each
// culled camera, before the scene is culled.
#pragma once

#include <cstdint>

#include "Runtime/Camera/Culling/CullingGeometry.h"
#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Jobs/JobTypes.h"

const uint8_t kCullingGroupVisible = 0x80;
const uint8_t kCullingGroupBandMask = 0x7F;
const int kCullingGroupMinimumPerJob = 256;

struct CullingGroupEvent
{
    int32_t index;
    uint8_t previousState;
    uint8_t currentState;
    uint8_t reserved[2];
};
static_assert(sizeof(CullingGroupEvent) == 8, "the records the script reads are 8 bytes");

class CullingGroup;
// Hands a batch of events to the group's script object (its SendEvents).
typedef void (*CullingGroupEventSender)(CullingGroup& group, const CullingGroupEvent* events, int count);
void SetCullingGroupEventSender(CullingGroupEventSender sender);

class CullingGroup
{
public:
    CullingGroup();
    ~CullingGroup();
    CullingGroup(const CullingGroup&) = delete;
    CullingGroup& operator=(const CullingGroup&) = delete;

    // The spheres are the caller's and must outlive their use; states are
    // kept for count spheres.
    void SetBoundingSpheres(const Sphere* spheres, int count);
    // Band limits as distances; stored squared.
    void SetBoundingDistances(const float* distances, int count);
    void SetTargetCamera(int32_t cameraInstanceID) { m_TargetCameraID = cameraInstanceID; }
    int32_t GetTargetCamera() const { return m_TargetCameraID; }
    void SetReferencePoint(const Vector3f& point) { m_ReferencePoint = point; }
    void SetReferenceTransform(int32_t transformInstanceID) { m_ReferenceTransform = transformInstanceID; }
    void SetVisibleBeyondLastBand(bool visible) { m_VisibleBeyondLastBand = visible; }
    Vector3f GetReferencePoint() const;
    // Bit 0 visibility, bit 1 distance.
    int GetCullingFlags() const { return m_DistanceBands.empty() ? 1 : 3; }
    uint8_t GetState(int index) const { return m_States[index]; }
    uint8_t GetPreviousState(int index) const { return m_PreviousStates[index]; }
    int GetSphereCount() const { return m_SphereCount; }
    int GetManagerIndex() const { return m_ManagerIndex; }

    void SendVisibleChanges();
    void SendOtherChanges();
    void SendEventsToScript(const CullingGroupEvent* events, int count);

    // From script code: Dispose, and the finalizer that found the group
    // not disposed (it reports that first).
    static void Dispose(CullingGroup* group);
    static void FinalizerFailure(CullingGroup* group);

private:
    friend class CullingGroupManager;
    friend struct CullingGroupJobs;
    void SendChanges(bool visibleOnly);

    int32_t m_ManagerIndex = -1;
    int32_t m_TargetCameraID = 0;
    const Sphere* m_Spheres = nullptr;
    int32_t m_SphereCount = 0;
    dynamic_array<uint8_t> m_States;
    dynamic_array<uint8_t> m_PreviousStates;
    Vector3f m_ReferencePoint = Vector3f(0, 0, 0);
    int32_t m_ReferenceTransform = 0;
    dynamic_array<float> m_DistanceBands; // squared limits
    bool m_VisibleBeyondLastBand = true;
};

class CullingGroupManager
{
public:
    CullingGroupManager() : m_Groups(MemLabel::DynamicArray) {}
    void AddCullingGroup(CullingGroup& group);
    void RemoveCullingGroup(CullingGroup& group);
    size_t GetCount() const { return m_Groups.size(); }
    // Updates every group's states for the camera, then sends the changes
    // of the groups that target it.
    void CullAndSendEvents(const CullingParameters& parameters, int32_t cameraID, const SceneCullingOutput& output,
                           const JobFence& occlusionFence);

private:
    dynamic_array<CullingGroup*> m_Groups;
};

CullingGroupManager& GetCullingGroupManager();
