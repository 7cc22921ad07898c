// The engine side of the seam with the shell. The shell never touches engine
// objects: it calls these plain functions, and they keep the little state
// that lives on the engine side: the pending application-event flags the
// shell raises from its callbacks and the player loop consumes once a
// frame, and the mounted asset-catalog handler. Main thread only.
#pragma once

#include <cstdarg>
#include <cstdint>

// Rendering API codes of the shell.
enum
{
    apiOpenGLES2 = 2,
    apiOpenGLES3 = 3,
    apiMetal = 4,
};

// Start-up and shut-down. The start-up steps print their failure and end
// the process with exit code 1.
void KovexInitRuntime(int argc, char** argv);
void KovexInitApplicationNoGraphics(const char* bundlePath);
void KovexInitApplicationGraphics();
void KovexLoadApplication();
void KovexCleanupPlayer();
void KovexRegisterLogHandler(int (*hook)(int level, const char* format, va_list args), int unused);
int KovexRegisterRenderingPlugin(void (*deviceEvent)(void* device, int32_t renderer, int32_t event),
                                 void (*renderEvent)(int32_t eventID));
int KovexClassPostInitArgument();

// The shell's part of start-up and quitting, installed by the shell: the
// graphics device has just been made; scripts asked to quit and the engine
// is cleaned up (without a handler the process ends with code 0).
void KovexSetGfxInitedCallback(void (*callback)());
void KovexSetApplicationQuitHandler(void (*handler)());

// Frames.
void KovexPlayerLoop();
void KovexPlayerLoopOnce(bool editorStyle);
void KovexFinishRendering();

// Pause, focus and the pending application events.
void KovexPause(int pause);
bool KovexIsPaused();
void KovexWillPause();
void KovexWillResume();
void KovexSetPlayerFocus(int focus);
void KovexNotifyDisplayListChanged();
void KovexNotifyBannerActionFinished();
void KovexNotifyBannerLoaded();
void KovexNotifyBannerFailed();
void KovexNotifyInterstitialLoaded();
void KovexNotifyInterstitialActionBegins();
// Handles each raised flag once, in the fixed order, and lowers it.
void DeliverPendingApplicationEvents();

// The shell API codes of the build settings' graphics APIs in list order
// (16 Metal, 11 OpenGL ES 3, 8 OpenGL ES 2, others skipped), at most
// capacity of them; OpenGL ES 2 alone when none results.
int KovexSelectRenderingAPIs(int capacity, int* apis);
// Of the build settings' list given directly (the table behind the above).
int KovexSelectRenderingAPIsFrom(const int32_t* renderers, int count, int capacity, int* apis);
bool KovexDisplayRendersCameras(int display);
// The Info.plist's "UILaunchStoryboardName"; null when absent.
const char* KovexLaunchStoryboardName();
