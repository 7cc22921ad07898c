/*
 * Keeps the cameras in an on-screen and an offscreen list, placed by depth when added, and renders
 * them through the callbacks in m_Functions. The lists hold instance IDs that are resolved at each
 * use, so a destroyed camera turns into null instead of a dangling pointer. While a render loop
 * runs, m_InsideRendering makes AddCamera and RemoveCamera queue their changes, and
 * ProcessPendingCameras applies them once the flag is down. The constructor also installs hooks
 * through which scripts and immediate mesh draws reach the manager.
 */
#include "Runtime/Camera/RenderManager.h"

#include <algorithm>

#include "Runtime/Camera/Base/RendererScene.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Core/Startup/RuntimeStatic.h"
#include "Runtime/GfxDevice/CameraViewHooks.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Scripting/ScriptRenderHooks.h"

namespace
{
RuntimeStatic<RenderManager> g_RenderManager(MemLabel::Renderer, "RenderManager", nullptr,
                                             kRuntimeStaticCreateInInitPass);

// ID 0 stands for no camera. The dynamic_cast also gives null when the ID belongs to some other
// kind of object.
Camera* ResolveCamera(int32_t id)
{
    return id != 0 ? dynamic_cast<Camera*>(InstanceIDToObject(id)) : nullptr;
}

bool CurrentCameraWorldToCamera(Matrix4x4f& out)
{
    // Asks for the manager without creating it; on a false return, out is left untouched.
    RenderManager* manager = GetRenderManagerIfCreated();
    Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    if (camera == nullptr)
        return false;
    out = camera->GetWorldToCameraMatrix();
    return true;
}

void Erase(std::vector<int32_t>& list, int32_t id)
{
    list.erase(std::remove(list.begin(), list.end(), id), list.end());
}
}

RenderManager& GetRenderManager()
{
    return *g_RenderManager.Get();
}

RenderManager* GetRenderManagerIfCreated()
{
    return g_RenderManager.GetIfCreated();
}

RenderManager::RenderManager()
{
    GetScriptRenderHooks().addRenderObjectCallback = [](BehaviourListNode& node)
    { GetRenderManager().AddScriptRenderCallback(node); };
    // A mesh drawn right away is seen through the camera now rendering.
    GetCameraViewHooks().currentWorldToCamera = &CurrentCameraWorldToCamera;
}

RenderManager::~RenderManager()
{
    // Unhooked so that later calls do not reach for a manager that is gone.
    GetScriptRenderHooks().addRenderObjectCallback = nullptr;
    GetCameraViewHooks().currentWorldToCamera = nullptr;
    m_CustomRenderables.clear();
}

void RenderManager::AddCamera(Camera* camera)
{
    if (camera == nullptr)
        return;
    const int32_t id = camera->GetInstanceID();
    if (m_InsideRendering)
    {
        // The later request wins: adding cancels a pending removal, and RemoveCamera cancels a
        // pending addition, so an ID waits in at most one of the two queues.
        Erase(m_CamerasToRemove, id);
        m_CamerasToAdd.push_back(id);
        return;
    }
    // Erasing first means a repeated call moves the camera instead of duplicating it, for instance
    // after its depth changed or it became offscreen.
    Erase(m_CamerasToAdd, id);
    Erase(m_CamerasToRemove, id);
    Erase(m_OnscreenCameras, id);
    Erase(m_OffscreenCameras, id);
    std::vector<int32_t>& target = camera->IsOffscreen() ? m_OffscreenCameras : m_OnscreenCameras;
    // Before the first camera that is strictly deeper: equal depths keep
    // the order they were added in.
    for (auto it = target.begin(); it != target.end(); ++it)
    {
        Camera* other = ResolveCamera(*it);
        // With depths -1, 0 and 5 in the list, a new camera of depth 0 goes in before the 5.
        // Cameras that no longer resolve are passed over.
        if (other != nullptr && other->GetDepth() > camera->GetDepth())
        {
            target.insert(it, id);
            return;
        }
    }
    target.push_back(id);
}

void RenderManager::RemoveCamera(Camera* camera)
{
    if (camera == nullptr)
        return;
    const int32_t id = camera->GetInstanceID();
    Erase(m_CamerasToAdd, id);
    Erase(m_CamerasToRemove, id);
    if (m_InsideRendering)
    {
        // The camera stays in its list for now, so the loop that is running may still reach it.
        m_CamerasToRemove.push_back(id);
    }
    else
    {
        Erase(m_OnscreenCameras, id);
        Erase(m_OffscreenCameras, id);
    }
    if (m_CurrentCamera == id)
        m_CurrentCamera = m_OnscreenCameras.empty() ? 0 : m_OnscreenCameras.front();
}

// Must run with m_InsideRendering off, or the calls below would queue their changes again. The
// queues are moved into locals first because AddCamera and RemoveCamera edit them.
void RenderManager::ProcessPendingCameras()
{
    const std::vector<int32_t> removals = std::move(m_CamerasToRemove);
    m_CamerasToRemove.clear();
    for (int32_t id : removals)
        if (Camera* camera = ResolveCamera(id))
            RemoveCamera(camera);
        else
        {
            // A destroyed camera cannot be handed to RemoveCamera, so its ID is erased directly.
            Erase(m_OnscreenCameras, id);
            Erase(m_OffscreenCameras, id);
        }
    const std::vector<int32_t> additions = std::move(m_CamerasToAdd);
    m_CamerasToAdd.clear();
    for (int32_t id : additions)
        AddCamera(ResolveCamera(id));
}

Camera* RenderManager::GetCurrentCamera() const
{
    return ResolveCamera(m_CurrentCamera);
}

void RenderManager::SetCurrentCamera(Camera* camera)
{
    m_CurrentCamera = camera != nullptr ? camera->GetInstanceID() : 0;
}

void RenderManager::RenderOneCamera(Camera& camera)
{
    CullResults results;
    if (!camera.GetEnabled())
        return;
    if (m_Functions.cullDefault != nullptr)
        m_Functions.cullDefault(camera, results);
    // A camera its own pre-cull handler disabled is not rendered.
    if (camera.GetEnabled() && m_Functions.renderCulled != nullptr)
        m_Functions.renderCulled(camera, results, kRenderFlagDefault);
    // The results are local, so culling jobs that use them have to finish before they go out of
    // scope, even if nothing was rendered.
    results.SyncJobs();
}

void RenderManager::RenderOffscreenCameras()
{
    m_InsideRendering = true;
    // The list is not changed while inside rendering: a copy keeps the walk
    // safe should a callback reach past that rule.
    const std::vector<int32_t> cameras = m_OffscreenCameras;
    for (int32_t id : cameras)
    {
        Camera* camera = ResolveCamera(id);
        m_CurrentCamera = camera != nullptr ? id : 0;
        if (camera != nullptr)
            RenderOneCamera(*camera);
    }
    // Still inside rendering, so camera changes made by the probe update are queued as well.
    if (m_Functions.updateReflectionProbes != nullptr)
        m_Functions.updateReflectionProbes();
    m_InsideRendering = false;
    ProcessPendingCameras();
}

RenderManager::DisplayQueries& RenderManager::GetDisplayQueries()
{
    static DisplayQueries queries;
    return queries;
}

// Without a query installed there is one display, and by the next function's default display 0 is
// the one that renders cameras.
int RenderManager::GetConnectedDisplayCount()
{
    const DisplayQueries& queries = GetDisplayQueries();
    return queries.connectedDisplayCount != nullptr ? queries.connectedDisplayCount() : 1;
}

bool RenderManager::DisplayRendersCameras(int display)
{
    const DisplayQueries& queries = GetDisplayQueries();
    return queries.rendersCameras != nullptr ? queries.rendersCameras(display) : display == 0;
}

void RenderManager::RenderCameras(int display)
{
    m_InsideRendering = true;
    const std::vector<int32_t> cameras = m_OnscreenCameras;
    for (int32_t id : cameras)
    {
        Camera* camera = ResolveCamera(id);
        if (camera == nullptr || camera->GetTargetDisplay() != display || display >= GetConnectedDisplayCount() ||
            !DisplayRendersCameras(display))
            continue;
        m_CurrentCamera = id;
        if (camera->GetEnabled() && m_Functions.isStereoEnabled != nullptr && m_Functions.isStereoEnabled(*camera))
        {
            if (m_Functions.renderStereo != nullptr)
                m_Functions.renderStereo(*camera, kRenderFlagDefault);
        }
        else
        {
            // A disabled camera comes here too, and RenderOneCamera returns without drawing it.
            RenderOneCamera(*camera);
        }
        // Runs between cameras, after RenderOneCamera has synced its culling jobs.
        GetRendererScene().ProcessPendingRemovals();
    }
    m_InsideRendering = false;
    ProcessPendingCameras();
}

void RenderManager::UpdateCameraAspects()
{
    for (int32_t id : m_OnscreenCameras)
        if (Camera* camera = ResolveCamera(id))
            camera->ResetAspectIfImplicit();
}

void RenderManager::ClearIntermediateRenderers()
{
    GetRendererScene().UpdateDirtyBounds();
    for (const std::vector<int32_t>* list : {&m_OffscreenCameras, &m_OnscreenCameras})
        for (int32_t id : *list)
            if (Camera* camera = ResolveCamera(id))
                camera->GetIntermediateRenderers().Clear(0);
}

void RenderManager::AddCustomRenderable(int queue, Renderable* renderable)
{
    m_CustomRenderables.emplace(queue, renderable);
}

void RenderManager::RemoveCustomRenderable(Renderable* renderable)
{
    // Removes the renderable from whichever queues hold it; erase returns the next iterator, which
    // keeps the walk valid.
    for (auto it = m_CustomRenderables.begin(); it != m_CustomRenderables.end();)
        it = it->second == renderable ? m_CustomRenderables.erase(it) : std::next(it);
}

// On-screen cameras come first, disabled ones included. During rendering, queued additions are
// missing and queued removals are still listed.
std::vector<Camera*> RenderManager::GetAllCameras() const
{
    std::vector<Camera*> cameras;
    for (const std::vector<int32_t>* list : {&m_OnscreenCameras, &m_OffscreenCameras})
        for (int32_t id : *list)
            if (Camera* camera = ResolveCamera(id))
                cameras.push_back(camera);
    return cameras;
}
