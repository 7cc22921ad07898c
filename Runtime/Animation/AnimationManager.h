// Advances the legacy Animation components at the player loop's animation
// point: the fixed list inside a fixed step, the update list once per frame.
#pragma once

class Animation;

struct AnimationList
{
    Animation* first = nullptr;
    Animation* last = nullptr;
    void Append(Animation& animation);
    void Remove(Animation& animation);
};

class AnimationManager
{
public:
    static void Initialize();
    static void Cleanup();

    void Link(Animation& animation, bool fixedList);
    void Unlink(Animation& animation);
    // Advances one list with the given time; a component that leaves during
    // the walk is not visited, one that joins is first visited next time.
    void UpdateList(bool fixedList, double time);
    static void Update();

    const AnimationList& GetList(bool fixedList) const { return fixedList ? m_Fixed : m_Update; }

private:
    AnimationList m_Update;
    AnimationList m_Fixed;
};

// Null before Initialize and after Cleanup.
AnimationManager* GetAnimationManager();
