// The clip's six transfer entry points over its one field transfer.
#include "Runtime/Animation/AnimationClipTransfer.h"
#include "Runtime/Objects/ObjectSerialize.h"

IMPLEMENT_OBJECT_SERIALIZE(AnimationClip)
INSTANTIATE_OBJECT_TRANSFER(AnimationClip)
