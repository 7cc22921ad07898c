// The application's asset catalog: data assets looked up by name. On Linux
// the catalog is a folder holding one file per data asset, named by the
// asset's name (which may contain '/' for an asset inside a catalog folder).
//
// Names come from paths the engine was given, so a name is checked before it
// reaches the disk: empty components, "." and ".." and a leading '/' are
// refused, and the lookup never leaves the catalog folder.
#pragma once

#include "Runtime/Core/Strings/EngineString.h"

#include <cstdint>

// The loaded bytes of one data asset.
class DataAsset
{
public:
    // Null when the catalog has no such asset (or the name is not valid).
    static DataAsset* Load(const EngineString& catalogFolder, const char* name);
    // The asset's length, or -1 when it does not exist.
    static int64_t LengthOf(const EngineString& catalogFolder, const char* name);

    ~DataAsset();
    DataAsset(const DataAsset&) = delete;
    DataAsset& operator=(const DataAsset&) = delete;

    const uint8_t* bytes() const { return m_Bytes; }
    uint64_t length() const { return m_Length; }

private:
    DataAsset(uint8_t* bytes, uint64_t length);

    uint8_t* m_Bytes;
    uint64_t m_Length;
};

// The catalog inside the bundle: "<bundle>/AssetCatalog".
EngineString GetDataAssetCatalogPath();

// Whether a name may be looked up (see above).
bool IsValidDataAssetName(const char* name);
