// What the clean-up after a scene load needs of libraries above the loading
// code: the temporary render textures nothing uses released, and the
// renderers the load changed brought into the scene before the next frame
// reads it. The textures and the renderers install these when their classes
// are registered; with none installed the step is skipped.
#pragma once

struct SceneLoadCleanupHooks
{
    void (*releaseUnusedRenderTextures)() = nullptr;
    void (*updateRenderers)() = nullptr;
};

// The hooks the clean-up reads, all null at start.
SceneLoadCleanupHooks& GetSceneLoadCleanupHooks();
