/*
 * Builds small audio scenes out of engine objects and takes them apart again around each test.
 * MakeObject gives a GameObject its Transform; MakeSource and MakeListener add their component to
 * such an object and only then activate it, so the component wakes with its settings in place.
 * Objects and clips go into lists as they are made, and TearDown destroys what those lists hold.
 * Step then drives the finished scene one frame at a time.
 */
#include "tests/Runtime/Audio/AudioSceneTestSupport.h"

#include <sys/stat.h>

#include "Runtime/Objects/GameManager.h"
#include "tests/support/Objects/SceneObjects.h"

void AudioSceneTest::SetUp()
{
    AudioManagerTest::SetUp();
    m_Time =
        dynamic_cast<TimeManager*>(Object::Produce(kClassTimeManager, 0, MemLabel::BaseObject, kCreateObjectDefault));
    m_Time->Reset();
    m_Time->m_ActiveTime.m_DeltaTime = kFrameSeconds;
    SetGlobalManager(kTimeManager, m_Time);
    // The time manager is registered, with its delta pinned, before Start runs.
    Start();
}

void AudioSceneTest::TearDown()
{
    // Every object is deactivated before the first is destroyed, so none goes while a neighbour is
    // still active. Clips follow the sources that use them.
    for (Kovex::GameObject* gameObject : m_Objects)
        DeactivateComponents(*gameObject);
    for (Kovex::GameObject* gameObject : m_Objects)
        DestroyGameObject(gameObject);
    for (AudioClip* clip : m_Clips)
        DestroySingleObject(clip);
    // Unregistered before it is destroyed, so the global slot never points at a dead manager.
    SetGlobalManager(kTimeManager, nullptr);
    DestroySingleObject(m_Time);
    AudioManagerTest::TearDown();
}

Kovex::GameObject& AudioSceneTest::MakeObject(const char* name, const Vector3f& position)
{
    auto* gameObject = dynamic_cast<Kovex::GameObject*>(
        Object::Produce(kClassGameObject, 0, MemLabel::BaseObject, kCreateObjectDefault));
    gameObject->Reset();
    gameObject->SetName(name);
    auto* transform =
        dynamic_cast<Transform*>(Object::Produce(kClassTransform, 0, MemLabel::BaseObject, kCreateObjectDefault));
    transform->Reset();
    gameObject->AddComponentInternal(transform);
    transform->SetPositionAndRotation(position, Quaternionf::identity());
    m_Objects.push_back(gameObject);
    return *gameObject;
}

void AudioSceneTest::Activate(Kovex::GameObject& gameObject)
{
    gameObject.AwakeAfterLoad(0);
    gameObject.Activate();
}

AudioSource& AudioSceneTest::MakeSource(const char* name, const Vector3f& position, AudioClip* clip)
{
    Kovex::GameObject& gameObject = MakeObject(name, position);
    AudioSource& source = Add<AudioSource>(gameObject, kClassAudioSource);
    source.SetClip(clip);
    // Set before activation: a source left at its default starts playing as it wakes.
    source.m_PlayOnAwake = false;
    Activate(gameObject);
    return source;
}

AudioListener& AudioSceneTest::MakeListener(const Vector3f& position)
{
    Kovex::GameObject& gameObject = MakeObject("ears", position);
    AudioListener& listener = Add<AudioListener>(gameObject, kClassAudioListener);
    Activate(gameObject);
    return listener;
}

AudioClip& AudioSceneTest::MakeClip(const char* name, const std::vector<float>& samples, int channels)
{
    const std::string path = WriteSound(name, samples, 48000, channels);
    struct stat info
    {
    };
    stat(path.c_str(), &info);
    auto* clip =
        dynamic_cast<AudioClip*>(Object::Produce(kClassAudioClip, 0, MemLabel::BaseObject, kCreateObjectDefault));
    clip->Reset();
    clip->SetName(name);
    clip->m_Frequency = 48000;
    clip->m_Channels = channels;
    // Seconds from sample frames: 9600 stereo samples are 4800 frames, or 0.1 s. The channel count
    // divides, so it must not be zero.
    clip->m_Length = static_cast<float>(samples.size() / static_cast<size_t>(channels)) / 48000.0f;
    clip->m_LoadType = AudioClip::kDecompressOnLoad;
    clip->m_PreloadAudioData = true;
    clip->m_Resource.m_Source = name; // as stored: a name in the data folder
    clip->m_Resource.m_Size = static_cast<uint64_t>(info.st_size);
    clip->AwakeAfterLoad(0);
    m_Clips.push_back(clip);
    return *clip;
}

void AudioSceneTest::MoveTo(Kovex::GameObject& gameObject, const Vector3f& position)
{
    dynamic_cast<Transform*>(gameObject.GetTransform())->SetPosition(position);
}

std::vector<float> AudioSceneTest::Step()
{
    Frame();
    // 0.02 s at 48000 Hz is 960 frames, so 1920 floats come back.
    return Render(static_cast<unsigned int>(kFrameSeconds * 48000.0f));
}
