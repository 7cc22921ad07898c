// A render-loop test drawing through the OpenGL ES device on llvmpipe: the
// fixture's objects go first, then the scene's device and surfaces.
// Fixtures with more to undo between the two call RenderLoopTest::TearDown,
// undo theirs, then scene.Close().
#pragma once

#include "tests/Runtime/Camera/RenderLoops/RenderLoopTestSupport.h"
#include "tests/support/GLESScene/GLESScene.h"

class RenderLoopGLESTest : public RenderLoopTest
{
protected:
    [[nodiscard]] bool OpenScene(const GLESScene::Options& options)
    {
        if (!scene.Open(options))
            return false;
        gles = &scene.Device();
        colour = scene.Colour();
        depth = scene.Depth();
        return true;
    }
    void TearDown() override
    {
        RenderLoopTest::TearDown();
        scene.Close();
    }

    GLESScene scene;
    GfxDeviceGLES* gles = nullptr;
    RenderSurfaceHandle colour, depth;
};
