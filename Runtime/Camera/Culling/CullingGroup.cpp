/*
 * Classifies each registered group's spheres by visibility and distance band in parallel jobs,
 * then reports the changed states to a sender callback. A state byte holds the visible bit above
 * seven band bits. CullAndSendEvents snapshots each group into an entry, splits the spheres into
 * blocks, waits for the jobs, and only then lets groups compare current states with the last
 * reported ones. The previous states change only when an event is built, so culling for other
 * cameras in between causes no reports by itself. Handlers run on the calling thread after the
 * jobs have ended and may remove groups.
 */
#include "Runtime/Camera/Culling/CullingGroup.h"

#include <algorithm>

#include "Runtime/Core/Jobs/BlockRange.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Startup/RuntimeStatic.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/ScriptingFinalizerRelease.h"

namespace
{
RuntimeStatic<CullingGroupManager> g_CullingGroupManager(MemLabel::Culling, "CullingGroupManager", nullptr,
                                                         kRuntimeStaticCreateInInitPass);
CullingGroupEventSender g_EventSender = nullptr;
}

struct CullingGroupJobs
{
    // Borrows the group's spheres, states and band limits by pointer. They must not move or be
    // freed until the fence is synced, so nothing may resize a group while its jobs run.
    struct Entry
    {
        const Sphere* spheres;
        uint8_t* states;
        int flags;
        Vector3f reference;
        const float* bands;
        int bandCount;
        bool visibleBeyondLastBand;
    };
    // A run of spheres within one entry. Runs of the same entry never overlap, so several jobs can
    // write one group's state bytes without locking.
    struct Block
    {
        int entry;
        int start;
        int count;
    };
    struct Data
    {
        const CullingParameters* parameters;
        dynamic_array<Entry> entries;
        dynamic_array<Block> blocks;
        dynamic_array<int> jobFirstBlock; // job count + 1 offsets into blocks
    };

    static void UpdateVisibility(const Data& data, const Entry& entry, int start, int count)
    {
        const CullingParameters& p = *data.parameters;
        for (int i = start; i < start + count; ++i)
        {
            if (IntersectSphereOptimizedPlanes(entry.spheres[i], p.planes4, p.cullingPlaneCount))
                entry.states[i] |= kCullingGroupVisible;
            else
                entry.states[i] &= kCullingGroupBandMask;
        }
    }

    // The band is the number of squared limits the value exceeds, so a value equal to a limit
    // stays in the lower band. With limits 5 and 9 stored as 25 and 81, a sphere of radius 2 at
    // distance 10 gives 100 - 4 = 96 and lands in band 2. The whole byte is overwritten, which
    // also clears the visible bit.
    static void UpdateBands(const Entry& entry, int start, int count)
    {
        for (int i = start; i < start + count; ++i)
        {
            const Sphere& sphere = entry.spheres[i];
            const float v = SqrMagnitude(sphere.center - entry.reference) - sphere.radius * sphere.radius;
            int band = 0;
            for (int b = 0; b < entry.bandCount; ++b)
                band += v > entry.bands[b] ? 1 : 0;
            entry.states[i] = static_cast<uint8_t>(band);
        }
    }

    static void Job(void* userData, unsigned jobIndex)
    {
        const Data& data = *static_cast<Data*>(userData);
        for (int b = data.jobFirstBlock[jobIndex]; b < data.jobFirstBlock[jobIndex + 1]; ++b)
        {
            const Block& block = data.blocks[b];
            const Entry& entry = data.entries[block.entry];
            switch (entry.flags)
            {
            case 0:
                for (int i = block.start; i < block.start + block.count; ++i)
                    entry.states[i] &= kCullingGroupBandMask;
                break;
            case 1:
                UpdateVisibility(data, entry, block.start, block.count);
                break;
            case 2:
                UpdateBands(entry, block.start, block.count);
                break;
            default:
                // Bands must come first: in the other order, writing the band would erase the
                // visible bit just set.
                UpdateBands(entry, block.start, block.count);
                UpdateVisibility(data, entry, block.start, block.count);
                break;
            }
            // A sphere past all limits has a band equal to bandCount. It loses only the visible
            // bit here; the band number stays and can still be reported.
            if (!entry.visibleBeyondLastBand)
                for (int i = block.start; i < block.start + block.count; ++i)
                    if ((entry.states[i] & kCullingGroupBandMask) >= entry.bandCount)
                        entry.states[i] &= kCullingGroupBandMask;
        }
    }

    static void Cleanup(void* userData) { KOVEX_DELETE(static_cast<Data*>(userData), MemLabel::TempJobAlloc); }
};

void SetCullingGroupEventSender(CullingGroupEventSender sender)
{
    g_EventSender = sender;
}

CullingGroupManager& GetCullingGroupManager()
{
    return *g_CullingGroupManager.Get();
}

CullingGroup::CullingGroup()
    : m_States(MemLabel::Culling), m_PreviousStates(MemLabel::Culling), m_DistanceBands(MemLabel::Culling)
{
}

CullingGroup::~CullingGroup()
{
    if (m_ManagerIndex != -1)
        GetCullingGroupManager().RemoveCullingGroup(*this);
}

void CullingGroup::SetBoundingSpheres(const Sphere* spheres, int count)
{
    count = std::max(count, 0);
    m_Spheres = spheres;
    // If either array cannot grow, the count drops to the shorter one, so m_SphereCount never runs
    // past the states that the jobs and SendChanges index.
    if (!m_States.resize_initialized(count, 0) || !m_PreviousStates.resize_initialized(count, 0))
        count = std::min<int>(static_cast<int>(m_States.size()), static_cast<int>(m_PreviousStates.size()));
    m_SphereCount = count;
}

// With n limits the highest band is n, so the cap of 126 keeps every band within the seven low
// bits. Squaring here lets the jobs compare without a square root.
void CullingGroup::SetBoundingDistances(const float* distances, int count)
{
    m_DistanceBands.clear();
    // Band indices share the state byte with the visible bit.
    count = std::clamp(count, 0, int(kCullingGroupBandMask) - 1);
    for (int i = 0; i < count; ++i)
        m_DistanceBands.push_back(distances[i] * distances[i]);
}

// The transform wins over the fixed point; the point is the fallback when no transform is set or
// the ID no longer resolves to one.
Vector3f CullingGroup::GetReferencePoint() const
{
    if (m_ReferenceTransform != 0)
        if (Transform* transform = dynamic_cast<Transform*>(InstanceIDToObject(m_ReferenceTransform)))
            return transform->GetPosition();
    return m_ReferencePoint;
}

// The visible pass takes changes whose current state is visible and marks them as reported, so a
// second pass with false picks up just the rest. A change from 0x00 to 0x81 goes in the first
// pass, one from 0x81 to 0x02 in the second.
void CullingGroup::SendChanges(bool visibleOnly)
{
    dynamic_array<CullingGroupEvent> events(MemLabel::TempAlloc);
    for (int i = 0; i < m_SphereCount; ++i)
    {
        const uint8_t current = m_States[i];
        if (current == m_PreviousStates[i] || (visibleOnly && (current & kCullingGroupVisible) == 0))
            continue;
        events.push_back(CullingGroupEvent{i, m_PreviousStates[i], current, {0, 0}});
        m_PreviousStates[i] = current;
    }
    // This stays the last step, since the handler may dispose the group and its members must not
    // be touched afterwards. The sender is also called with a count of 0 when nothing changed.
    SendEventsToScript(events.data(), static_cast<int>(events.size()));
}

void CullingGroup::SendVisibleChanges()
{
    SendChanges(true);
}

void CullingGroup::SendOtherChanges()
{
    SendChanges(false);
}

void CullingGroup::SendEventsToScript(const CullingGroupEvent* events, int count)
{
    if (g_EventSender != nullptr)
        g_EventSender(*this, events, count);
}

void CullingGroup::Dispose(CullingGroup* group)
{
    KOVEX_DELETE(group, MemLabel::Culling);
}

// The finaliser may run on the runtime's finaliser thread, while the group
// is main-thread state the culling jobs read: the release is handed to the
// main thread (at once when already there).
void CullingGroup::FinalizerFailure(CullingGroup* group)
{
    ErrorString("Culling group was not disposed. You have to call Dispose explicitly from the main thread. This will "
                "likely result in a crash.");
    ReleaseNativeRecordFromManaged([](void* record) { Dispose(static_cast<CullingGroup*>(record)); }, group);
}

void CullingGroupManager::AddCullingGroup(CullingGroup& group)
{
    if (group.m_ManagerIndex != -1)
        return;
    group.m_ManagerIndex = static_cast<int32_t>(m_Groups.size());
    m_Groups.push_back(&group);
}

void CullingGroupManager::RemoveCullingGroup(CullingGroup& group)
{
    const int index = group.m_ManagerIndex;
    if (index < 0 || size_t(index) >= m_Groups.size() || m_Groups[index] != &group)
        return;
    // The last group fills the gap, so removal is constant time but does not keep the order. When
    // the removed group is itself the last, these lines rewrite its own index, which is why -1 is
    // set at the end.
    m_Groups[index] = m_Groups.back();
    m_Groups[index]->m_ManagerIndex = index;
    m_Groups.pop_back();
    group.m_ManagerIndex = -1;
}

void CullingGroupManager::CullAndSendEvents(const CullingParameters& parameters, int32_t cameraID,
                                            const SceneCullingOutput&, const JobFence& occlusionFence)
{
    if (!m_Groups.empty())
    {
        auto* data = KOVEX_NEW(CullingGroupJobs::Data, MemLabel::TempJobAlloc)();
        data->parameters = &parameters;
        int64_t total = 0;
        for (CullingGroup* group : m_Groups)
        {
            int flags = group->GetCullingFlags();
            const bool bands = !group->m_DistanceBands.empty();
            // For a camera that is not the target, visibility is not tested and the visible bit
            // ends up cleared; bands are still updated because they depend on the reference point,
            // not the camera.
            if ((flags & 1) != 0 && group->m_TargetCameraID != cameraID)
                flags = bands ? 2 : 0;
            // Groups without spheres get an entry too, so that an entry's index equals its group's
            // index when the blocks are built.
            data->entries.push_back(CullingGroupJobs::Entry{group->m_Spheres, group->m_States.data(), flags,
                                                            group->GetReferencePoint(), group->m_DistanceBands.data(),
                                                            static_cast<int>(group->m_DistanceBands.size()),
                                                            group->m_VisibleBeyondLastBand});
            total += group->m_SphereCount;
        }
        if (total == 0)
        {
            CullingGroupJobs::Cleanup(data);
        }
        else
        {
            // Each group's spheres fill the jobs one after another; a group
            // may span jobs and a job may hold several groups.
            const int jobs = ComputeJobCount(total, kCullingGroupMinimumPerJob);
            // Rounded up so the jobs cover all spheres. With groups of 300 and 500 spheres and 3
            // jobs, perJob is 802 / 3 = 267: the blocks are 267, then 33 and 234, then 266, and
            // jobFirstBlock becomes 0, 1, 3, 4.
            const int64_t perJob = (total + jobs - 1) / jobs;
            int64_t room = perJob;
            data->jobFirstBlock.push_back(0);
            for (size_t g = 0; g < m_Groups.size(); ++g)
            {
                int start = 0;
                while (start < m_Groups[g]->m_SphereCount)
                {
                    const int count = static_cast<int>(std::min<int64_t>(room, m_Groups[g]->m_SphereCount - start));
                    data->blocks.push_back(CullingGroupJobs::Block{static_cast<int>(g), start, count});
                    start += count;
                    room -= count;
                    if (room == 0)
                    {
                        data->jobFirstBlock.push_back(static_cast<int>(data->blocks.size()));
                        room = perJob;
                    }
                }
            }
            // Closes a last job that was not filled. When the total divides evenly the loop has
            // already closed it, and another offset would add an empty job.
            if (data->jobFirstBlock.back() != static_cast<int>(data->blocks.size()))
                data->jobFirstBlock.push_back(static_cast<int>(data->blocks.size()));
            JobFence fence;
            ScheduleJobForEachDepends(fence, &CullingGroupJobs::Job, data,
                                      static_cast<int>(data->jobFirstBlock.size()) - 1, occlusionFence,
                                      &CullingGroupJobs::Cleanup);
            // The states must be final before they are compared below, and the entries' pointers
            // must be out of use before a handler can change a group.
            SyncFence(fence);
        }
    }
    // A script's handler may dispose groups: walk a copy and use only the
    // groups still listed.
    dynamic_array<CullingGroup*> groups(m_Groups);
    auto isLive = [this](CullingGroup* group)
    { return std::find(m_Groups.begin(), m_Groups.end(), group) != m_Groups.end(); };
    for (CullingGroup* group : groups)
    {
        // The liveness test compares pointers only and has to come first, because reading the
        // target camera of a disposed group would touch freed memory. It is repeated between the
        // two passes for the same reason.
        if (!isLive(group) || group->m_TargetCameraID != cameraID)
            continue;
        group->SendVisibleChanges();
        if (isLive(group))
            group->SendOtherChanges();
    }
}
