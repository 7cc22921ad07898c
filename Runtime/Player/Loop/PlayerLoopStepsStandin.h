// Stand-in for the frame steps of engine parts that are not in this tree yet:
// the renderer scene and render loops, skinning, the legacy
// network managers, the shell's application events and Game Center replies,
// shader reloads, the managed mouse-event
// dispatch, and the camera and texture settings screen capture changes. Each entry is called by the player loop at its
// place when set and skipped when null. When one of those parts lands, its real call replaces the entry here.
#pragma once

struct PlayerLoopStepsStandin
{
    // Frame start.
    void (*updateVisibilityStates)() = nullptr; // RendererScene::UpdateVisibilityStates
    // Installed by the texture library: the temporary pool's ageing.
    void (*collectRenderTextures)(int frames) = nullptr;
    void (*deliverApplicationEvents)() = nullptr; // DeliverPendingApplicationEvents
    // The input manager's GUI flag (false when null).
    bool (*getGUIFlag)() = nullptr;

    // Updates.
    void (*sendMouseEvents)(int argument) = nullptr; // SendMouseEvents.DoSendMouseEvents
    void (*updateNetworkManagers)() = nullptr;       // global managers 13 and 14
    void (*updateProceduralTextures)() = nullptr;    // installed by the substance library
    void (*updateRenderers)() = nullptr;             // the renderers' per-frame update list
    void (*updateSkinnedMeshes)() = nullptr;         // UpdateAllSkinnedMeshes

    // Rendering.
    void (*renderTextureCameras)() = nullptr;     // cameras that render into textures
    void (*activateBackBuffer)() = nullptr;       // RenderTexture::SetActive(none)
    void (*renderCameras)(int display) = nullptr; // RenderManager::RenderCameras

    // Screen capture at a super-size factor.
    // Every camera's projection offset by sub-pixel amounts (x, y).
    void (*offsetCameraProjections)(float x, float y) = nullptr;
    // Projections back through their viewport rectangles.
    void (*restoreCameraProjections)() = nullptr;
    // Mip-map bias of mip-mapped 2D textures lowered by 1 + log2(factor),
    // anisotropy limits (16, 16); and everything put back.
    void (*sharpenTextures)(int factor) = nullptr;
    void (*restoreTextures)() = nullptr;

    // End of frame.
    void (*clearIntermediateRenderers)() = nullptr;
    bool (*resolutionAppliedThisFrame)() = nullptr;
    void (*processShaderReloads)() = nullptr;
    void (*deliverGameCenterCallback)() = nullptr;
};

PlayerLoopStepsStandin& GetPlayerLoopStepsStandin();
