// KovexEngine.AnimatorStateInfo as scripts read it: the 36-byte record a
// state machine behaviour's message and an Animator's animation event carry
// (copied byte for byte into the managed value).
#pragma once

#include <cstdint>

struct ScriptAnimatorStateInfo
{
    int32_t name = 0;
    int32_t path = 0;
    int32_t fullPath = 0;
    float normalizedTime = 0;
    float length = 0;
    float speed = 0;
    float speedMultiplier = 0;
    int32_t tag = 0;
    int32_t loop = 0;
};
static_assert(sizeof(ScriptAnimatorStateInfo) == 36, "the script's state information is 36 bytes");

// The record of a state from its hashes, times and loop flag.
inline ScriptAnimatorStateInfo MakeScriptStateInfo(uint32_t nameHash, uint32_t pathHash, uint32_t fullPathHash,
                                                   uint32_t tagHash, float normalizedTime, float length, float speed,
                                                   float speedMultiplier, bool loop)
{
    return ScriptAnimatorStateInfo{
        int32_t(nameHash), int32_t(pathHash), int32_t(fullPathHash), normalizedTime, length, speed,
        speedMultiplier,   int32_t(tagHash),  loop ? 1 : 0};
}
