/*
 * Holds the one published cache pointer, null until set and never deleted here.
 */
#include "Runtime/Loading/Bundles/BundleDownloadCache.h"

namespace
{
IBundleDownloadCache* g_Cache = nullptr;
}

IBundleDownloadCache* GetBundleDownloadCache()
{
    return g_Cache;
}

void SetBundleDownloadCache(IBundleDownloadCache* cache)
{
    g_Cache = cache;
}
