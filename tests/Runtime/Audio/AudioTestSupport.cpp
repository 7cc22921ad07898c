/*
 * Provides the fixture that the engine audio tests share, and registers the environment they run
 * in. SetUp turns on the kit's offline rendering, makes the data folder and installs a new audio
 * manager as the global one. Start awakens it as a separate step, so a test can change the
 * manager's fields in between. Stop takes it all down and may be called in mid-test: TearDown
 * calls it again, and it returns early once the manager is gone.
 */
#include "tests/Runtime/Audio/AudioTestSupport.h"

#include <sys/stat.h>

#include <cerrno>

#include "Runtime/Audio/AudioRegistration.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Core/Modules/IAudio.h"
#include "Runtime/Core/Startup/ModuleLifecycle.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/ObjectModelStartup.h"
#include "Runtime/Player/Startup/RegisteredClasses.h"
#include "tests/support/audio/TestSounds.h"
#include "tests/support/Startup/EngineTestEnvironment.h"

namespace
{
// The file system first: the audio module reads through it.
class AudioEnvironment : public EngineTestEnvironment
{
public:
    AudioEnvironment() : EngineTestEnvironment(kEngineModules, &RegisterAudioClasses, &RegisterAudioMessages) {}

protected:
    void SetUpFirst() override { CreateFileSystem(); }
};

::testing::Environment* const g_AudioEnvironment = ::testing::AddGlobalTestEnvironment(new AudioEnvironment);
}

void AudioManagerTest::SetUp()
{
    FMOD::SetOfflineRendering(true);
    FMOD::SetDeviceProfile(FMOD::DeviceProfile());
    ASSERT_FALSE(m_Temporary.path().empty());
    // Clips of no file name their sounds in the data folder, as built levels do.
    m_Bundle.Set(m_Temporary.path());
    m_Folder = m_Temporary.path() + "/Data";
    // EEXIST is accepted because a test may call Stop and then SetUp again, which finds the folder
    // of the first round.
    ASSERT_TRUE(::mkdir(m_Folder.c_str(), 0700) == 0 || errno == EEXIST);
    m_Manager =
        dynamic_cast<AudioManager*>(Object::Produce(kClassAudioManager, 0, MemLabel::BaseObject, kCreateObjectDefault));
    ASSERT_NE(m_Manager, nullptr);
    m_Manager->Reset();
    SetGlobalManager(kAudioManager, m_Manager);
}

void AudioManagerTest::TearDown()
{
    Stop();
}

void AudioManagerTest::Start()
{
    m_Manager->AwakeAfterLoad(0);
}

void AudioManagerTest::Stop()
{
    if (m_Manager == nullptr)
        return;
    // The manager stays reachable while it closes the kit.
    DestroySingleObject(m_Manager);
    // The slot is cleared only if it still names this manager. The pointer is compared here, not
    // followed, as its object is already destroyed.
    if (GetGlobalManager(kAudioManager) == m_Manager)
        SetGlobalManager(kAudioManager, nullptr);
    m_Manager = nullptr;
    FMOD::SetOfflineRendering(false);
    FMOD::SetDeviceProfile(FMOD::DeviceProfile());
    SetAudioConfigurationChangedInvoker(nullptr);
}

std::string AudioManagerTest::WriteSound(const char* name, const std::vector<float>& samples, int rate, int channels)
{
    const std::string path = m_Folder + "/" + name;
    EXPECT_TRUE(testsounds::WriteWav(path, samples, rate, channels));
    return path;
}

std::vector<float> AudioManagerTest::Render(unsigned int frames)
{
    // Two floats for each frame: 100 frames give 200 floats, and frame 50 starts at index 100.
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    EXPECT_EQ(m_Manager->GetFMODSystem()->renderOffline(out.data(), frames), FMOD_OK);
    return out;
}

void AudioManagerTest::Frame()
{
    ASSERT_NE(GetIAudio(), nullptr);
    GetIAudio()->Update();
}
