/*
 * Fills and clears the table of shell hooks for OpenGL ES and holds the functions it points to.
 * Making the context goes through the main display, presenting goes on to the shell's present
 * callback, and releasing walks the displays before the shell's own record of engine surfaces is
 * dropped.
 */
#include "Classes/GLESContextHooks.h"

#include "Classes/DisplayManager.h"
#include "Classes/KovexAppController.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/opengles/ExternalSurfacesGLES.h"
#include "Runtime/Platform/iOS/ShellGLESDevice.h"
#include "platform/gles/EAGLContext.h"

void InstallGLESContextHooks()
{
    ShellHooksGLES& hooks = GetShellHooksGLES();
    hooks.createMasterGraphicsContext = &CreateMasterGraphicsContext;
    hooks.presentFrame = &PresentGLESFrame;
    hooks.releaseBackBufferState = &KovexGLESReleaseBackBufferState;
}

void RemoveGLESContextHooks()
{
    // Assigning a fresh table resets every hook at once.
    GetShellHooksGLES() = ShellHooksGLES();
}

std::shared_ptr<EAGLContext> CreateMasterGraphicsContext()
{
    // Stays null without a master context; the camera aspects are updated even then.
    std::shared_ptr<EAGLContext> context;
    if (KovexGetMasterEAGLContext())
    {
        KovexInitMainDisplayRendering();
        context = KovexGetMainDisplayEAGLContext();
        if (context)
            KovexSetCurrentEAGLContext(context);
    }
    // Cameras made before graphics took the screen size of then.
    if (RenderManager* renderManager = GetRenderManagerIfCreated())
        renderManager->UpdateCameraAspects();
    return context;
}

void PresentGLESFrame()
{
    KovexCallbackPresent();
}

void KovexGLESReleaseBackBufferState()
{
    DisplayManager::Instance().enumerateDisplaysWithBlock(
        [](DisplayConnection& display)
        {
            if (KovexDisplaySurfaceGLES* surface = display.surfaceGLES())
                ForgetSurfaceBuffersGLES(*surface);
        });
    ForgetShellEngineSurfaces();
}
