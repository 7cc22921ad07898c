#include "scripts/engine/AvatarBones.h"

#include "platform/zarvik/ClassDef.h"

namespace KovexEngine
{
#include "scripts/engine/HumanBone.bindings.inc"
#include "scripts/engine/HumanLimit.bindings.inc"
#include "scripts/engine/SkeletonBone.bindings.inc"

void RegisterAvatarBones(ZarvikImage* image)
{
    RegisterSkeletonBone(image);
    // The limit first: the human bone holds one.
    RegisterHumanLimit(image);
    RegisterHumanBone(image);
}
}
