// A stream writer of the other byte order, for tests only: the engine reads
// big-endian data but never writes it, so the tests make theirs with this.
// Every multi-byte scalar, count and length is written byte-swapped.
#pragma once

#include "Runtime/Serialize/StreamWriteTransfer.h"

class StreamWriteSwappedTransfer final : public StreamWriteTransferBase<StreamWriteSwappedTransfer, true>
{
public:
    using StreamWriteTransferBase::StreamWriteTransferBase;
};
