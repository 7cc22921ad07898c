#include "scripts/engine/Object.h"

#include "platform/zarvik/ClassDef.h"
#include "platform/zarvik/StringText.h"
#include "scripts/engine/ICall.h"

namespace KovexEngine
{
namespace
{
KOVEX_ICALL(kCloneSingle, "KovexEngine.Object::Internal_CloneSingle(KovexEngine.Object)", Object* (*)(Object*));
KOVEX_ICALL(kInstantiateSingle,
            "KovexEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle(KovexEngine.Object,KovexEngine.Vector3&,"
            "KovexEngine.Quaternion&)",
            Object* (*)(Object*, Vector3*, Quaternion*));
KOVEX_ICALL(kDestroy, "KovexEngine.Object::Destroy(KovexEngine.Object,System.Single)", void (*)(Object*, float));
KOVEX_ICALL(kDestroyImmediate, "KovexEngine.Object::DestroyImmediate(KovexEngine.Object,System.Boolean)",
            void (*)(Object*, bool));
KOVEX_ICALL(kDestroyObject, "KovexEngine.Object::DestroyObject(KovexEngine.Object,System.Single)",
            void (*)(Object*, float));
KOVEX_ICALL(kFindObjectsOfType, "KovexEngine.Object::FindObjectsOfType(System.Type)", ZarvikArray* (*)(ZarvikObject*));
KOVEX_ICALL(kFindSceneObjectsOfType, "KovexEngine.Object::FindSceneObjectsOfType(System.Type)",
            ZarvikArray* (*)(ZarvikObject*));
KOVEX_ICALL(kFindObjectsOfTypeIncludingAssets, "KovexEngine.Object::FindObjectsOfTypeIncludingAssets(System.Type)",
            ZarvikArray* (*)(ZarvikObject*));
KOVEX_ICALL(kGetName, "KovexEngine.Object::get_name()", ZarvikString* (*)(Object*));
KOVEX_ICALL(kSetName, "KovexEngine.Object::set_name(System.String)", void (*)(Object*, ZarvikString*));
KOVEX_ICALL(kGetHideFlags, "KovexEngine.Object::get_hideFlags()", int32_t (*)(Object*));
KOVEX_ICALL(kSetHideFlags, "KovexEngine.Object::set_hideFlags(KovexEngine.HideFlags)", void (*)(Object*, int32_t));
KOVEX_ICALL(kDontDestroyOnLoad, "KovexEngine.Object::DontDestroyOnLoad(KovexEngine.Object)", void (*)(Object*));
KOVEX_ICALL(kToString, "KovexEngine.Object::ToString()", ZarvikString* (*)(Object*));
KOVEX_ICALL(kDoesObjectWithInstanceIDExist, "KovexEngine.Object::DoesObjectWithInstanceIDExist(System.Int32)",
            bool (*)(int32_t));

// The fixed literal of Instantiate's null check.
constexpr const char* kNullSourceMessage = "The Object you want to instantiate is null.";

void CheckSource(Object* source)
{
    if (source == nullptr)
        ZarvikRaiseException(zarvik_get_exception_argument(kNullSourceMessage));
}

void Object_ctor(Object*, const ZarvikMethod*) {}
}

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
    return kCloneSingle.Get()(source);
}

Object* Object_InstantiateAt(ZarvikObject*, Object* source, Vector3 position, Quaternion rotation, const ZarvikMethod*)
{
    CheckSource(source);
    return kInstantiateSingle.Get()(source, &position, &rotation);
}

void Object_Destroy(ZarvikObject*, Object* object, float delay, const ZarvikMethod*)
{
    kDestroy.Get()(object, delay);
}

void Object_DestroyNow(ZarvikObject*, Object* object, const ZarvikMethod*)
{
    kDestroy.Get()(object, 0.0f);
}

void Object_DestroyImmediate(ZarvikObject*, Object* object, bool allowDestroyingAssets, const ZarvikMethod*)
{
    kDestroyImmediate.Get()(object, allowDestroyingAssets);
}

void Object_DestroyImmediateNoAssets(ZarvikObject*, Object* object, const ZarvikMethod*)
{
    kDestroyImmediate.Get()(object, false);
}

void Object_DestroyObject(ZarvikObject*, Object* object, float delay, const ZarvikMethod*)
{
    kDestroyObject.Get()(object, delay);
}

void Object_DestroyObjectNow(ZarvikObject*, Object* object, const ZarvikMethod*)
{
    kDestroyObject.Get()(object, 0.0f);
}

ZarvikArray* Object_FindObjectsOfType(ZarvikObject*, ZarvikObject* type, const ZarvikMethod*)
{
    return kFindObjectsOfType.Get()(type);
}

ZarvikArray* Object_FindSceneObjectsOfType(ZarvikObject*, ZarvikObject* type, const ZarvikMethod*)
{
    return kFindSceneObjectsOfType.Get()(type);
}

ZarvikArray* Object_FindObjectsOfTypeIncludingAssets(ZarvikObject*, ZarvikObject* type, const ZarvikMethod*)
{
    return kFindObjectsOfTypeIncludingAssets.Get()(type);
}

Object* Object_FindObjectOfType(ZarvikObject*, ZarvikObject* type, const ZarvikMethod*)
{
    ZarvikArray* found = zarvik::NullCheck(kFindObjectsOfType.Get()(type));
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

ZarvikString* Object_get_name(Object* self, const ZarvikMethod*)
{
    return kGetName.Get()(self);
}

void Object_set_name(Object* self, ZarvikString* name, const ZarvikMethod*)
{
    kSetName.Get()(self, name);
}

int32_t Object_get_hideFlags(Object* self, const ZarvikMethod*)
{
    return kGetHideFlags.Get()(self);
}

void Object_set_hideFlags(Object* self, int32_t flags, const ZarvikMethod*)
{
    kSetHideFlags.Get()(self, flags);
}

void Object_DontDestroyOnLoad(ZarvikObject*, Object* target, const ZarvikMethod*)
{
    kDontDestroyOnLoad.Get()(target);
}

ZarvikString* Object_ToString(Object* self, const ZarvikMethod*)
{
    return kToString.Get()(self);
}

bool Object_DoesObjectWithInstanceIDExist(ZarvikObject*, int32_t instanceID, const ZarvikMethod*)
{
    return kDoesObjectWithInstanceIDExist.Get()(instanceID);
}

void RegisterObject(ZarvikImage* image)
{
    zarvik::register_enum(image, "KovexEngine", "HideFlags", zarvik::corlib().int32);
    zarvik::ClassDef<Object>(image, "KovexEngine", "Object")
        .field("m_InstanceID", &Object::m_InstanceID, kZarvikFieldPrivate)
        .field("m_CachedPtr", &Object::m_CachedPtr, kZarvikFieldPrivate)
        .method<&Object_ctor>(".ctor")
        .method<&Object_GetInstanceID>("GetInstanceID")
        .virtual_method<&Object_GetHashCode>("GetHashCode")
        .virtual_method<&Object_Equals>("Equals")
        .virtual_method<&Object_ToString>("ToString")
        .method<&Object_GetCachedPtr>("GetCachedPtr")
        .static_method<&Object_IsNativeObjectAlive>("IsNativeObjectAlive")
        .static_method<&Object_CompareBaseObjects>("CompareBaseObjects")
        .static_method<&Object_op_Equality>("op_Equality")
        .static_method<&Object_op_Inequality>("op_Inequality")
        .static_method<&Object_op_Implicit>("op_Implicit")
        .static_method<&Object_CheckNullArgument>("CheckNullArgument")
        .static_method<&Object_Instantiate>("Instantiate")
        .static_method<&Object_InstantiateAt>("Instantiate")
        .static_method<&Object_Destroy>("Destroy")
        .static_method<&Object_DestroyNow>("Destroy")
        .static_method<&Object_DestroyImmediate>("DestroyImmediate")
        .static_method<&Object_DestroyImmediateNoAssets>("DestroyImmediate")
        .static_method<&Object_DestroyObject>("DestroyObject")
        .static_method<&Object_DestroyObjectNow>("DestroyObject")
        .static_method<&Object_FindObjectsOfType>("FindObjectsOfType")
        .static_method<&Object_FindSceneObjectsOfType>("FindSceneObjectsOfType")
        .static_method<&Object_FindObjectsOfTypeIncludingAssets>("FindObjectsOfTypeIncludingAssets")
        .static_method<&Object_FindObjectOfType>("FindObjectOfType")
        .method<&Object_get_name>("get_name")
        .method<&Object_set_name>("set_name")
        .method<&Object_get_hideFlags>("get_hideFlags")
        .method<&Object_set_hideFlags>("set_hideFlags")
        .static_method<&Object_DontDestroyOnLoad>("DontDestroyOnLoad")
        .static_method<&Object_DoesObjectWithInstanceIDExist>("DoesObjectWithInstanceIDExist")
        .done();
}
}
