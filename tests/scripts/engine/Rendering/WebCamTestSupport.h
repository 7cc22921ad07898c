// What the webcam texture tests share: the AR kit's back camera handed to
// the media layer's capture device, filming the kit's target picture under
// a moving perspective (small, so that each frame is quick to make), and a
// GL texture's pixels read back through a framebuffer.
#pragma once

#include <GLES3/gl3.h>

#include <string>
#include <vector>

#include "platform/ar/CaptureCameras.h"
#include "platform/ar/TargetPicture.h"
#include "platform/media/AVCaptureDevice.h"

// An empty error when the camera was handed over.
inline std::string UseTheKitsCamera(int width, int height)
{
    ar::CameraDescription camera;
    camera.openSource = [width, height]
    {
        ar::SequenceSettings settings;
        settings.width = width;
        settings.height = height;
        settings.frameCount = 30;
        settings.firstVisibleFrame = 0;
        return ar::makeSequenceSource(ar::PerspectiveSequence(ar::makeTargetPicture(), settings));
    };
    ar::CameraSettings settings;
    settings.cameras = {camera};
    std::string error;
    AVCaptureDevice::setCameras(ar::captureCamerasOf(settings, 25, error));
    return error;
}

// Empty when the device could not read the texture.
inline std::vector<uint8_t> TexturePixels(GLuint texture, int width, int height)
{
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    return glGetError() == GL_NO_ERROR ? pixels : std::vector<uint8_t>{};
}
