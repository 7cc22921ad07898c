/*
 * Puts a recording graphics device in place of the real one around each test. The device is one
 * shared object, so setup clears its calls, and teardown puts back the capabilities setup saved.
 * Objects listed in `made` belong to the fixture, which destroys them.
 */
#include "tests/Runtime/Textures/Objects/TextureObjectTestSupport.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/ObjectModelStartup.h"
#include "Runtime/Player/Startup/RegisteredClasses.h"
#include "tests/support/Startup/EngineTestEnvironment.h"

namespace
{
::testing::Environment* const g_TextureObjectEnvironment =
    ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment(kInitCallbacks, &RegisterTextureClasses));
}

RecordingGfxDevice& TextureObjectTest::SharedDevice()
{
    // Allocated once and left undeleted, so it outlives every fixture that holds a reference to
    // it.
    static RecordingGfxDevice* device = new RecordingGfxDevice();
    return *device;
}

void TextureObjectTest::SetUp()
{
    savedNpot = GetGraphicsCaps().npot;
    savedMaxTextureSize = GetGraphicsCaps().maxTextureSize;
    SetCaps(2);
    device.ClearCalls();
    SetGfxDevice(&device);
    SetRealGfxDevice(&device);
}

void TextureObjectTest::TearDown()
{
    // Objects go first, while the device is still current, so that device calls made by their
    // destruction have somewhere to go.
    for (Object* object : made)
        DestroySingleObject(object);
    made.clear();
    SetRealGfxDevice(nullptr);
    SetGfxDevice(nullptr);
    GetGraphicsCaps().npot = savedNpot;
    GetGraphicsCaps().maxTextureSize = savedMaxTextureSize;
}

void TextureObjectTest::SetCaps(int npot, int maxTextureSize)
{
    GetGraphicsCaps().npot = npot;
    GetGraphicsCaps().maxTextureSize = maxTextureSize;
}

Texture2D* TextureObjectTest::MakeTexture2D(const char* name)
{
    Texture2D* texture =
        dynamic_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
    texture->SetName(name);
    made.push_back(texture);
    return texture;
}
