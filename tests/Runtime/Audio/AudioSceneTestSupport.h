// Scenes for the audio component tests: GameObjects with a Transform, a
// time manager on a fixed frame step, clips made from our own sounds, and
// the frame step that moves time, updates audio and renders the frame.
#pragma once

#include <string>
#include <vector>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/TimeManager.h"
#include "tests/Runtime/Audio/AudioTestSupport.h"

class AudioSceneTest : public AudioManagerTest
{
protected:
    static constexpr float kFrameSeconds = 0.02f;

    void SetUp() override;
    void TearDown() override;

    Kovex::GameObject& MakeObject(const char* name, const Vector3f& position);
    // Adds the component before activation; the caller activates.
    template <class T>
    T& Add(Kovex::GameObject& gameObject, int classID)
    {
        T* component = dynamic_cast<T*>(Object::Produce(classID, 0, MemLabel::BaseObject, kCreateObjectDefault));
        component->Reset();
        gameObject.AddComponentInternal(component);
        m_Components.push_back(component);
        return *component;
    }
    void Activate(Kovex::GameObject& gameObject);
    AudioSource& MakeSource(const char* name, const Vector3f& position, AudioClip* clip);
    AudioListener& MakeListener(const Vector3f& position);
    AudioClip& MakeClip(const char* name, const std::vector<float>& samples, int channels = 1);
    void MoveTo(Kovex::GameObject& gameObject, const Vector3f& position);
    // One frame: the audio update, then the frame's samples (interleaved
    // stereo).
    std::vector<float> Step();

    TimeManager* m_Time = nullptr;
    std::vector<Kovex::GameObject*> m_Objects;
    std::vector<Object*> m_Components;
    std::vector<AudioClip*> m_Clips;
};
