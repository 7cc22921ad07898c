// The texture object fixture on the OpenGL ES device (llvmpipe) in place of
// the recording device, with the GL name behind a texture.
#pragma once

#include <memory>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "platform/gles/GLES.h"
#include "tests/Runtime/Textures/Objects/TextureObjectTestSupport.h"

class TextureGLESTest : public TextureObjectTest
{
protected:
    void SetUp() override
    {
        TextureObjectTest::SetUp();
        gles = std::make_unique<GfxDeviceGLES>();
        ASSERT_TRUE(gles->Init(2));
        SetGfxDevice(gles.get());
        SetRealGfxDevice(gles.get());
    }
    void TearDown() override
    {
        for (Object* object : made)
            DestroySingleObject(object);
        made.clear();
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
        gles.reset();
        TextureObjectTest::TearDown();
    }

    GLuint NameOf(const Texture& texture)
    {
        return GLuint(reinterpret_cast<uintptr_t>(gles->GetNativeTexturePointer(texture.GetTextureID())));
    }

    std::unique_ptr<GfxDeviceGLES> gles;
};
