// The head every transfer kind starts with, and the queries of the protocol
// that only some kinds answer differently: a class's Transfer template calls
// them in every kind, so the kinds that keep no versions or byte order
// answer them here.
#pragma once

#include <cstdint>

#include "Runtime/Core/Memory/MemLabel.h"
#include "Runtime/Serialize/TransferFlags.h"

class TransferBase
{
public:
    TransferBase(uint32_t flags, MemLabel label) : m_Flags(flags), m_MemLabel(label) {}

    uint32_t GetFlags() const { return m_Flags; }
    // Containers without storage take this label before they grow.
    MemLabel GetMemoryLabel() const { return m_MemLabel; }

    // Versions exist only in type trees and the safe read.
    void SetVersion(int) {}
    bool IsCurrentVersion() const { return true; }
    bool IsOldVersion(int) const { return false; }
    bool IsVersionSmallerOrEqual(int) const { return false; }
    // Meta flags of the value's own node; only the type-tree kind keeps them.
    void AddMetaFlag(uint32_t) {}
    // Whether multi-byte scalars change byte order on the way; values whose
    // bytes must keep their stored order (packed colours) undo it.
    bool NeedsByteSwap() const { return false; }

protected:
    uint32_t m_Flags;
    MemLabel m_MemLabel;
};
