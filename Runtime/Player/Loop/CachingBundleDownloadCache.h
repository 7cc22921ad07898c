// The download cache as the bundle stream loader sees it: the caching
// manager's current cache.
#pragma once

class IBundleDownloadCache;

IBundleDownloadCache& GetCachingBundleDownloadCache();
