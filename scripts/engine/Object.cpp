#include "scripts/engine/Object.h"

#include "platform/zarvik/ClassDef.h"
#include "platform/zarvik/StringText.h"
#include "scripts/engine/ICall.h"

namespace KovexEngine
{
namespace
{
// The fixed literal of Instantiate's null check.
constexpr const char* kNullSourceMessage = "The Object you want to instantiate is null.";

void CheckSource(Object* source)
{
    if (source == nullptr)
        ZarvikRaiseException(zarvik_get_exception_argument(kNullSourceMessage));
}
}

#include "scripts/engine/Object.bindings.inc"

int32_t Object_GetInstanceID(Object* self, const ZarvikMethod*)
{
    return zarvik::NullCheck(self)->m_InstanceID;
}

int32_t Object_GetHashCode(Object* self, const ZarvikMethod*)
{
    return zarvik::NullCheck(self)->m_InstanceID;
}

void* Object_GetCachedPtr(Object* self, const ZarvikMethod*)
{
    return zarvik::NullCheck(self)->m_CachedPtr;
}

bool Object_IsNativeObjectAlive(ZarvikObject*, Object* object, const ZarvikMethod*)
{
    return zarvik::NullCheck(object)->m_CachedPtr != nullptr;
}

bool Object_CompareBaseObjects(ZarvikObject*, Object* lhs, Object* rhs, const ZarvikMethod*)
{
    if (lhs == nullptr && rhs == nullptr)
        return true;
    if (lhs != nullptr && rhs != nullptr)
        return lhs->m_InstanceID == rhs->m_InstanceID;
    // One side null: equal when the other one's native object is gone.
    const Object* other = lhs != nullptr ? lhs : rhs;
    return other->m_CachedPtr == nullptr;
}

bool Object_op_Equality(ZarvikObject*, Object* lhs, Object* rhs, const ZarvikMethod*)
{
    return Object_CompareBaseObjects(nullptr, lhs, rhs, nullptr);
}

bool Object_op_Inequality(ZarvikObject*, Object* lhs, Object* rhs, const ZarvikMethod*)
{
    return !Object_CompareBaseObjects(nullptr, lhs, rhs, nullptr);
}

bool Object_op_Implicit(ZarvikObject*, Object* object, const ZarvikMethod*)
{
    return object != nullptr && Object_IsNativeObjectAlive(nullptr, object, nullptr);
}

bool Object_Equals(Object* self, ZarvikObject* other, const ZarvikMethod*)
{
    Object* asObject = static_cast<Object*>(ZarvikIsInstClass(other, Object::zarvik_class));
    return Object_CompareBaseObjects(nullptr, self, asObject, nullptr);
}

void Object_CheckNullArgument(ZarvikObject*, ZarvikObject* argument, ZarvikString* message, const ZarvikMethod*)
{
    if (argument != nullptr)
        return;
    ZarvikRaiseException(zarvik_get_exception_argument(zarvik::Utf8Of(message).c_str()));
}

Object* Object_Instantiate(ZarvikObject*, Object* source, const ZarvikMethod*)
{
    CheckSource(source);
    return Object_CloneSingle(source);
}

Object* Object_InstantiateAt(ZarvikObject*, Object* source, Vector3 position, Quaternion rotation, const ZarvikMethod*)
{
    CheckSource(source);
    return Object_InstantiateSingle(source, position, rotation);
}

Object* Object_FindObjectOfType(ZarvikObject*, ZarvikObject* type, const ZarvikMethod*)
{
    ZarvikArray* found = zarvik::NullCheck(Object_FindObjectsOfType(nullptr, type, nullptr));
    if (zarvik_array_length32(found) == 0)
        return nullptr;
    return zarvik::ArrayAt<Object*>(found, 0);
}

ZarvikArray* CastArrayElements(ZarvikArray* found, ZarvikClass* elementClass)
{
    if (found == nullptr)
        return nullptr;
    const int32_t length = zarvik_array_length32(found);
    ZarvikArray* cast = zarvik_array_new_specific(zarvik_array_class_get(elementClass, 1), length);
    for (int32_t i = 0; i < length; ++i)
        zarvik::ArrayStore(cast, i, ZarvikCastClassOrThrow(zarvik::ArrayAt<ZarvikObject*>(found, i), elementClass));
    return cast;
}

void RegisterObject(ZarvikImage* image)
{
    zarvik::register_enum(image, "KovexEngine", "HideFlags", zarvik::corlib().int32);
    DeclareObjectClass(image);
    RegisterObjectMethods();
}
}
