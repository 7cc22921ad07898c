// The frame's steps that libraries above the player loop provide: the loop
// is linked below the cameras, textures, renderers, input and the shell's
// platform layer, so each of them installs its entries here when its classes
// are registered (an entry already set, by a test or a host of its own, is
// kept). The loop calls an entry at its place when set and skips it when
// null. Unlike the numbered hooks (PlayerLoop.h), these carry their own
// signatures and are also called by screen capture.
//
// Left null in this tree, as no library provides them: the legacy network
// managers and shader reloads. The cameras install the managed mouse-event
// dispatch. The screen
// manager is below the loop, so the loop applies a requested resolution
// itself.
#pragma once

struct PlayerLoopSteps
{
    // Frame start.
    void (*updateVisibilityStates)() = nullptr;          // cameras: the renderer scene's visibility
    void (*collectRenderTextures)(int frames) = nullptr; // textures: the temporary pool's ageing
    void (*deliverApplicationEvents)() = nullptr;        // the shell's queued application events
    bool (*getGUIFlag)() = nullptr;                      // input: the input manager's GUI flag (false when null)

    // Updates.
    void (*sendMouseEvents)(int argument) = nullptr; // the managed mouse-event dispatch
    void (*updateNetworkManagers)() = nullptr;       // the legacy network managers
    void (*updateProceduralTextures)() = nullptr;    // substance: only while procedural textures exist
    void (*updateRenderers)() = nullptr;             // renderers: the per-frame update list
    void (*updateSkinnedMeshes)() = nullptr;         // renderers: skinning without cloth

    // Rendering.
    void (*renderTextureCameras)() = nullptr;     // cameras that render into textures
    void (*activateBackBuffer)() = nullptr;       // textures: no render texture active
    void (*renderCameras)(int display) = nullptr; // the cameras of a display

    // Screen capture at a super-size factor (cameras and textures).
    // Every camera's projection offset by sub-pixel amounts (x, y) from
    // the projection it had before the first offset.
    void (*offsetCameraProjections)(float x, float y) = nullptr;
    // Projections back to what they were before the first offset.
    void (*restoreCameraProjections)() = nullptr;
    // Mip-map bias of mip-mapped 2D textures lowered by 1 + log2(factor),
    // anisotropy limits (16, 16); and everything put back.
    void (*sharpenTextures)(int factor) = nullptr;
    void (*restoreTextures)() = nullptr;

    // End of frame.
    void (*clearIntermediateRenderers)() = nullptr; // cameras: one-frame renderers dropped
    void (*processShaderReloads)() = nullptr;
    void (*deliverGameCenterCallback)() = nullptr; // the shell's one queued Game Center reply
};

// The registry the loop reads, all null at start.
PlayerLoopSteps& GetPlayerLoopSteps();
