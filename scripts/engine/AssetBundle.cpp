#include "scripts/engine/AssetBundle.h"

#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/ICall.h"

namespace KovexEngine
{
namespace
{
#define OPERATION_KEY(name, args) "KovexEngine.AsyncOperation::" name "(" args ")"
KOVEX_ICALL(kIsDone, OPERATION_KEY("get_isDone", ""), bool (*)(AsyncOperation*));
KOVEX_ICALL(kProgress, OPERATION_KEY("get_progress", ""), float (*)(AsyncOperation*));
KOVEX_ICALL(kGetPriority, OPERATION_KEY("get_priority", ""), int32_t (*)(AsyncOperation*));
KOVEX_ICALL(kSetPriority, OPERATION_KEY("set_priority", "System.Int32"), void (*)(AsyncOperation*, int32_t));
KOVEX_ICALL(kGetAllowSceneActivation, OPERATION_KEY("get_allowSceneActivation", ""), bool (*)(AsyncOperation*));
KOVEX_ICALL(kSetAllowSceneActivation, OPERATION_KEY("set_allowSceneActivation", "System.Boolean"),
            void (*)(AsyncOperation*, bool));
#undef OPERATION_KEY

constexpr const char* kNullNameMessage = "The input asset name cannot be null.";
constexpr const char* kEmptyNameMessage = "The input asset name cannot be empty.";
constexpr const char* kNullTypeMessage = "The input type cannot be null.";

[[noreturn]] void RaiseNullReference(const char* message)
{
    ZarvikRaiseException(
        zarvik_exception_from_name_msg(zarvik::corlib().image, "System", "NullReferenceException", message));
}
}

#include "scripts/engine/AssetBundle.bindings.inc"
#include "scripts/engine/AssetBundleCreateRequest.bindings.inc"
#include "scripts/engine/AssetBundleRequest.bindings.inc"

bool AsyncOperation_get_isDone(AsyncOperation* self, const ZarvikMethod*)
{
    return kIsDone.Get()(self);
}
float AsyncOperation_get_progress(AsyncOperation* self, const ZarvikMethod*)
{
    return kProgress.Get()(self);
}
int32_t AsyncOperation_get_priority(AsyncOperation* self, const ZarvikMethod*)
{
    return kGetPriority.Get()(self);
}
void AsyncOperation_set_priority(AsyncOperation* self, int32_t value, const ZarvikMethod*)
{
    kSetPriority.Get()(self, value);
}
bool AsyncOperation_get_allowSceneActivation(AsyncOperation* self, const ZarvikMethod*)
{
    return kGetAllowSceneActivation.Get()(self);
}
void AsyncOperation_set_allowSceneActivation(AsyncOperation* self, bool value, const ZarvikMethod*)
{
    kSetAllowSceneActivation.Get()(self, value);
}

void AssetBundle_ctor(AssetBundle*, const ZarvikMethod*) {}

Object* AssetBundle_LoadAsset(AssetBundle* self, ZarvikString* name, ZarvikObject* type, const ZarvikMethod*)
{
    if (name == nullptr)
        RaiseNullReference(kNullNameMessage);
    if (zarvik_string_length(name) == 0)
        ZarvikRaiseException(zarvik_get_exception_argument(kEmptyNameMessage));
    if (type == nullptr)
        RaiseNullReference(kNullTypeMessage);
    return AssetBundle_LoadAsset_Internal(self, name, type);
}

Object* AssetBundleRequest_get_asset(AssetBundleRequest* self, const ZarvikMethod*)
{
    return AssetBundle_LoadAsset(zarvik::NullCheck(zarvik::NullCheck(self)->m_AssetBundle), self->m_Path, self->m_Type,
                                 nullptr);
}

// No checks: an empty name asks for every entry.
ZarvikArray* AssetBundleRequest_get_allAssets(AssetBundleRequest* self, const ZarvikMethod*)
{
    return AssetBundle_LoadAssetWithSubAssets_Internal(zarvik::NullCheck(zarvik::NullCheck(self)->m_AssetBundle),
                                                       self->m_Path, self->m_Type, nullptr);
}

void RegisterAssetBundles(ZarvikImage* image)
{
    zarvik::ClassDef<AsyncOperation>::more()
        .method<&AsyncOperation_get_isDone>("get_isDone")
        .method<&AsyncOperation_get_progress>("get_progress")
        .method<&AsyncOperation_get_priority>("get_priority")
        .method<&AsyncOperation_set_priority>("set_priority")
        .method<&AsyncOperation_get_allowSceneActivation>("get_allowSceneActivation")
        .method<&AsyncOperation_set_allowSceneActivation>("set_allowSceneActivation");
    DeclareAssetBundleClass(image);
    RegisterAssetBundleMethods();
    DeclareAssetBundleCreateRequestClass(image);
    RegisterAssetBundleCreateRequestMethods();
    DeclareAssetBundleRequestClass(image);
    RegisterAssetBundleRequestMethods();
}
}
