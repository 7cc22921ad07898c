// The asynchronous operation's state as scripts read it (done, progress,
// priority, whether a loaded scene may activate), and asset bundles: the
// request of a bundle load, the bundle's asset lookups by name and type
// with their argument checks, and the request of an asset load from it.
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

bool AsyncOperation_get_isDone(AsyncOperation* self, const ZarvikMethod*);
float AsyncOperation_get_progress(AsyncOperation* self, const ZarvikMethod*);
int32_t AsyncOperation_get_priority(AsyncOperation* self, const ZarvikMethod*);
void AsyncOperation_set_priority(AsyncOperation* self, int32_t value, const ZarvikMethod*);
bool AsyncOperation_get_allowSceneActivation(AsyncOperation* self, const ZarvikMethod*);
void AsyncOperation_set_allowSceneActivation(AsyncOperation* self, bool value, const ZarvikMethod*);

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
