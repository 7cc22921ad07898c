#include "tests/support/Serialize/SerializeTestObjects.h"

#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "tests/support/Serialize/StreamWriteSwappedTransfer.h"

template void EveryKindObject::Transfer<StreamWriteTransfer>(StreamWriteTransfer&);
template void EveryKindObject::Transfer<StreamWriteSwappedTransfer>(StreamWriteSwappedTransfer&);
template void EveryKindObject::Transfer<StreamReadTransfer>(StreamReadTransfer&);
template void EveryKindObject::Transfer<StreamReadSwappedTransfer>(StreamReadSwappedTransfer&);
template void EveryKindObject::Transfer<TypeTreeTransfer>(TypeTreeTransfer&);
template void EveryKindObject::Transfer<SafeReadTransfer>(SafeReadTransfer&);
