#include "scripts/engine/Transform.h"

#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/ICall.h"
#include "scripts/engine/Logging.h"
#include "scripts/engine/RectTransform.h"

namespace KovexEngine
{
namespace
{
constexpr const char* kRectTransformParentWarning =
    "Parent of RectTransform is being set with parent property. Consider using the SetParent method instead, with "
    "the worldPositionStays argument set to false. This will retain local orientation and scale rather than world "
    "orientation and scale, which can prevent common UI scaling issues.";
}

#include "scripts/engine/Transform.bindings.inc"
#include "scripts/engine/TransformEnumerator.bindings.inc"

Vector3 Transform_get_forward(Transform* self, const ZarvikMethod*)
{
    return Quaternion_op_Multiply(nullptr, Transform_get_rotation(self, nullptr), kVector3Forward, nullptr);
}

void Transform_set_parent(Transform* self, Transform* parent, const ZarvikMethod*)
{
    // Exactly RectTransform: a class derived from it does not warn.
    // Through Debug.LogWarning(object, Object): the script's logger filters it
    // and hands it to its log handler, as any script warning.
    if (ZarvikIsInstSealed(self, RectTransform::zarvik_class) != nullptr)
        Debug_LogWarningContext(
            nullptr, reinterpret_cast<ZarvikObject*>(zarvik_string_new(kRectTransformParentWarning)), self, nullptr);
    Transform_set_parentInternal(self, parent);
}

void TransformEnumerator_ctor(TransformEnumerator* self, Transform* outer, const ZarvikMethod*)
{
    self->m_Outer = outer;
    self->m_CurrentIndex = -1;
}

bool TransformEnumerator_MoveNext(TransformEnumerator* self, const ZarvikMethod*)
{
    // The count is read at every step: children added meanwhile are seen.
    const int32_t count = Transform_get_childCount(zarvik::NullCheck(self->m_Outer), nullptr);
    return ++self->m_CurrentIndex < count;
}

ZarvikObject* TransformEnumerator_get_Current(TransformEnumerator* self, const ZarvikMethod*)
{
    return Transform_GetChild(zarvik::NullCheck(self->m_Outer), self->m_CurrentIndex, nullptr);
}

void TransformEnumerator_Reset(TransformEnumerator* self, const ZarvikMethod*)
{
    self->m_CurrentIndex = -1;
}

void DeclareTransform(ZarvikImage* image)
{
    DeclareTransformClass(image);
    DeclareRectTransformClass(image);
}

void RegisterTransform(ZarvikImage* image)
{
    DeclareTransformEnumeratorClass(image);
    RegisterTransformEnumeratorMethods();
    RegisterTransformMethods();
}
}
