// The asset bundles: the request of a bundle load, the bundle's asset
// lookups by name and type with their argument checks, and the request of an
// asset load from it. The asynchronous operation they extend is made from
// its table (AsyncOperation.bindings).
#pragma once

#include "scripts/engine/EngineClasses.h"

namespace KovexEngine
{
struct AssetBundle : Object
{
    static inline ZarvikClass* zarvik_class;
};
struct AssetBundleCreateRequest : AsyncOperation
{
    static inline ZarvikClass* zarvik_class;
};
struct AssetBundleRequest : AsyncOperation
{
    AssetBundle* m_AssetBundle;
    ZarvikString* m_Path;
    ZarvikObject* m_Type;
    static inline ZarvikClass* zarvik_class;
};

// After the yield instructions, whose AsyncOperation the requests extend.
void RegisterAssetBundles(ZarvikImage* image);
}

// The members of the bundle classes (their .bindings
// tables). A null name or type given to LoadAsset raises
// NullReferenceException, an empty name ArgumentException; nothing is loaded
// then.
#include "scripts/engine/AssetBundle.bindings.h"
#include "scripts/engine/AssetBundleCreateRequest.bindings.h"
#include "scripts/engine/AssetBundleRequest.bindings.h"
