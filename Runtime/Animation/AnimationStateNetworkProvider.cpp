/*
 * Copies the enabled flag, weight and time of an Animation component's states into plain records
 * and back, so the networking can read and write them without knowing the component. One instance
 * without fields does the work, reached through a slot that is set or cleared here. Records and
 * states are paired by index alone, so both ends need their states in the same order.
 */
#include "Runtime/Animation/AnimationStateNetworkProvider.h"

#include <algorithm>

#include "Runtime/Animation/LegacyAnimation.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"

namespace
{
Animation& AsAnimation(Kovex::Component& component)
{
    return static_cast<Animation&>(component);
}

class AnimationStateNetworkProvider final : public IAnimationStateNetworkProvider
{
public:
    // The networking hands over only components of the Animation class.
    int32_t GetStateCount(Kovex::Component& component) override { return AsAnimation(component).GetStateCount(); }

    void WriteStates(Kovex::Component& component, AnimationStateRecord* records, int32_t count) override
    {
        Animation& animation = AsAnimation(component);
        // Records past the component's last state stay unwritten: with a count of 5 and 3 states,
        // only records 0 to 2 are filled.
        const int32_t states = std::min(count, animation.GetStateCount());
        for (int32_t i = 0; i < states; ++i)
        {
            const AnimationState& state = *animation.GetStateAtIndex(i);
            records[i].enabled = state.IsEnabled();
            records[i].weight = state.GetWeight();
            records[i].time = float(state.GetTime());
        }
    }

    void ReadStates(Kovex::Component& component, const AnimationStateRecord* records, int32_t count) override
    {
        Animation& animation = AsAnimation(component);
        const int32_t states = std::min(count, animation.GetStateCount());
        for (int32_t i = 0; i < states; ++i)
        {
            AnimationState& state = *animation.GetStateAtIndex(i);
            state.SetEnabled(records[i].enabled);
            // Stores the weight as it is, leaving the state's fade target, fade speed and flags
            // alone.
            state.SetWeightDirect(records[i].weight);
            state.SetTime(records[i].time);
        }
    }
};

AnimationStateNetworkProvider g_Provider;
} // namespace

void PublishAnimationStateNetworkProvider(bool publish)
{
    SetAnimationStateNetworkProvider(publish ? &g_Provider : nullptr);
}
