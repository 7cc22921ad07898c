// The bone records of an avatar description that scripts fill and hand to
// the native avatar side: a skeleton bone's rest pose, and a human bone's
// mapping from a skeleton bone's name to a human bone's name with its
// muscle limit. Their strings cross to native code as UTF-8 copies that the
// call frees afterwards (the runtime's marshaling of value types).
#pragma once

#include <cstdint>

#include "scripts/engine/EngineClasses.h"
#include "scripts/engine/Math/Quaternion.h"
#include "scripts/engine/Math/Vector3.h"

namespace KovexEngine
{
struct SkeletonBone
{
    ZarvikString* name;
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
    int32_t transformModified;
    static inline ZarvikClass* zarvik_class;
};

// A muscle's range: 44 bytes, three vectors, a float and a word.
struct HumanLimit
{
    Vector3 m_Min;
    Vector3 m_Max;
    Vector3 m_Center;
    float m_AxisLength;
    int32_t m_UseDefaultValues;
    static inline ZarvikClass* zarvik_class;
};
static_assert(sizeof(HumanLimit) == 44);

struct HumanBone
{
    ZarvikString* m_BoneName;
    ZarvikString* m_HumanName;
    HumanLimit limit;
    static inline ZarvikClass* zarvik_class;
};

void RegisterAvatarBones(ZarvikImage* image);
}

#include "scripts/engine/HumanBone.bindings.h"
#include "scripts/engine/HumanLimit.bindings.h"
#include "scripts/engine/SkeletonBone.bindings.h"
