#include "Runtime/Audio/AudioListener.h"

#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioKitCheck.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Scripting/MonoBehaviour.h"

namespace
{
const char kFilterUsedBySource[] =
    "GameObject has both an AudioSource and an AudioListener attached. While built-in filters like lowpass are "
    "instantiated separately, the custom script DSP filter components may only be used by either the AudioSource or "
    "AudioListener at a time. In this case it was attached to the AudioListener first, so it remains connected to "
    "this.";

FMOD_VECTOR ToKit(const Vector3f& v)
{
    return FMOD_VECTOR{v.x, v.y, v.z};
}

Transform* TransformOf(const Kovex::Component& component)
{
    Kovex::GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr ? dynamic_cast<Transform*>(gameObject->GetTransform()) : nullptr;
}

float InverseDeltaTime()
{
    const TimeManager* time = GetTimeManager();
    const float delta = time != nullptr ? time->GetDeltaTime() : 0.0f;
    return delta > 0.0f ? 1.0f / delta : 0.0f;
}

void OnListenerDidAddComponent(Object* receiver, int, MessageData&)
{
    AudioListener* listener = static_cast<AudioListener*>(receiver);
    if (listener->IsAddedToManager())
        listener->ApplyFilters();
}
} // namespace

Vector3f AudioWorldPosition(const Kovex::Component& component)
{
    Transform* transform = TransformOf(component);
    return transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
}

AudioListener::AudioListener(MemLabel label) : AudioBehaviour(label) {}

AudioListener::~AudioListener()
{
    m_ListenerNode.Unlink();
}

void AudioListener::RegisterMessages()
{
    GetMessageHandler().RegisterMessageCallback(kClassID, kOnDidAddComponent, &OnListenerDidAddComponent,
                                                kMessageDataNone);
}

void AudioListener::ResolveVelocityUpdateMode()
{
    if (m_VelocityUpdateMode == 0 && GetGameObjectPtr() != nullptr)
        m_VelocityUpdateMode = AudioManager::GetVelocityUpdateMode(GetGameObject());
}

void AudioListener::Update()
{
    ResolveVelocityUpdateMode();
    if (m_VelocityUpdateMode == 2)
        UpdateAttributes();
}

void AudioListener::FixedUpdate()
{
    ResolveVelocityUpdateMode();
    if (m_VelocityUpdateMode == 1)
        UpdateAttributes();
}

void AudioListener::AddToManager()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return;
    m_LastPosition = AudioWorldPosition(*this);
    manager->AddListener(*this);
    ApplyFilters();
    UpdateAttributes();
}

void AudioListener::RemoveFromManager()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveListener(*this);
}

void AudioListener::UpdateAttributes()
{
    AudioManager* manager = GetAudioManagerPtr();
    Transform* transform = TransformOf(*this);
    if (manager == nullptr || transform == nullptr)
        return;
    const Vector3f position = transform->GetPosition();
    m_WorldToLocal = transform->GetWorldToLocalMatrix();
    const Vector3f velocity = (position - m_LastPosition) * InverseDeltaTime();
    const Vector3f up = Normalize(transform->TransformDirection(Vector3f(0, 1, 0)));
    const Vector3f forward = Normalize(transform->TransformDirection(Vector3f(0, 0, 1)));
    manager->SetListenerAttributes(ToKit(position), ToKit(velocity), ToKit(up), ToKit(forward));
    m_LastPosition = position;
}

void AudioListener::ApplyFilters()
{
    Kovex::GameObject* gameObject = GetGameObjectPtr();
    AudioManager* manager = GetAudioManagerPtr();
    if (gameObject == nullptr || manager == nullptr || !IsAudioRunning())
        return;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Kovex::Component& component = gameObject->GetComponentAtIndex(i);
        FMOD::DSP* dsp = nullptr;
        if (AudioFilter* filter = dynamic_cast<AudioFilter*>(&component))
            dsp = filter->GetOrCreateDSP();
        else if (MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(&component))
            dsp = behaviour->GetOrCreateCustomFilterDSP();
        if (dsp == nullptr)
            continue;
        if (AudioCustomFilter* custom = CustomFilterOfDSP(dsp))
        {
            if (custom->m_PlayingSource != nullptr)
            {
                WarningStringObject(kFilterUsedBySource, this);
                continue;
            }
            custom->m_Listener = this;
        }
        FMOD_CHECKED_TEXT(dsp->remove(), "dsp->remove()");
        FMOD_CHECKED_TEXT(manager->GetChannelGroup_FX_IgnoreVolume()->addDSP(dsp, 0),
                          "GetAudioManager().GetChannelGroup_FX_IgnoreVolume()->addDSP(dsp, 0)");
    }
}

void AudioListener::ReleaseFilterUnits()
{
    Kovex::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        if (AudioFilter* filter = dynamic_cast<AudioFilter*>(&gameObject->GetComponentAtIndex(i)))
            filter->ReleaseDSP();
}
