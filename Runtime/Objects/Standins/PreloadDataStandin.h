// Stand-in for the loading subsystem's PreloadData: the list of objects
// that the global managers' assets file preloads. The real class replaces
// this file.
#pragma once

#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/PPtr.h"

class PreloadData : public NamedObject
{
public:
    static constexpr int kClassID = kClassPreloadData;
    explicit PreloadData(MemLabel label) : NamedObject(label), m_Assets(label) {}
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "PreloadData"; }

    dynamic_array<PPtr<Object>> m_Assets;
};
