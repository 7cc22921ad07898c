// Stand-ins for the settings managers whose subsystems are not built yet:
// each is an empty manager of its class ID, so that the global managers can
// be loaded and checked by class. The real managers replace this file.
#pragma once

#include "Runtime/Objects/GameManager.h"

template <int kID, class Base>
class StandinManager : public Base
{
public:
    static constexpr int kClassID = kID;
    explicit StandinManager(MemLabel label) : Base(label) {}
    int GetClassID() const override { return kID; }
};
