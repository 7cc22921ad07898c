// KovexEngine.Transform: placement, hierarchy and conversions, all on the
// native side. Its methods and the internal calls they forward to are listed
// in Transform.bindings; the wrappers' declarations come from that table.
#pragma once

#include "scripts/engine/Component.h"
#include "scripts/engine/Math/Matrix4x4.h"

namespace KovexEngine
{
struct Transform : Component
{
    static inline ZarvikClass* zarvik_class;
};

struct RectTransform : Transform
{
    static inline ZarvikClass* zarvik_class;
};

// KovexEngine.Transform+Enumerator: walks the children, reading the count
// at every step.
struct TransformEnumerator : ZarvikObject
{
    Transform* m_Outer;
    int32_t m_CurrentIndex;
    static inline ZarvikClass* zarvik_class;
};

}

#include "scripts/engine/Transform.bindings.h"
#include "scripts/engine/TransformEnumerator.bindings.h"

namespace KovexEngine
{
void DeclareTransform(ZarvikImage* image);
void RegisterTransform(ZarvikImage* image);
}
