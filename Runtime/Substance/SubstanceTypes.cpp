#include "Runtime/Substance/SubstanceTypes.h"

int SubstanceInternalTypeComponents(int internalType)
{
    static const int kComponents[11] = {1, 2, 3, 4, 1, -1, -1, -1, 2, 3, 4};
    return internalType >= 0 && internalType <= 10 ? kComponents[internalType] : -1;
}

bool IsSubstanceInternalTypeInteger(int internalType)
{
    return internalType == 4 || (internalType >= 8 && internalType <= 10);
}
