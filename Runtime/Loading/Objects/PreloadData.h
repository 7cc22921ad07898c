// What a scene's companion asset file (local ID 1) asks to load before the
// scene's own objects, and the bundles that hold some of those objects.
#pragma once

#include <string>
#include <vector>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/PPtr.h"

class PreloadData : public NamedObject
{
public:
    static constexpr int kClassID = kClassPreloadData;
    explicit PreloadData(MemLabel label);
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "PreloadData"; }
    bool IsExcludedFromDependencyTracking() const override { return true; }

    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Replaces ids with the instance IDs of m_Assets, in order.
    void GetAssets(dynamic_array<int32_t>& ids) const;

    dynamic_array<PPtr<Object>> m_Assets;
    std::vector<std::string> m_Dependencies;
};
