/*
 * Gives the camera capture four callbacks that work on one heap-allocated CMVideoSampling, passed
 * around as a void pointer from open to close. The three that make or drop textures hold the
 * shell's device meanwhile.
 */
#include "Classes/CameraFrameTextures.h"

#include "Classes/CVTextureCache.h"
#include "Runtime/Platform/iOS/ShellGLESDevice.h"
#include "Runtime/Textures/CameraCapture.h"

namespace
{
CMVideoSampling* SamplingOf(void* sampling)
{
    return static_cast<CMVideoSampling*>(sampling);
}

void* OpenSampling()
{
    ScopedShellGLESDevice device;
    auto* sampling = new CMVideoSampling;
    InitVideoSampling(sampling);
    return sampling;
}

intptr_t SampleFrame(void* sampling, const CMSampleBufferRef& frame)
{
    ScopedShellGLESDevice device;
    // The size is fetched and dropped, as the callback answers the texture alone.
    int width = 0, height = 0;
    return SampleVideoFrame(SamplingOf(sampling), frame, &width, &height);
}

bool IsFlipped(void* sampling)
{
    // Answers for the last sampled frame, and false before there is one.
    return KovexIsCVTextureFlipped(SamplingOf(sampling)->cvTextureCacheTexture);
}

// The cache deletes its textures on its context, so the device is taken here too.
void CloseSampling(void* sampling)
{
    ScopedShellGLESDevice device;
    ReleaseVideoSampling(SamplingOf(sampling));
    delete SamplingOf(sampling);
}
} // namespace

void InstallCameraFrameTextures()
{
    SetCameraFrameTextureSource({&OpenSampling, &SampleFrame, &IsFlipped, &CloseSampling});
}

void RemoveCameraFrameTextures()
{
    SetCameraFrameTextureSource({});
}
