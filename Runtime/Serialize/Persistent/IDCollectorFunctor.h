// Collects the instance IDs of everything an object reaches through strong
// references, each once: an object is expanded only when its ID first
// enters the set, so cycles end. Weak references pass unrecorded.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "Runtime/Serialize/PPtrRemapTransfer.h"

class IDCollectorFunctor : public GenerateIDFunctor
{
public:
    explicit IDCollectorFunctor(std::set<int32_t>& collected) : m_Collected(&collected) {}
    // Follows strong references, loading their objects when needed; answers
    // the ID unchanged.
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override;

private:
    std::set<int32_t>* m_Collected;
    std::vector<int32_t> m_Pending;
    bool m_Expanding = false;
};
