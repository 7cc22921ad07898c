// Everything one camera's culling produced: the visible index lists, a
// VisibleNode per visible renderer with a current copy of its transform
// information and LOD fade, and the renderers that want callbacks. The
// render loops read only this record.
#pragma once

#include "Runtime/Camera/Base/SceneCullingOutput.h"
#include "Runtime/Camera/Callbacks/GlobalCallbacks.h"
#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Jobs/JobTypes.h"

class BaseRenderer;
class Shader;
class RendererScene;
struct CullResultsLighting;
struct IntermediateRenderers;
struct ShadowedLights;

const int kVisibleNodesMinimumPerJob = 500;
// Fewer visible nodes are filled in on the calling thread, which waits for
// them at once.
const int kVisibleNodesMinimumForWorkers = 1024;

struct VisibleNode
{
    Matrix4x4f worldMatrix;
    AABB worldAABB;
    AABB localAABB;
    int32_t transformType = 0;
    BaseRenderer* renderer = nullptr;
    float lodFade = 0.0f;
    bool hasRectlessLights = false;
};

struct CullResults
{
    CullResults();
    ~CullResults();
    CullResults(const CullResults&) = delete;
    CullResults& operator=(const CullResults&) = delete;

    // Waits for every job still writing into the record.
    void SyncJobs();

    JobFence occlusionFence;
    JobFence sceneCullFence;
    SceneCullingOutput sceneCullingOutput;
    JobFence nodeFence;
    dynamic_array<VisibleNode> visibleNodes;
    dynamic_array<BaseRenderer*> willRenderRenderers;
    dynamic_array<BaseRenderer*> rendererTypeLists[kShadowCasterRendererTypeCount];
    CullingParameters parameters;
    dynamic_array<LODDataArray> lodData;
    // The replacement shader and its tag ID; null and -1 for none.
    Shader* replacementShader = nullptr;
    int32_t replacementTagID = -1;
    bool isCulled = false;

    // The storage behind the five index lists.
    dynamic_array<uint32_t> indexStorage[kCullingListCount];
    // The active lights and per-renderer light lists, owned through the
    // lighting hooks; null while lights are not culled.
    CullResultsLighting* lighting = nullptr;
    // Each shadowed light's caster culling, owned through the shadow hooks;
    // null when none was started.
    ShadowedLights* shadowedLights = nullptr;
};

// What the lighting library adds to a camera's culling. cullLights runs
// after the scene culling jobs are scheduled, when the parameters ask for
// lights; scheduleRendererLights last, without waiting; sync waits for the
// lighting jobs and release frees what cullLights made.
struct LightCullingHooks
{
    void (*cullLights)(CullResults& results, Camera* camera) = nullptr;
    void (*scheduleRendererLights)(CullResults& results) = nullptr;
    void (*sync)(CullResults& results) = nullptr;
    void (*release)(CullResults& results) = nullptr;
};
void SetLightCullingHooks(const LightCullingHooks& hooks);

// What the shadows library adds: start runs at the end of CullScene, once
// the lights are culled and the scene holds still, and schedules each
// shadowed light's caster culling without waiting; sync waits for those
// jobs and release frees what start made.
struct ShadowCasterCullingHooks
{
    void (*start)(CullResults& results, Camera* camera) = nullptr;
    void (*sync)(CullResults& results) = nullptr;
    void (*release)(CullResults& results) = nullptr;
};
void SetShadowCasterCullingHooks(const ShadowCasterCullingHooks& hooks);

// Points the parameters' lists 1-3 at the renderer scene's dynamic entries,
// its intermediate renderers and the camera's (when given).
void SetSceneRendererLists(CullingParameters& parameters, RendererScene& scene, IntermediateRenderers* camera);
// Index buffers of each list's full count, and the output linked to the
// parameters.
void PrepareSceneCullingOutput(CullResults& results);
// The culling of one camera once its parameters are ready: scene culling
// jobs, the visible nodes, the finished-culling and per-type callbacks, the
// will-render messages and the transform refresh. cameraID names the camera
// for the per-type callbacks (0 for none).
void CullScene(CullResults& results, Camera* camera);

// Sends "OnWillRenderObject" to a renderer whose entry asks for it; the
// camera registration installs the sender for renderer components.
typedef void (*WillRenderObjectSender)(BaseRenderer& renderer);
void SetWillRenderObjectSender(WillRenderObjectSender sender);
