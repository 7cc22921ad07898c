/*
 * Boots the AR level with the device's folder cache cleared and web requests on the iPhone
 * backend, then steps it by hand. Tests take the player from StartedPlayer, make an enumerator
 * with CallStaging, start it as a coroutine and run frames until Loads shows the plugin's new
 * call.
 */
#include "tests/scripts/app/Scene/VideoStagingFixture.h"

#include "Runtime/Networking/WebRequest/WWW.h"
#include "Runtime/Platform/iOS/DeviceQueries.h"
#include "Runtime/Platform/iOS/iPhoneWWW.h"

namespace AppScripts::Testing
{
void VideoStagingLevelTest::SetUp()
{
    // The documents folder is read once and kept: read again in the sandbox.
    KovexResetDeviceQueryCache();
    SetWWWBackend(&CreateIPhoneWWW);
    ArSceneLevelTest::SetUp();
}

void VideoStagingLevelTest::TearDown()
{
    // The player ends while its web backend is still set; the cache is cleared last, so no later
    // read gets this sandbox's path.
    ArSceneLevelTest::TearDown();
    SetWWWBackend(nullptr);
    KovexResetDeviceQueryCache();
}

TargetVideoPlaybackObject* VideoStagingLevelTest::StartedPlayer()
{
    RunFrames(3);
    auto* player = KovexEngine::Object_FindObjectOfTypeT<TargetVideoPlaybackObject>();
    EXPECT_NE(player, nullptr);
    EXPECT_EQ(PersistentPath(), m_Sandbox.documents());
    return player;
}

void VideoStagingLevelTest::RunFrames(int count)
{
    for (int frame = 0; frame < count; ++frame)
    {
        PlayerLoop(false, true, nullptr);
        m_Clock->advance(1.0 / 30.0);
    }
}

std::string VideoStagingLevelTest::PersistentPath()
{
    return zarvik::Utf8Of(KovexEngine::Application_get_persistentDataPath(nullptr, nullptr));
}

ZarvikObject* VideoStagingLevelTest::CallStaging(TargetVideoPlaybackObject* player, const char* method,
                                                 const char* argument)
{
    const ZarvikMethod* found = zarvik_class_get_method_from_name(TargetVideoPlaybackObject::zarvik_class, method, 1);
    EXPECT_NE(found, nullptr) << method;
    // ASSERT needs a void function, so after the EXPECT the null return has to be explicit.
    if (found == nullptr)
        return nullptr;
    void* args[] = {zarvik_string_new(argument)};
    ZarvikException* thrown = nullptr;
    ZarvikObject* made = zarvik_runtime_invoke(found, player, args, &thrown);
    EXPECT_EQ(thrown, nullptr) << method;
    return made;
}

std::string VideoStagingLevelTest::ExceptionText(ZarvikException* exception)
{
    return std::string(zarvik_class_get_name(exception->header.klass)) + ": " + zarvik::Utf8Of(exception->message);
}

std::vector<std::string> VideoStagingLevelTest::Loads()
{
    // A snapshot: call again after running frames to see newer loads.
    return ScriptedVideoPlugin::Get().CallsOf("Load");
}
}
