/*
 * Keeps the legacy Animation components in two intrusive lists and advances one of them whenever
 * the player loop calls the hook. The links live in the components themselves, so a component is
 * in one list at a time and joining or leaving takes constant time. Initialize creates the single
 * manager and installs the hook; Cleanup undoes both.
 */
#include "Runtime/Animation/AnimationManager.h"

#include "Runtime/Animation/AnimationStateNetworkProvider.h"
#include "Runtime/Animation/LegacyAnimation.h"
#include "Runtime/Animation/StateMachineMessages.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Player/TimeManager.h"

namespace
{
AnimationManager* g_AnimationManager = nullptr;

void AnimationUpdateHook(int)
{
    AnimationManager::Update();
}
}

AnimationManager* GetAnimationManager()
{
    return g_AnimationManager;
}

void AnimationList::Append(Animation& animation)
{
    animation.managerList = this;
    animation.managerPrevious = last;
    animation.managerNext = nullptr;
    if (last != nullptr)
        last->managerNext = &animation;
    else
        first = &animation;
    last = &animation;
}

void AnimationList::Remove(Animation& animation)
{
    // A missing neighbour means the component is at that end, so the list's own pointer moves
    // instead.
    if (animation.managerPrevious != nullptr)
        animation.managerPrevious->managerNext = animation.managerNext;
    else
        first = animation.managerNext;
    if (animation.managerNext != nullptr)
        animation.managerNext->managerPrevious = animation.managerPrevious;
    else
        last = animation.managerPrevious;
    animation.managerPrevious = animation.managerNext = nullptr;
    animation.managerList = nullptr;
}

void AnimationManager::Initialize()
{
    if (g_AnimationManager != nullptr)
        return;
    g_AnimationManager = KOVEX_NEW_ALIGNED(AnimationManager, MemLabel::Animation, 16)();
    SetPlayerLoopHook(kAnimationUpdateHook, &AnimationUpdateHook);
    PublishAnimationStateNetworkProvider(true);
    RegisterStateMachineMessages();
}

void AnimationManager::Cleanup()
{
    if (g_AnimationManager == nullptr)
        return;
    // The hook goes first, so the loop no longer calls in once the manager is deleted.
    SetPlayerLoopHook(kAnimationUpdateHook, nullptr);
    PublishAnimationStateNetworkProvider(false);
    KOVEX_DELETE(g_AnimationManager, MemLabel::Animation);
    g_AnimationManager = nullptr;
}

void AnimationManager::Link(Animation& animation, bool fixedList)
{
    // Leaves the old list first; appending a component that is still linked would corrupt both
    // lists.
    Unlink(animation);
    (fixedList ? m_Fixed : m_Update).Append(animation);
}

void AnimationManager::Unlink(Animation& animation)
{
    if (animation.managerList != nullptr)
        animation.managerList->Remove(animation);
}

void AnimationManager::UpdateList(bool fixedList, double time)
{
    AnimationList& list = fixedList ? m_Fixed : m_Update;
    // The nodes move to a local list and the member starts empty, so components linked during the
    // walk land outside it.
    AnimationList walk = list;
    list = AnimationList();
    // Unlink goes through managerList, so each node must point at the list that now holds it.
    for (Animation* node = walk.first; node != nullptr; node = node->managerNext)
        node->managerList = &walk;
    while (walk.first != nullptr)
    {
        Animation& animation = *walk.first;
        walk.Remove(animation);
        // Put back before its update, so that the component may unlink or relink itself inside
        // UpdateAnimation.
        list.Append(animation);
        animation.UpdateAnimation(time);
    }
}

void AnimationManager::Update()
{
    TimeManager* time = GetTimeManager();
    if (g_AnimationManager == nullptr || time == nullptr)
        return;
    g_AnimationManager->UpdateList(time->IsInFixedStep(), time->GetCurTime());
}
