// Levels of detail: per LOD group, which levels a camera shows (a mask) and
// how far a transition between two levels, or the fade of a single level,
// has gone. Culling rejects renderers whose level bits miss their group's
// mask; visible renderers get their LOD fade from the mask and fade.
#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/Vector3.h"

const int kMaximumLODLevels = 8;

// Fade codes other than a positive band width.
const uint32_t kLODFadePercentage = 0x80000000u;
const uint32_t kLODFadeAnimatedCrossFade = 0x80000001u;
const uint32_t kLODFadeAnimatedCrossFadeFromPrevious = 0x80000003u;

struct LODGroupRecord
{
    float referencePoint[3] = {0, 0, 0};
    float startDistance = 0.0f;
    float cullDistance = 0.0f;
    int32_t lodCount = 0;
    float switchDistances[kMaximumLODLevels] = {};
    uint32_t fadeCodes[kMaximumLODLevels] = {}; // a float band width, or one of the codes above
    int32_t forcedMask = 0;
};

// What culling reads for one camera: one mask and one fade per group.
struct LODDataArray
{
    const uint8_t* masks = nullptr;
    const float* fades = nullptr;
    size_t count = 0;
};

// The leading fields of the culling parameters.
struct LODParameters
{
    bool isOrthographic = false;
    Vector3f lodPosition = Vector3f(0, 0, 0);
    float lodFieldOfView = 60.0f;
    float orthoSize = 5.0f;
};

struct CameraLODState
{
    int32_t cameraID = 0;
    double lastUpdateTime = -1e30;
    dynamic_array<uint8_t> masks;
    dynamic_array<float> fades;

    // Grows the arrays to the group count; true (and now remembered) when
    // more than a millisecond passed since the last update.
    bool BeginUpdate(size_t groupCount, double now);
    bool IsExpired(double seconds, double now) const { return now - lastUpdateTime > seconds; }
};

// The engine's monotonic clock in seconds; tests give a virtual one.
typedef double (*LODClock)();

class LODGroupManager
{
public:
    LODGroupManager();
    ~LODGroupManager();
    LODGroupManager(const LODGroupManager&) = delete;
    LODGroupManager& operator=(const LODGroupManager&) = delete;

    LODDataArray CalculateLODDataArray(const LODParameters& parameters, int32_t cameraID, float deltaTime);
    void GarbageCollectCameraLODData();
    void RemoveCamera(int32_t cameraID);

    // Groups are numbered from 1; 0 means none.
    int AddLODGroup(const LODGroupRecord& record);
    LODGroupRecord& GetLODGroup(int index) { return m_Groups[index]; }
    size_t GetLODGroupCount() const { return m_Groups.size(); }

    int GetManagerIndex() const { return m_ManagerIndex; }
    float GetLODBias() const { return m_LODBias; }
    void SetLODBias(float bias) { m_LODBias = bias; }
    int GetMaximumLODLevel() const { return m_MaximumLODLevel; }
    void SetMaximumLODLevel(int level) { m_MaximumLODLevel = level; }
    float GetFadeTime() const { return m_FadeTime; }
    size_t GetCameraStateCount() const { return m_CameraStates.size(); }
    void SetClock(LODClock clock);

private:
    void CalculateLODMasks(const LODParameters& parameters, CameraLODState& state, float step) const;

    int m_ManagerIndex = 0;
    dynamic_array<LODGroupRecord> m_Groups;
    float m_LODBias = 1.0f;
    int m_MaximumLODLevel = 0;
    float m_FadeTime = 0.5f;
    dynamic_array<CameraLODState*> m_CameraStates;
    LODClock m_Clock;
};

// Null before the engine's start-up made it and after shut-down.
LODGroupManager* GetLODGroupManager();
// Resizes the list to the number of LOD managers (one in this engine) and
// puts the LOD group manager in entry 0.
void CollectLODGroupManagers(int32_t cameraID, dynamic_array<LODGroupManager*>& managers, bool skipExtension);

// One group's choice for one camera: updates the state's mask m and fade f.
void SelectLOD(const LODGroupRecord& record, int maxLevel, uint32_t mask, uint8_t& m, float& f, float metric,
               float step);
bool UpdateAnimatedCrossFade(uint32_t code, uint32_t mask, uint8_t& m, float& f, float step);
// 0 no fade, (0, 1) cross-fade, negative a single level's percentage fade.
float CalculateLODFade(int groupIndex, uint32_t rendererMask, const uint8_t* masks, const float* fades);
