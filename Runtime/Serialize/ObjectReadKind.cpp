/*
 * Compares the type trees first and consults byte order only once the stream read is known to fit.
 */
#include "Runtime/Serialize/ObjectReadKind.h"

ObjectReadKind ChooseObjectReadKind(const TypeTree* stored, const TypeTree* current, bool otherByteOrder)
{
    if (stored != nullptr && (current == nullptr || !TypeTree::IsEqual(stored->Root(), current->Root())))
        return kObjectReadSafe;
    return otherByteOrder ? kObjectReadStreamSwapped : kObjectReadStream;
}
