// The texture object fixture on the OpenGL ES device (llvmpipe) in place of
// the recording device, with the GL name behind a texture.
#pragma once

#include <memory>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "platform/gles/GLES.h"
#include "tests/Runtime/Textures/Objects/TextureObjectTestSupport.h"
#include "tests/support/GLESScene/GLESScene.h"

class TextureGLESTest : public TextureObjectTest
{
protected:
    void SetUp() override
    {
        TextureObjectTest::SetUp();
        ASSERT_TRUE(scene.Open({}));
        gles = &scene.Device();
    }
    void TearDown() override
    {
        for (Object* object : made)
            DestroySingleObject(object);
        made.clear();
        scene.Close();
        TextureObjectTest::TearDown();
    }

    GLuint NameOf(const Texture& texture)
    {
        return GLuint(reinterpret_cast<uintptr_t>(gles->GetNativeTexturePointer(texture.GetTextureID())));
    }

    GLESScene scene;
    GfxDeviceGLES* gles = nullptr;
};
