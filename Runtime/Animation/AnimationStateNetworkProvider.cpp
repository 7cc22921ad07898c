#include "Runtime/Animation/AnimationStateNetworkProvider.h"

#include <algorithm>

#include "Runtime/Animation/LegacyAnimation.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"

namespace
{
class AnimationStateNetworkProvider final : public IAnimationStateNetworkProvider
{
public:
    int32_t GetStateCount(Animation& animation) override { return animation.GetStateCount(); }

    void WriteStates(Animation& animation, AnimationStateRecord* records, int32_t count) override
    {
        const int32_t states = std::min(count, animation.GetStateCount());
        for (int32_t i = 0; i < states; ++i)
        {
            const AnimationState& state = *animation.GetStateAtIndex(i);
            records[i].enabled = state.IsEnabled();
            records[i].weight = state.GetWeight();
            records[i].time = float(state.GetTime());
        }
    }

    void ReadStates(Animation& animation, const AnimationStateRecord* records, int32_t count) override
    {
        const int32_t states = std::min(count, animation.GetStateCount());
        for (int32_t i = 0; i < states; ++i)
        {
            AnimationState& state = *animation.GetStateAtIndex(i);
            state.SetEnabled(records[i].enabled);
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
