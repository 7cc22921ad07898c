// What the AR scene draws, made through the engine's script API: the AR
// camera (a perspective camera whose view matches the kit camera's
// intrinsics), the camera's picture on a quad that fills that view behind
// everything else, and the video surface a target carries, a quad lying
// on the target's printed picture. All three use the sprites' default
// shader, so each shows its texture unlit.
#pragma once

#include "platform/ar/ArTypes.h"
#include "scripts/engine/Camera.h"
#include "scripts/engine/Rendering.h"

namespace AppScripts
{
// The camera component of the AR camera's object (added when it has none),
// its field of view and aspect those of the kit camera's frames.
KovexEngine::Camera* PrepareArCamera(KovexEngine::GameObject* cameraObject, const ar::CameraIntrinsics& intrinsics);

// Shows the frame (BGRA, rows top first) on the camera's picture: a child
// of the camera named "CameraPicture" near its far plane that fills its
// view, made with its texture on the first frame. The scene's objects own
// everything, so nothing outlives the level.
void ShowCameraPicture(KovexEngine::Camera* camera, const ar::CameraIntrinsics& intrinsics, const ar::Image& frame);
// The one texel array the frames are copied through, made for the first
// frame of a size and kept while the frames keep it (null before); the
// camera's behaviour lets it go when it is destroyed.
ZarvikArray* CameraPictureTexels();
void ReleaseCameraPictureTexels();

// A child of the target's object named name: a quad over the target's
// picture (its width and height over width, in the target's x-z plane),
// uv (0, 0) at the picture's top-left corner (the plugin's frames come top
// row first), its renderer off until
// the target is found.
KovexEngine::GameObject* MakeVideoSurface(KovexEngine::Transform* target, const char* name, float width,
                                          float heightOverWidth);

// Destroys what a quad made here owns: its mesh, its material and the
// material's texture (the video's belongs to the player and stays).
void DestroyQuadAssets(KovexEngine::GameObject* quad, bool withTexture);
}
