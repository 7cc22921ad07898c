// What an audio source does with its voices: starting, one-shots, stopping,
// pausing, the dry and wet groups and the filters of its GameObject.
#include <algorithm>
#include <cmath>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioKitCheck.h"
#include "Runtime/Audio/AudioMixer.h"
#include "Runtime/Audio/AudioPluginHost.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Text/FormatString.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Scripting/MonoBehaviour.h"

namespace
{
const char kCannotPlayDisabled[] = "Can not play a disabled audio source";
const char kFilterUsedByListener[] =
    "GameObject has both an AudioSource and an AudioListener attached. While built-in filters like lowpass are "
    "instantiated separately, the custom script DSP filter components may only be used by either the AudioSource or "
    "AudioListener at a time. In this case it was attached to the AudioListener first, so it remains connected to "
    "this.";

// A filter added beside a playing source processes its sound from now on.
void OnSourceDidAddComponent(Object* receiver, int, MessageData&)
{
    // The static cast holds because the callback is registered for AudioSource's class ID. A
    // source without a wet group is left alone by AttachFilters.
    static_cast<AudioSource*>(receiver)->AttachFilters();
}

void WakeOutputMixer(const PPtr<AudioMixerGroup>& output)
{
    // Both a source without an output group and a group without a mixer are valid here and wake
    // nothing.
    AudioMixerGroup* group = output;
    if (group != nullptr && group->m_AudioMixer != nullptr)
        group->m_AudioMixer->Wake();
}
} // namespace

void RegisterAudioSourceMessages()
{
    GetMessageHandler().RegisterMessageCallback(AudioSource::kClassID, kOnDidAddComponent, &OnSourceDidAddComponent,
                                                kMessageDataNone);
}

void AudioSource::AddToManager()
{
    // Play turns away a source for which IsAddedToManager is false, so that must already be true
    // when this runs. Outside play mode the source is added silently.
    if (m_PlayOnAwake && IsPlayModeActive())
        Play(0.0);
}

void AudioSource::RemoveFromManager()
{
    Stop(true);
    // A source outside the manager holds no channel groups or filter units. SetupGroups and
    // CollectFilterDSPs make them again at the next play.
    ReleaseAudioResources();
}

bool AudioSource::IsPlaying() const
{
    // The source plays as long as it holds a main voice, a filter unit that makes the sound, or a
    // one-shot entry. Pausing removes none of these, so a paused source still counts as playing.
    return !m_Channel.IsNull() || m_PlayingDSP != nullptr || !m_OneShots.empty();
}

// Resumes a paused main voice or starts a new one from the clip, or from a script filter when
// there is no clip. One-shots already sounding are not touched. The start time matters only for a
// new voice, as the resume path returns before scheduling.
void AudioSource::Play(double startTime)
{
    if (!IsAudioRunning())
        return;
    if (!IsAddedToManager())
    {
        WarningStringObject(kCannotPlayDisabled, this);
        return;
    }
    // Has to come before any voice is handled, because voices are put into m_dryGroup, which may
    // not exist until now.
    SetupGroups();
    WakeOutputMixer(m_OutputAudioMixerGroup);
    AudioClip* clip = GetClip();
    // Loading is asked for only when it was never begun. A clip in any other load state is not
    // asked again.
    if (clip != nullptr && clip->GetLoadState() == SoundHandle::kLoadStateNone)
        clip->LoadAudioData();

    if (SoundChannelInstance* voice = m_Channel.Get())
    {
        voice->setChannelGroup(m_dryGroup);
        // A paused source resumes where it was; one still waiting for its
        // scheduled start is scheduled again instead.
        if (voice->m_Paused && !m_ScheduleNode.IsLinked())
        {
            // m_Paused is also set while the manager's pause holds, so Play during such a pause
            // comes here too and does not restart the sound. UpdatePauseState then clears only the
            // user's pause, and the voice stays silent until the other one lifts.
            ApplyParameters();
            m_UserPaused = false;
            UpdatePauseState();
            return;
        }
        // Passing false lets one-shots go on while the main voice is replaced.
        Stop(false);
    }
    if (m_Channel.IsNull())
    {
        if (clip != nullptr)
        {
            m_Channel = clip->CreateChannel(true, 0);
            if (SoundChannelInstance* voice = m_Channel.Get())
                voice->m_Source = this;
        }
        else
            PlayCustomFilter();
    }
    // The voice is fetched again because either way of making it can fail. Without one, nothing is
    // scheduled.
    if (SoundChannelInstance* voice = m_Channel.Get())
    {
        voice->setChannelGroup(m_dryGroup);
        AttachFilters();
        ApplyParameters();
        m_UserPaused = false;
        // The position and parameters are set before the manager schedules the voice, so it starts
        // at m_SamplePosition with the right settings.
        voice->SetPositionPCM(m_SamplePosition);
        GetAudioManager().ScheduleSource(*this, startTime);
    }
}

// Plays a script filter as the sound itself. Only the first unit in component order is considered,
// so a built-in filter placed before the script filter leads to the warning. With no units at all
// it returns silently.
void AudioSource::PlayCustomFilter()
{
    dynamic_array<FMOD::DSP*> units(MemLabel::TempAlloc);
    CollectFilterDSPs(units, true);
    if (units.empty())
        return;
    AudioCustomFilter* filter = CustomFilterOfDSP(units[0]);
    if (filter == nullptr)
    {
        WarningStringObject(FormatString("Only custom filters can be played. Please add a custom filter or an "
                                         "audioclip to the audiosource (%s).",
                                         GetGameObject().GetName()),
                            this);
        return;
    }
    // A unit can't serve the listener and this source at once, so the listener keeps it.
    if (filter->m_Listener != nullptr)
    {
        WarningStringObject(kFilterUsedByListener, this);
        return;
    }
    filter->m_PlayingSource = this;
    // AttachFilters compares against this pointer to keep the unit out of the wet group, so it
    // must be set before Play calls AttachFilters.
    m_PlayingDSP = units[0];
    // The unit may still sit in an effect chain, and it has to leave that before it can feed a
    // channel of its own.
    FMOD_CHECKED_TEXT(m_PlayingDSP->remove(), "m_PlayingDSP->remove()");
    FMOD::System* system = GetAudioManager().GetFMODSystem();
    FMOD::Channel* channel = nullptr;
    // The third argument starts the channel paused, so mode and frequency are in place before it
    // is heard.
    const FMOD_RESULT result = system->playDSP(FMOD_CHANNEL_FREE, m_PlayingDSP, true, &channel);
    if (result == FMOD_ERR_CHANNEL_ALLOC)
    {
        WarningStringObject("Ran out of virtual channels. Sound will not be played.", this);
        return;
    }
    if (result != FMOD_OK)
    {
        ErrorStringObject(FormatString("Sound could not be played. FMOD Error: %s", FMODResultText(result)), this);
        return;
    }
    FMOD_CHECKED_TEXT(channel->setMode(FMOD_SOFTWARE | FMOD_3D | FMOD_LOOP_NORMAL), "fmodChannel->setMode (mode)");
    int rate = 0;
    FMOD_CHECKED_TEXT(system->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr),
                      "GetAudioManager().GetFMODSystem()->getSoftwareFormat(&samplerate, NULL, NULL, NULL, NULL, "
                      "NULL)");
    // At the mixer's own output rate the filter's samples are used one for one, without
    // resampling.
    FMOD_CHECKED_TEXT(channel->setFrequency(static_cast<float>(rate)), "fmodChannel->setFrequency(samplerate)");
    // There is no clip, so the voice wraps an empty sound handle. From here on Play treats it like
    // a clip's voice.
    m_Channel = SoundChannel::Create(SoundHandle(), true);
    if (SoundChannelInstance* voice = m_Channel.Get())
    {
        voice->SetFMODChannel(channel);
        voice->m_Source = this;
    }
}

// Each call makes its own list entry and voice, so several one-shots can overlap with each other
// and with the main voice.
void AudioSource::PlayOneShot(AudioClip& clip, float volumeScale)
{
    if (!IsAudioRunning())
        return;
    if (!IsAddedToManager())
    {
        WarningStringObject(kCannotPlayDisabled, this);
        return;
    }
    SetupGroups();
    WakeOutputMixer(m_OutputAudioMixerGroup);
    if (clip.GetLoadState() == SoundHandle::kLoadStateNone)
        clip.LoadAudioData();
    OneShot* entry = KOVEX_NEW(OneShot, MemLabel::Audio)(this);
    entry->voice = clip.CreateChannel(true, 0);
    SoundChannelInstance* voice = entry->voice.Get();
    // The entry is not linked into the list yet, so deleting it is all the cleanup a failed voice
    // needs.
    if (voice == nullptr)
    {
        KOVEX_DELETE(entry, MemLabel::Audio);
        return;
    }
    voice->m_IsOneShot = true;
    // Stored before UpdateVolume is called, so the scale is there when the volume is worked out.
    voice->m_OneShotVolumeScale = volumeScale;
    voice->UpdateVolume();
    // A looping voice would not end by itself, and it is the end of the voice that lets
    // OnVoiceEnded delete the entry.
    voice->SetLoop(false);
    voice->m_Source = this;
    AttachFilters();
    voice->setChannelGroup(m_dryGroup);
    const Vector3f position = AudioWorldPosition(*this);
    const FMOD_VECTOR kitPosition{position.x, position.y, position.z};
    // Placed before UpdatePauseState can let it sound, or it could be heard from the wrong spot.
    // The null velocity leaves the voice's velocity unchanged.
    voice->set3DAttributes(&kitPosition, nullptr);
    // Linked before the calls below, which work on the voices the source holds.
    m_OneShots.PushFront(entry->node);
    ApplyParameters();
    UpdateVoiceSpatialState(*voice);
    GetAudioManager().AddPlayingSource(*this);
    // The source has a single user pause flag, so a one-shot played on a paused source also lets
    // its main voice go on.
    m_UserPaused = false;
    UpdatePauseState();
}

// Ends the main voice and the playing filter, and the one-shots too if asked. The filters and the
// manager's entry go only when no one-shot is left.
void AudioSource::Stop(bool stopOneShots)
{
    m_HasScheduledStart = false;
    m_HasScheduledEnd = false;
    if (SoundChannelInstance* voice = m_Channel.Get())
    {
        // Dropped here: its end needs no notice.
        voice->m_Source = nullptr;
        voice->Stop();
        // The manager is fetched as a pointer and tested, so a stop can still run when there is
        // none.
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->UnscheduleSource(*this);
    }
    m_Channel = SoundChannel();
    if (stopOneShots)
    {
        // Stopping a voice can lead to OnVoiceEnded, which unlinks and deletes its entry. The
        // voices are therefore copied first, so no freed node is walked. Their m_Source stays set,
        // as that notice is what removes the entries.
        dynamic_array<SoundChannel> voices(MemLabel::TempAlloc);
        for (AudioListNode<OneShot>* node = m_OneShots.Front(); node != nullptr; node = node->GetNext())
            if (!node->GetOwner()->voice.IsNull())
                voices.push_back(node->GetOwner()->voice);
        for (SoundChannel& voice : voices)
            if (SoundChannelInstance* instance = voice.Get())
                instance->Stop();
    }
    if (m_PlayingDSP != nullptr)
    {
        FMOD_CHECKED_TEXT(m_PlayingDSP->remove(), "m_PlayingDSP->remove()");
        // Undoes the link made in PlayCustomFilter, so the filter no longer names this source as
        // its player.
        if (AudioCustomFilter* filter = CustomFilterOfDSP(m_PlayingDSP))
            filter->m_PlayingSource = nullptr;
        m_PlayingDSP = nullptr;
    }
    // Tested after the stops above. One-shots that still sound pass through the same filters, so
    // the units stay attached for them. Passing false collects only existing units and creates
    // none just to remove them.
    if (m_OneShots.empty())
    {
        dynamic_array<FMOD::DSP*> units(MemLabel::TempAlloc);
        CollectFilterDSPs(units, false);
        for (FMOD::DSP* dsp : units)
            FMOD_CHECKED_TEXT(dsp->remove(), "dsp->remove()");
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->RemoveSource(*this);
    }
}

void AudioSource::Pause()
{
    // The main voice decides: with only one-shots sounding, the call does nothing.
    if (m_Channel.IsNull())
        return;
    m_UserPaused = true;
    UpdatePauseState();
}

// Called with a voice that has ended. The main voice only has its handle and schedule cleared,
// while a one-shot's entry is deleted. Stop clears m_Source on the main voice beforehand, so this
// is for voices that were not dropped that way.
void AudioSource::OnVoiceEnded(SoundChannelInstance& voice)
{
    if (m_Channel.Get() == &voice)
    {
        m_Channel = SoundChannel();
        m_HasScheduledStart = false;
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->UnscheduleSource(*this);
        return;
    }
    for (AudioListNode<OneShot>* node = m_OneShots.Front(); node != nullptr;)
    {
        // Read before the entry is deleted, because the node is part of it.
        AudioListNode<OneShot>* next = node->GetNext();
        OneShot* entry = node->GetOwner();
        if (entry->voice.Get() == &voice)
        {
            entry->node.Unlink();
            KOVEX_DELETE(entry, MemLabel::Audio);
        }
        node = next;
    }
}

// Gathers the filter units of the GameObject in component order, which decides both the unit
// PlayCustomFilter takes and the order in which AttachFilters adds them. With create false, a
// filter that has no unit yet is passed over.
void AudioSource::CollectFilterDSPs(dynamic_array<FMOD::DSP*>& units, bool create)
{
    Kovex::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !IsAudioRunning())
        return;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Kovex::Component& component = gameObject->GetComponentAtIndex(i);
        FMOD::DSP* dsp = nullptr;
        if (AudioFilter* filter = dynamic_cast<AudioFilter*>(&component))
            dsp = create ? filter->GetOrCreateDSP() : filter->GetDSP();
        else if (MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(&component))
            dsp = create ? behaviour->GetOrCreateCustomFilterDSP() : behaviour->GetCustomFilterDSP();
        // A script without an audio filter gives no unit and is skipped.
        if (dsp != nullptr)
            units.push_back(dsp);
    }
}

void AudioSource::AttachFilters()
{
    // The wet group is made at the first play, so before that there is nothing to attach to.
    if (m_wetGroup == nullptr)
        return;
    dynamic_array<FMOD::DSP*> units(MemLabel::TempAlloc);
    CollectFilterDSPs(units, true);
    for (FMOD::DSP* dsp : units)
    {
        // This unit produces the sound, so it must not also be an effect on it.
        if (dsp == m_PlayingDSP)
            continue;
        // A script filter the listener took stays with the listener.
        if (AudioCustomFilter* filter = CustomFilterOfDSP(dsp); filter != nullptr && filter->m_Listener != nullptr)
            continue;
        // Taking each unit out first keeps it from being added twice when this runs again, and
        // adding them all anew restores component order.
        FMOD_CHECKED_TEXT(dsp->remove(), "dsp->remove()");
        FMOD_CHECKED_TEXT(m_wetGroup->addDSP(dsp, 0), "m_wetGroup->addDSP(dsp, 0)");
    }
}

// Runs at every play but makes only what is missing. A group that could not be created is set back
// to null, so the next play tries again.
void AudioSource::SetupGroups()
{
    FMOD::System* system = GetAudioKitSystem();
    if (system == nullptr)
        return;
    if (m_dryGroup == nullptr && !FMOD_CHECKED(system->createChannelGroup("ASrcDryGroup", &m_dryGroup)))
        m_dryGroup = nullptr;
    if (m_wetGroup == nullptr && !FMOD_CHECKED(system->createChannelGroup("ASrcWetGroup", &m_wetGroup)))
        m_wetGroup = nullptr;
    // The spatializer follows m_Spatialize at each play: it is released when the flag is off and
    // made when the flag is on and there is none.
    if (!m_Spatialize)
        ReleaseSpatializer();
    else if (m_SpatializerDSP == nullptr)
    {
        AudioPluginWrapper* plugin = GetAudioManager().GetSpatializerPlugin();
        if (plugin != nullptr)
        {
            m_SpatializerDSP = plugin->CreateDSP(system, nullptr, nullptr, &m_SpatializerData);
            // It goes on the dry group, so it works on the voices before the wet group's filters
            // do.
            if (m_SpatializerDSP != nullptr && m_dryGroup != nullptr)
                FMOD_CHECKED(m_dryGroup->addDSP(m_SpatializerDSP, nullptr));
        }
        else
            WarningStringObject("Failed to initialize spatializer. No plugin has been selected. Please check that the "
                                "project audio settings and the plugin importer settings have been set up correctly.",
                                this);
    }
    ApplyRouting();
    UpdateSpatialState();
}

void AudioSource::ReleaseSpatializer()
{
    // CreateDSP filled this pointer for the unit released below, so the two are dropped together.
    m_SpatializerData = nullptr;
    if (m_SpatializerDSP != nullptr)
    {
        FMOD::DSP* dsp = m_SpatializerDSP;
        m_SpatializerDSP = nullptr;
        FMOD_CHECKED(dsp->release());
    }
}

// Connects the groups. Normally the voices run through the dry group, the wet group with its
// filters, and then the parent. With m_BypassEffects the dry group goes straight to the parent. It
// needs both groups and does nothing until they exist.
void AudioSource::ApplyRouting()
{
    if (m_dryGroup == nullptr || m_wetGroup == nullptr)
        return;
    AudioManager& manager = GetAudioManager();
    FMOD::ChannelGroup* parent = nullptr;
    if (AudioMixerGroup* group = m_OutputAudioMixerGroup; group != nullptr && group->m_AudioMixer != nullptr)
        parent = group->m_AudioMixer->GetGroupChannelGroup(group->m_GroupID);
    // Without a mixer group the two listener flags choose among four manager groups. Bypassing
    // effects while heeding the volume, for example, gives the NoFX_UseVolume group. With a mixer
    // group as parent, these flags play no part.
    if (parent == nullptr)
    {
        if (m_BypassListenerEffects)
            parent = m_IgnoreListenerVolume ? manager.GetChannelGroup_NoFX_IgnoreVolume()
                                            : manager.GetChannelGroup_NoFX_UseVolume();
        else
            parent = m_IgnoreListenerVolume ? manager.GetChannelGroup_FX_IgnoreVolume()
                                            : manager.GetChannelGroup_FX_UseVolume();
    }
    if (parent == nullptr)
        return;
    FMOD::ChannelGroup* current = nullptr;
    // The present parent is read first, so a group is moved only when its parent really changes.
    FMOD_CHECKED_TEXT(m_dryGroup->getParentGroup(&current), "m_dryGroup->getParentGroup(&parentGroup)");
    if (m_BypassEffects)
    {
        if (current != parent)
            FMOD_CHECKED_TEXT(parent->addGroup(m_dryGroup), "newParentGroup->addGroup(m_dryGroup)");
    }
    else
    {
        if (current != m_wetGroup)
            FMOD_CHECKED_TEXT(m_wetGroup->addGroup(m_dryGroup), "m_wetGroup->addGroup(m_dryGroup)");
        FMOD_CHECKED_TEXT(m_wetGroup->getParentGroup(&current), "m_wetGroup->getParentGroup(&parentGroup)");
        if (current != parent)
            FMOD_CHECKED_TEXT(parent->addGroup(m_wetGroup), "newParentGroup->addGroup(m_wetGroup)");
    }
    // Built-in filters are also switched on or off to match the bypass. Script filters are not
    // touched here.
    if (Kovex::GameObject* gameObject = GetGameObjectPtr())
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
            if (AudioFilter* filter = dynamic_cast<AudioFilter*>(&gameObject->GetComponentAtIndex(i)))
                if (FMOD::DSP* dsp = filter->GetOrCreateDSP())
                    FMOD_CHECKED(dsp->setActive(!m_BypassEffects));
}

// Passes the stored fields through their setters, so that a voice made or resumed since they were
// last set gets them as well.
void AudioSource::ApplyParameters()
{
    ApplyRouting();
    SetDopplerLevel(m_DopplerLevel);
    SetPitch(m_Pitch);
    SetPriority(m_Priority);
    SetMinDistance(m_MinDistance);
    SetMaxDistance(m_MaxDistance);
    // CheckConsistency does not limit the pan, so it is done here: 1.5 becomes 1.
    m_Pan = std::clamp(m_Pan, -1.0f, 1.0f);
    UpdateSpatialState();
    SetVolume(m_Volume);
    SetLoop(m_Loop);
    SetMute(m_Mute);
    SetSpatialize(m_Spatialize);
}

// Brings the voices in line with the manager's pause and the user's. When the manager's pause
// ends, it also moves scheduled times on by the length of the pause.
void AudioSource::UpdatePauseState()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return;
    const bool paused = manager->IsPaused(m_IgnoreListenerPause);
    const uint64_t now = manager->GetDSPClock();
    // Zero means that no pause is being timed, so a pause that begins at clock 0 is stored as 1.
    if (paused && m_PauseStart == 0)
        m_PauseStart = std::max<uint64_t>(now, 1);
    else if (!paused && m_PauseStart != 0)
    {
        SoundChannelInstance* main = m_Channel.Get();
        if ((m_HasScheduledStart || m_HasScheduledEnd) && main != nullptr)
        {
            // The test keeps the unsigned subtraction from wrapping. A pause from 48000 to 96000
            // gives a shift of 48000, and a start set for 100000 moves to 148000.
            const uint64_t shift = now > m_PauseStart ? now - m_PauseStart : 0;
            for (FMOD_DELAYTYPE type : {FMOD_DELAYTYPE_DSPCLOCK_START, FMOD_DELAYTYPE_DSPCLOCK_END})
            {
                uint32_t hi = 0, lo = 0;
                main->getDelay(type, &hi, &lo);
                // The two halves are joined into 64 bits before the shift is added, so a carry out
                // of the low half is kept.
                const uint64_t delay = (static_cast<uint64_t>(hi) << 32) | lo;
                // An unset delay (0) stays unset.
                if (delay == 0)
                    continue;
                const uint64_t moved = delay + shift;
                main->setDelay(type, static_cast<uint32_t>(moved >> 32), static_cast<uint32_t>(moved));
            }
        }
        m_PauseStart = 0;
    }
    const bool userPaused = m_UserPaused;
    ForEachVoice(
        [&](SoundChannelInstance& voice)
        {
            // Either pause is enough to silence a voice, so lifting one does not undo the other.
            voice.m_Paused = paused || userPaused;
            voice.UpdatePauseState();
        });
}

// Takes everything down in order: voices, filter units, spatializer, leftover one-shot entries,
// and last the groups that the others were attached to.
void AudioSource::ReleaseAudioResources()
{
    Stop(true);
    if (Kovex::GameObject* gameObject = GetGameObjectPtr())
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        {
            Kovex::Component& component = gameObject->GetComponentAtIndex(i);
            if (AudioFilter* filter = dynamic_cast<AudioFilter*>(&component))
                filter->ReleaseDSP();
            else if (MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(&component))
            {
                // A script that has no custom filter is passed over.
                if (AudioCustomFilter* custom = behaviour->GetAudioCustomFilter())
                    custom->Cleanup();
            }
        }
    ReleaseSpatializer();
    // Voices still ending must not reach a source that lets go of them.
    for (AudioListNode<OneShot>* node = m_OneShots.Front(); node != nullptr;)
    {
        AudioListNode<OneShot>* next = node->GetNext();
        OneShot* entry = node->GetOwner();
        if (SoundChannelInstance* voice = entry->voice.Get())
            voice->m_Source = nullptr;
        entry->node.Unlink();
        KOVEX_DELETE(entry, MemLabel::Audio);
        node = next;
    }
    if (m_dryGroup != nullptr)
        FMOD_CHECKED_TEXT(m_dryGroup->release(), "m_dryGroup->release()");
    if (m_wetGroup != nullptr)
        FMOD_CHECKED_TEXT(m_wetGroup->release(), "m_wetGroup->release()");
    // With null groups AttachFilters and ApplyRouting do nothing, and SetupGroups makes new ones
    // at the next play.
    m_dryGroup = m_wetGroup = nullptr;
}
