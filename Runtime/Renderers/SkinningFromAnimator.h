// The pose job of a skinned renderer without bone transforms (see
// Skinning.h): binds to the Animator first when needed; false when no
// binding or no animation module exists, and nothing is scheduled.
#pragma once

struct SkinnedMeshState;
struct SkinJobData;

bool ScheduleAnimatorPose(SkinnedMeshState& state, SkinJobData& job);
