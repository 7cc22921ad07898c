// The table of registered classes, their start-up callbacks and the fixed
// derivation matrix that answers "does class A derive from B" with one bit.
#pragma once

#include <cstdint>

#include "Runtime/Objects/BaseObject.h"

struct RTTI
{
    const RTTI* base;
    ObjectFactory factory;
    int32_t classID;
    const char* className;
    int32_t instanceSize;
    bool isAbstract;
};

typedef void (*ClassCallback)();

// The matrix side: fixed, not the highest class ID + 1.
constexpr int kClassDerivationMatrixSize = 327;
constexpr int kClassDerivationMatrixWords = (kClassDerivationMatrixSize * kClassDerivationMatrixSize + 31) / 32;

// Read inline by the hottest paths (component queries, message dispatch).
extern uint32_t g_ClassDerivationMatrix[kClassDerivationMatrixWords];

inline bool IsDerivedFrom(int derivedClassID, int baseClassID)
{
    if (static_cast<unsigned>(derivedClassID) >= static_cast<unsigned>(kClassDerivationMatrixSize) ||
        static_cast<unsigned>(baseClassID) >= static_cast<unsigned>(kClassDerivationMatrixSize))
        return false;
    const uint32_t bit = static_cast<uint32_t>(derivedClassID) * kClassDerivationMatrixSize + baseClassID;
    return (g_ClassDerivationMatrix[bit >> 5] >> (bit & 31)) & 1u;
}

int GetSuperClassID(int classID);
// The highest registered class ID derived from baseClassID (-1 when none).
int GetHighestDerivedClassID(int baseClassID);

void RegisterClassCallbacks(int classID, ClassCallback registerClass, ClassCallback initialize,
                            ClassCallback postInitialize, ClassCallback cleanup);
// For a class of the list whose subsystem sits above the object model:
// replaces its start-up and clean-up callbacks (before they run).
void SetClassLifecycleCallbacks(int classID, ClassCallback initialize, ClassCallback cleanup);
// The same for its callback that runs once every class is initialised.
void SetClassPostInitializeCallback(int classID, ClassCallback postInitialize);
void CallInitializeClassCallbacks();
void CallPostInitializeClassCallbacks();
void CallCleanupClassCallbacks();

// Frees the class map, name map and callbacks table (shut-down and tests).
void ClearClassRegistry();
