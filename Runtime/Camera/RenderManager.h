// The registry of the cameras that take part in rendering and the driver of
// the per-frame camera loops: enabled cameras in drawing order, split into
// those that draw into textures and those that draw to a display. Lists
// hold instance IDs; changes made while a loop runs wait until it ends.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/Objects/BehaviourManager.h"

class Camera;
struct CullResults;
struct RenderNodeQueue;
struct ShaderPassContext;

// An object that is not a renderer but draws among them at a render queue.
class Renderable
{
public:
    virtual ~Renderable() = default;
    // Appends the one node that stands for all it draws: value in its first
    // field, marked as a renderable's node, pointing back to this object.
    virtual void AddAsRenderNode(RenderNodeQueue& queue, int value) = 0;
    // Draws for the camera that was culled into results.
    virtual void Render(const CullResults& results, ShaderPassContext& context) = 0;
};

// How one camera of a loop is culled and rendered; the rendering sequence
// installs them. Without them the loops only walk the lists.
struct CameraRenderFunctions
{
    void (*cullDefault)(Camera& camera, CullResults& results) = nullptr;
    void (*renderCulled)(Camera& camera, CullResults& results, uint32_t renderFlags) = nullptr;
    void (*renderStereo)(Camera& camera, uint32_t renderFlags) = nullptr;
    bool (*isStereoEnabled)(const Camera& camera) = nullptr;
    void (*updateReflectionProbes)() = nullptr;
};

const uint32_t kRenderFlagDefault = 2;

class RenderManager
{
public:
    RenderManager();
    ~RenderManager();

    void AddCamera(Camera* camera);
    void RemoveCamera(Camera* camera);
    void RenderOffscreenCameras();
    void RenderCameras(int display);
    Camera* GetCurrentCamera() const;
    void SetCurrentCamera(Camera* camera);
    void UpdateCameraAspects();
    // Without graphics output: bounds refreshed and every camera's
    // one-frame renderers dropped.
    void ClearIntermediateRenderers();

    void AddCustomRenderable(int queue, Renderable* renderable);
    void RemoveCustomRenderable(Renderable* renderable);
    const std::multimap<int, Renderable*>& GetCustomRenderables() const { return m_CustomRenderables; }

    // Script behaviours whose "OnRenderObject" runs once per camera render,
    // after the lens flares; they link and unlink their own nodes.
    void AddScriptRenderCallback(BehaviourListNode& node) { m_ScriptRenderCallbacks.push_back(node); }
    void InvokeScriptRenderCallbacks();
    bool HasScriptRenderCallbacks() const { return !m_ScriptRenderCallbacks.empty(); }

    const std::vector<int32_t>& GetOnscreenCameras() const { return m_OnscreenCameras; }
    const std::vector<int32_t>& GetOffscreenCameras() const { return m_OffscreenCameras; }
    // On-screen cameras first, then off-screen ones; unresolved IDs skipped.
    std::vector<Camera*> GetAllCameras() const;
    bool IsInsideRendering() const { return m_InsideRendering; }

    void SetCameraRenderFunctions(const CameraRenderFunctions& functions) { m_Functions = functions; }
    const CameraRenderFunctions& GetCameraRenderFunctions() const { return m_Functions; }
    // What the platform says of its displays; an empty entry means one
    // display, which renders cameras, at the screen's size.
    struct DisplayQueries
    {
        int (*connectedDisplayCount)() = nullptr;
        bool (*rendersCameras)(int display) = nullptr;
        // The rendering size of a display; false when it is not there.
        bool (*renderingSize)(int display, int& width, int& height) = nullptr;
    };
    static DisplayQueries& GetDisplayQueries();
    static int GetConnectedDisplayCount();
    static bool DisplayRendersCameras(int display);

    // Culls and renders one enabled camera now (a script's Camera.Render).
    void RenderOneCamera(Camera& camera);

private:
    void ProcessPendingCameras();

    int32_t m_CurrentCamera = 0;
    std::vector<int32_t> m_OnscreenCameras;
    std::vector<int32_t> m_OffscreenCameras;
    std::vector<int32_t> m_CamerasToAdd;
    std::vector<int32_t> m_CamerasToRemove;
    bool m_InsideRendering = false;
    std::multimap<int, Renderable*> m_CustomRenderables;
    BehaviourList m_ScriptRenderCallbacks;
    CameraRenderFunctions m_Functions;
};

RenderManager& GetRenderManager();
// Without making it: null before the engine's start-up made it.
RenderManager* GetRenderManagerIfCreated();
