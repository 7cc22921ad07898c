// How the OpenGL ES device renders with the shell: its context is the main
// display's (in the sharegroup of the context the API choice made), its
// present shows every display, and when it goes the displays forget the
// engine surfaces it frees.
#pragma once

#include <memory>

class EAGLContext;

// Installed when an OpenGL ES API is chosen; removed for any other.
void InstallGLESContextHooks();
void RemoveGLESContextHooks();

// The main display's surface is made and its context made current; the
// cameras that follow the screen's aspect take it again.
std::shared_ptr<EAGLContext> CreateMasterGraphicsContext();
void PresentGLESFrame();
void KovexGLESReleaseBackBufferState();
