// What the texture object tests share: the object model with the texture
// classes, a recording device made current for each test, and textures made
// and destroyed by the fixture.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Textures/Texture2D.h"
#include "tests/support/GfxDevice/RecordingGfxDevice.h"

class TextureObjectTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    Texture2D* MakeTexture2D(const char* name = "");
    // An object of a texture class, destroyed with the test.
    template <class T>
    T* Make()
    {
        T* texture = dynamic_cast<T*>(Object::Produce(T::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
        made.push_back(texture);
        return texture;
    }
    // Sets the device's non-power-of-two support (0 none, 1 restricted,
    // 2 full) and maximum texture size for this test.
    void SetCaps(int npot, int maxTextureSize = 4096);

    static RecordingGfxDevice& SharedDevice();
    RecordingGfxDevice& device = SharedDevice();
    std::vector<Object*> made;

private:
    int savedNpot = 0, savedMaxTextureSize = 0;
};
