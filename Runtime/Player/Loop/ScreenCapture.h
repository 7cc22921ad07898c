// Captures the rendered screen into a PNG file, at the screen's resolution
// or, with a super-size factor n of 2 or more, at n times it: the frame is
// rendered n x n times with sub-pixel camera offsets and the tiles are
// interleaved. The shell asks before a present whether a capture is pending
// and runs it then; encoding and writing happen on a save thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class GfxDevice;

// An RGBA32 picture, bottom row first as the device reads it back.
struct CapturedImage
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// Nothing in this player asks for a capture (scripts have no call for it);
// the shell's check then always finds none.
void RequestScreenCapture(const std::string& path, int superSize);
bool IsScreenCaptureRequested();
// On the main thread, after rendering and before the present.
void CaptureScreenIfRequested();
// Reads the frame from the given device: the real one on the render thread,
// which presents there. A super-sized capture renders the frame again, which
// only the current device on the main thread can; from any other device the
// frame is captured at its own size.
void CaptureScreenIfRequested(GfxDevice* device);
// Waits for the save thread (engine release does, and a new capture).
void WaitForScreenCaptureSave();

// Writes the picture as an RGB PNG file, top row first, through the writer
// the texture library installs (its image and PNG code); false without one.
bool WriteCapturedImagePNG(const CapturedImage& image, const std::string& path);
using CapturedImagePNGWriter = bool (*)(const CapturedImage& image, const std::string& path);
void SetCapturedImagePNGWriter(CapturedImagePNGWriter writer);
