/*
 * Looks up assets in a bundle by name and type, checking the arguments before the internal loader
 * sees them. A request holds the bundle, path and type, and its asset getter runs the same checked
 * lookup with them.
 */
#include "scripts/engine/AssetBundle.h"

#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/ICall.h"

namespace KovexEngine
{
namespace
{
constexpr const char* kNullNameMessage = "The input asset name cannot be null.";
constexpr const char* kEmptyNameMessage = "The input asset name cannot be empty.";
constexpr const char* kNullTypeMessage = "The input type cannot be null.";

// Does not return, so the checks in LoadAsset need no exit of their own.
[[noreturn]] void RaiseNullReference(const char* message)
{
    ZarvikRaiseException(
        zarvik_exception_from_name_msg(zarvik::corlib().image, "System", "NullReferenceException", message));
}
}

#include "scripts/engine/AssetBundle.bindings.inc"
#include "scripts/engine/AssetBundleCreateRequest.bindings.inc"
#include "scripts/engine/AssetBundleRequest.bindings.inc"

Object* AssetBundle_LoadAsset(AssetBundle* self, ZarvikString* name, ZarvikObject* type, const ZarvikMethod*)
{
    // Null has to be ruled out before the length is read. The name is checked before the type, so
    // if both are null the error is about the name.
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
    // The lookup runs at each read, since the request stores no result. A null or empty stored
    // path raises as in a direct LoadAsset call.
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
    // The base's methods go in before the two request classes that extend it.
    RegisterAsyncOperationMethods();
    DeclareAssetBundleClass(image);
    RegisterAssetBundleMethods();
    DeclareAssetBundleCreateRequestClass(image);
    RegisterAssetBundleCreateRequestMethods();
    DeclareAssetBundleRequestClass(image);
    RegisterAssetBundleRequestMethods();
}
}
