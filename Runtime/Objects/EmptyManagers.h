// An empty manager of a class ID: what the class list registers for a global
// or level manager whose library a program does not link (or that no
// library builds yet), so that the managers' files still load and their
// objects still check by class. A linked library's own factory takes the
// class's place (ProvideClassFactory).
#pragma once

#include "Runtime/Objects/GameManager.h"

template <int kID, class Base>
class EmptyManager : public Base
{
public:
    static constexpr int kClassID = kID;
    explicit EmptyManager(MemLabel label) : Base(label) {}
    int GetClassID() const override { return kID; }
};
