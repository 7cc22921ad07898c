/*
 * Splits the ID space into equal batches, so that dividing an ID by the batch size gives its batch
 * number. The server side appends owners to a list indexed by that number; the client side turns
 * each batch it is fed into a range and draws single IDs from the ranges in order. Initialize has
 * to come first, as it sets the size and drops all earlier batches.
 */
#include "Runtime/Networking/Legacy/ViewIDBatchAllocator.h"

#include <algorithm>

void ViewIDBatchAllocator::Initialize(int batchSize, int minimumIDs, int serverPlayer, int ownPlayer)
{
    m_BatchSize = batchSize;
    m_MinimumIDs = minimumIDs;
    m_ServerPlayer = serverPlayer;
    m_OwnPlayer = ownPlayer;
    m_BatchOwners.clear();
    m_ReceivedBatches.clear();
    m_AvailableRanges.clear();
    m_RequestsOutstanding = 0;
}

int ViewIDBatchAllocator::AllocateBatch(int player)
{
    m_BatchOwners.push_back(player);
    return int(m_BatchOwners.size()) - 1;
}

void ViewIDBatchAllocator::FeedBatch(int batch)
{
    m_ReceivedBatches.push_back(batch);
    // With a size of 50, batch 2 becomes the range starting at 100 with 50 IDs left.
    m_AvailableRanges.emplace_back(uint32_t(batch) * uint32_t(m_BatchSize), uint32_t(m_BatchSize));
}

int ViewIDBatchAllocator::FindOwner(const NetworkViewID& viewID) const
{
    if (viewID.IsSceneID())
        return m_ServerPlayer;
    // The zero test guards the division; at size 50, ID 120 falls in batch 2.
    int batch = m_BatchSize == 0 ? 0 : int(viewID.m_ID / uint32_t(m_BatchSize));
    // Having no fed batch selects the server's lookup by owner list.
    if (m_ReceivedBatches.empty())
        return batch < int(m_BatchOwners.size()) ? m_BatchOwners[size_t(batch)] : -1;
    if (std::find(m_ReceivedBatches.begin(), m_ReceivedBatches.end(), batch) != m_ReceivedBatches.end())
        return m_OwnPlayer;
    return m_ServerPlayer;
}

NetworkViewID ViewIDBatchAllocator::AllocateViewID()
{
    for (auto& range : m_AvailableRanges)
    {
        if (range.second == 0)
            continue;
        if (range.first == 0)
        {
            // ID 0 of batch 0 would be the unassigned ID: never handed out.
            ++range.first;
            --range.second;
            // A batch 0 of size 1 is used up by the skip, so the search moves on.
            if (range.second == 0)
                continue;
        }
        NetworkViewID id = NetworkViewID::AllocatedID(range.first);
        ++range.first;
        --range.second;
        return id;
    }
    return NetworkViewID();
}

int ViewIDBatchAllocator::AvailableIDCount() const
{
    int count = 0;
    for (auto& range : m_AvailableRanges)
        count += int(range.second);
    return count;
}

int ViewIDBatchAllocator::BatchCountOf(int player) const
{
    return int(std::count(m_BatchOwners.begin(), m_BatchOwners.end(), player));
}
