// The texture standing for the main surface: made once by the screen
// manager, sized by the shell, silent towards the device, and leaving only
// the ID mapping behind when destroyed.
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Textures/LowerResBlitTexture.h"
#include "tests/Runtime/Textures/Objects/TextureObjectTestSupport.h"

namespace
{
// A screen manager with a constant size of 750 x 1334, enough to ask it for the blit texture
// without a real screen.
class FixedScreen : public ScreenManager
{
public:
    int GetWidth() const override { return 750; }
    int GetHeight() const override { return 1334; }
};

class LowerResBlitTextureTest : public TextureObjectTest
{
};

TEST_F(LowerResBlitTextureTest, TheScreenManagerMakesItOnceHiddenAndUnsaved)
{
    FixedScreen screen;
    Object* first = screen.GetLowerResBlitTexture();
    auto* texture = dynamic_cast<LowerResBlitTexture*>(first);
    ASSERT_NE(texture, nullptr);
    // The texture joins the fixture's list of made objects, and the second request must return
    // this same object instead of a new one.
    made.push_back(texture);
    EXPECT_EQ(screen.GetLowerResBlitTexture(), first);
    // The object is a LowerResBlitTexture but reports the class ID of the base Texture.
    EXPECT_EQ(texture->GetClassID(), Texture::kClassID);
    EXPECT_EQ(texture->GetHideFlags(), 61u);
    EXPECT_EQ(texture->GetDimension(), 2);
    EXPECT_FALSE(texture->HasMipMap());
    // Extraction is refused even with a null image, so the image must not be touched first.
    EXPECT_FALSE(texture->ExtractImage(nullptr, 0, false, 0));
}

TEST_F(LowerResBlitTextureTest, SurfaceSizeSetsTexelSizeAndSettingsStaySilent)
{
    auto* texture = dynamic_cast<LowerResBlitTexture*>(CreateLowerResBlitTexture());
    made.push_back(texture);
    // The size is the same in both passes and only the flag changes. The sign of the vertical
    // texel size must therefore be worked out on each call: -1/1334 with the flag, 1/1334 without.
    for (bool metal : {true, false})
    {
        texture->SetSurfaceSize(750, 1334, metal);
        EXPECT_EQ(texture->GetGLWidth(), 750);
        EXPECT_EQ(texture->GetGLHeight(), 1334);
        EXPECT_FLOAT_EQ(texture->GetTexelSizeX(), 1.0f / 750);
        EXPECT_FLOAT_EQ(texture->GetTexelSizeY(), metal ? -1.0f / 1334 : 1.0f / 1334);
    }
    // After this the settings must be stored and readable, yet no sampler call may reach the
    // device.
    device.ClearCalls();
    texture->SetFilterMode(0);
    texture->SetWrapMode(1);
    EXPECT_EQ(texture->GetFilterMode(), 0);
    EXPECT_EQ(texture->GetWrapMode(), 1);
    EXPECT_TRUE(device.CallsNamed("SetTextureParams").empty());
}

TEST_F(LowerResBlitTextureTest, DestructionRemovesOnlyTheMapping)
{
    CreateTextureIdMap();
    // The texture is left out of the fixture's list because the test destroys it itself.
    Object* texture = CreateLowerResBlitTexture();
    const TextureID id = dynamic_cast<Texture*>(texture)->GetTextureID();
    // The arbitrary value 1234 gives the destruction something to remove; afterwards the lookup
    // returns 0, meaning not found.
    TextureIdMapRegister(id, 1234);
    DestroySingleObject(texture);
    EXPECT_EQ(TextureIdMapFind(id), 0);
    DestroyTextureIdMap();
}
}
