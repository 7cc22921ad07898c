/*
 * Turns playback commands into enabled flags, weights and fades on the component's states, and
 * links the component to the manager while it can be updated. States are built from the clip list
 * on first use, so lookups by name, clip or index go through BuildAnimationStates. Play, CrossFade
 * and PlayDefaultAnimation end in CrossFadeState, which acts at once, or in QueueState, which
 * appends a clone for later. m_States owns the states, clones included, while m_Queue only points
 * at them. Stale bindings and an unsorted state list are noted in m_DirtyFlags instead of being
 * dealt with here.
 */
#include "Runtime/Animation/LegacyAnimation.h"

#include <algorithm>

#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/Director.h"
#include "Runtime/Animation/LegacyAnimationClock.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Text/FormatString.h"
#include "Runtime/Serialize/SafeReadTables.h"

Animation::Animation(MemLabel label) : Behaviour(label) {}

Animation::~Animation()
{
    // The watched renderers hold this component as their callback's user data, so they must let go
    // of it before it is freed.
    ClearCullingRenderers();
    DeleteStates();
}

void Animation::InitializeClass()
{
    RegisterAllowNameConversion("Animation", "m_PlayFixedFrameRate", "m_AnimatePhysics");
    RegisterAllowNameConversion("Animation", "m_AnimateIfVisible", "m_AnimateOnlyIfVisible");
    // Bindings keep raw pointers to the curves inside clips, so the states have to hear of a
    // changed clip.
    AnimationClip::SetClipChangedCallback(&AnimationState::OnClipModified);
    AnimationManager::Initialize();
}

void Animation::CleanupClass()
{
    AnimationClip::SetClipChangedCallback(nullptr);
    AnimationManager::Cleanup();
    // The director itself lives until the engine's last cleanups, after the
    // managed runtime has gone: the managed playables, which hold handles
    // into that runtime, go now.
    if (DirectorManager* director = GetDirectorManager())
    {
        director->ProcessGraphRemovals();
        director->ClearPlayables();
    }
}

// The queue points at states deleted here, so it is emptied with them; the active count goes to 0
// because m_ActiveStates holds the same pointers.
void Animation::DeleteStates()
{
    for (AnimationState* state : m_States)
        delete state;
    m_States.clear();
    m_ActiveCount = 0;
    m_Queue.clear();
}

void Animation::SetClips(const std::vector<AnimationClip*>& clips)
{
    m_Animations.clear();
    for (AnimationClip* clip : clips)
        m_Animations.push_back(PPtr<AnimationClip>(clip));
}

void Animation::SetAnimatePhysics(bool physics)
{
    m_AnimatePhysics = physics;
    // The manager takes the physics flag when linking, so a linked component must be linked again
    // to follow the change; an unlinked one passes it on at its next link.
    if (IsLinkedToManager())
        AddToManager();
}

void Animation::SetCullingType(int32_t type)
{
    m_CullingType = type;
    AddToManager();
}

void Animation::AwakeAfterLoad(int mode)
{
    Behaviour::AwakeAfterLoad(mode);
    ClearCullingRenderers();
    // Without states there is nothing to cull yet; BuildAnimationStates starts the watching once
    // it has made some.
    if (m_CullingType == kCullAnimateWhenVisible && !m_States.empty())
        InitCulling();
    if ((mode & (1 | 4 | 8)) != 0 && m_PlayAutomatically && GetGameObjectPtr() != nullptr && GetGameObject().IsActive())
        PlayDefaultAnimation(kPlayStopAllLayers);
}

void Animation::Deactivate(int mode)
{
    for (AnimationState* state : m_States)
        state->Stop();
    m_Queue.clear();
    // Drops the pointers into the hierarchy, which may change before the next activation; the
    // bindings are then resolved afresh.
    ClearBindings();
    Behaviour::Deactivate(mode);
}

void Animation::CleanupBeforeDestroy()
{
    RemoveFromManager();
    Behaviour::CleanupBeforeDestroy();
}

// Can be called at any time to bring the link in line with the current state: it unlinks first and
// links again only if the component is enabled, visible or never culled, on an active GameObject,
// and has states.
void Animation::AddToManager()
{
    AnimationManager* manager = GetAnimationManager();
    if (manager == nullptr)
        return;
    manager->Unlink(*this);
    if (!GetEnabled() || !(m_Visible || m_CullingType == kCullAnimateAlways))
        return;
    if (GetGameObjectPtr() == nullptr || !GetGameObject().IsActive() || m_States.empty())
        return;
    manager->Link(*this, m_AnimatePhysics);
}

void Animation::RemoveFromManager()
{
    if (AnimationManager* manager = GetAnimationManager())
        manager->Unlink(*this);
}

// Does nothing once states exist. If no clip in the list was usable, m_States stays empty and the
// next lookup tries again, warnings included.
void Animation::BuildAnimationStates()
{
    if (!m_States.empty() || m_Animations.empty())
        return;
    DeleteStates();
    m_States.reserve(m_Animations.size());
    // Read once, so that all states of this build start their clocks at the same time.
    const double now = GetLegacyAnimationTime();
    for (const PPtr<AnimationClip>& entry : m_Animations)
    {
        AnimationClip* clip = entry;
        if (clip == nullptr)
            continue;
        if (!clip->IsLegacy())
        {
            WarningStringObject(
                FormatString("The AnimationClip '%s' used by the Animation component '%s' must be marked as Legacy.",
                             clip->GetName(), GetName())
                    .c_str(),
                clip);
            continue;
        }
        auto* state = new AnimationState();
        m_States.push_back(state);
        // The clip's own wrap mode wins; the component's applies only where the clip is left at
        // the default.
        const int32_t wrap = clip->GetWrapMode() != kWrapModeDefault ? clip->GetWrapMode() : m_WrapMode;
        state->Init(clip->GetName(), clip, wrap, false, now);
    }
    // Bindings are marked first: culling may sample at once.
    m_DirtyFlags |= kBindingsDirty;
    if (m_CullingType == kCullAnimateWhenVisible)
        InitCulling();
    // An earlier attempt to link was refused while m_States was empty, so it is repeated now.
    AddToManager();
}

AnimationState* Animation::GetState(const std::string& name)
{
    BuildAnimationStates();
    for (AnimationState* state : m_States)
        if (state->GetName() == name)
            return state;
    return nullptr;
}

AnimationState* Animation::GetStateWithClip(const AnimationClip* clip)
{
    BuildAnimationStates();
    for (AnimationState* state : m_States)
        if (state->GetClip() == clip)
            return state;
    return nullptr;
}

int Animation::GetStateCount()
{
    BuildAnimationStates();
    return int(m_States.size());
}

AnimationState* Animation::GetStateAtIndex(int index)
{
    BuildAnimationStates();
    return index >= 0 && index < int(m_States.size()) ? m_States[size_t(index)] : nullptr;
}

bool Animation::IsInStates(const AnimationState* state) const
{
    return std::find(m_States.begin(), m_States.end(), state) != m_States.end();
}

void Animation::ReportNotFound(const std::string& name)
{
    ErrorStringObject(FormatString("The animation state %s could not be played because it couldn't be found!\n"
                                   "Please attach an animation clip with the name '%s' or call this function only "
                                   "for existing animations.",
                                   name.c_str(), name.c_str())
                          .c_str(),
                      this);
}

void Animation::ReportNotAttached(const AnimationState& state)
{
    ErrorStringObject(FormatString("The animation state %s could not be played because it is not attached to the "
                                   "animation component!\nYou have to provide an animation state that is attached "
                                   "to the same animation component.",
                                   state.GetName().c_str())
                          .c_str(),
                      this);
}

// Brings the target to weight 1 and the others to 0, over the fade length or at once when that is
// 0.001 or less. For example, mode 0 with a fade of 0.3 on a layer 0 target fades the other layer
// 0 states out over 0.3 and leaves layer 1 alone; mode 4 takes in all layers.
void Animation::CrossFadeState(AnimationState& target, int32_t mode, bool clearQueued, float fade)
{
    const bool allLayers = (mode & kPlayStopAllLayers) != 0;
    bool found = false;
    for (AnimationState* state : m_States)
    {
        if (!allLayers && state->GetLayer() != target.GetLayer())
            continue;
        if (state == &target)
        {
            state->SetEnabled(true);
            if (fade > 0.001f)
                state->FadeTo(false, 1, fade);
            else
                state->SetWeight(1, false);
            state->SetFadeOutLength(fade);
            found = true;
        }
        else if (fade > 0.001f)
            state->FadeTo(true, 0, fade);
        else
        {
            state->Stop();
            state->SetWeightDirect(0);
        }
    }
    if (clearQueued)
    {
        // The index advances only past entries that are kept, as erasing moves the next entry into
        // the current place.
        for (size_t i = 0; i < m_Queue.size();)
        {
            AnimationState* queued = m_Queue[i].state;
            if (!allLayers && queued->GetLayer() != target.GetLayer())
            {
                ++i;
                continue;
            }
            queued->Stop();
            // Only the queue entry goes here; the clone stays in m_States, marked for deletion, so
            // that loops over the states are not disturbed.
            queued->Mark(AnimationState::kDestroyWhenStopped | AnimationState::kDestroyPending, true);
            m_Queue.erase(m_Queue.begin() + std::ptrdiff_t(i));
        }
    }
    // The target is looked for in the same pass that changes the others, so those have already
    // been faded or stopped when this is reported.
    if (!found)
        ReportNotAttached(target);
}

bool Animation::Play(const std::string& name, int32_t mode)
{
    if (mode == kPlayQueueAfterSameLayer)
    {
        AnimationState* state = GetState(name);
        if (state == nullptr)
            ReportNotFound(name);
        else
            QueueState(*state, kPlayStopSameLayer, 0);
    }
    else
        CrossFade(name, 0, mode);
    // An unknown name is reported in the log only; the result is true either way.
    return true;
}

void Animation::CrossFade(const std::string& name, float fade, int32_t mode)
{
    AnimationState* state = GetState(name);
    if (state == nullptr)
        ReportNotFound(name);
    else
        CrossFadeState(*state, mode, true, fade);
}

bool Animation::PlayDefaultAnimation(int32_t mode)
{
    AnimationClip* clip = m_Animation;
    if (clip == nullptr)
        return false;
    // Builds the states if needed, so the default clip can play before any other call has touched
    // the component.
    AnimationState* state = GetStateWithClip(clip);
    if (state == nullptr)
    {
        LogStringObject("Default clip could not be found in attached animations list.", this);
        return false;
    }
    PlayState(*state, mode);
    return true;
}

void Animation::PlayState(AnimationState& state, int32_t mode)
{
    if (mode == kPlayQueueAfterSameLayer)
        QueueState(state, kPlayStopSameLayer, 0);
    else
        CrossFadeState(state, mode, true, 0);
}

// The state itself is left as it is: a clone waits in the queue, so a state can be queued while it
// is playing, or several times over.
void Animation::QueueState(AnimationState& state, int32_t mode, float fade)
{
    AnimationState* copy = CloneQueuedState(state);
    if (copy == nullptr)
    {
        ReportNotAttached(state);
        return;
    }
    copy->Mark(AnimationState::kDestroyWhenStopped, true);
    m_Queue.push_back(QueuedAnimation{mode, fade, copy});
}

// Appends to m_States, so it must not be called from inside a loop over that list. Returns null
// for a state of another component.
AnimationState* Animation::CloneQueuedState(AnimationState& state)
{
    BuildAnimationStates();
    if (!IsInStates(&state))
        return nullptr;
    auto* copy = new AnimationState();
    copy->Init(state.GetName() + " - Queued Clone", state.GetClip(), state.GetWrapMode(), true,
               GetLegacyAnimationTime());
    copy->SetParentName(state.GetName());
    copy->SetLayer(state.GetLayer());
    // The clone plays the same clip, so the original's slots fit it and no rebinding is needed.
    copy->ShareCurveSlots(state);
    // Sample merges each state's flags into the component's, so flags left on the clone would
    // carry over to it.
    copy->SetDirtyFlags(0);
    m_States.push_back(copy);
    m_DirtyFlags |= kStatesUnsorted;
    return copy;
}

bool Animation::IsPlaying(const std::string& name)
{
    AnimationState* state = GetState(name);
    if (state != nullptr && state->IsEnabled())
        return true;
    // A clone has a name of its own, such as "Walk - Queued Clone", so it is matched by its
    // parent's name, here "Walk".
    for (AnimationState* other : m_States)
        if (other->IsEnabled() && other->Has(AnimationState::kQueuedCopy) && other->GetParentName() == name)
            return true;
    return false;
}

bool Animation::IsPlaying() const
{
    for (AnimationState* state : m_States)
        if (state->IsEnabled())
            return true;
    return false;
}

void Animation::Sample()
{
    bool sample = false;
    // Runs to the end even after a state to sample is found, because the dirty flags of every
    // state have to be collected before sampling.
    for (AnimationState* state : m_States)
    {
        m_DirtyFlags |= uint32_t(state->TakeDirtyFlags());
        // A state with a weight of 0.0001 or less does not by itself cause a sample.
        if (state->GetClip() != nullptr && state->IsEnabled() && state->GetWeight() > 1e-4f)
            sample = true;
    }
    if (sample)
        SampleInternal();
}
