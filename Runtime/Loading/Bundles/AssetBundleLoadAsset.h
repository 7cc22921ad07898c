// Loading a bundle's assets by name: each matching entry is preloaded with
// its dependencies, dereferenced, and kept when the caller's type test
// accepts it (the scripting layer tests the object's managed class).
#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"

#include <functional>
#include <string>

class AssetBundle;
class Object;

// True when the object is of the requested type; null accepts every object.
typedef std::function<bool(Object& object)> AssetTypeFilter;

// The first matching object, or null.
Object* LoadAssetFromBundle(AssetBundle& bundle, const std::string& name, const AssetTypeFilter& accepts);
// Appends every matching object; an empty name takes the whole container.
void LoadAssetWithSubAssetsFromBundle(AssetBundle& bundle, const std::string& name, const AssetTypeFilter& accepts,
                                      dynamic_array<Object*>& output);
