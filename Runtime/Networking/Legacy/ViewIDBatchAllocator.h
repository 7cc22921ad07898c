// View IDs handed out in batches: the server records which player owns
// each batch (batch k holds the IDs k x size to k x size + size - 1); a
// client records the batches it was given and the IDs of them not yet used.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "Runtime/Networking/Legacy/NetworkViewID.h"

class ViewIDBatchAllocator
{
public:
    ViewIDBatchAllocator() = default;

    void Initialize(int batchSize, int minimumIDs, int serverPlayer, int ownPlayer);
    // Appends the player as the owner of a new batch and returns its number.
    int AllocateBatch(int player);
    void FeedBatch(int batch);
    // The owning player; -1 on the server beyond the batches given out.
    int FindOwner(const NetworkViewID& viewID) const;
    // The next unused ID of this client's batches; unassigned when none is left.
    NetworkViewID AllocateViewID();
    // How many of this client's IDs are still unused.
    int AvailableIDCount() const;
    // How many batches a player has been given (server).
    int BatchCountOf(int player) const;

    int GetBatchSize() const { return m_BatchSize; }
    int GetMinimumIDs() const { return m_MinimumIDs; }
    int GetOwnPlayer() const { return m_OwnPlayer; }
    int GetServerPlayer() const { return m_ServerPlayer; }
    int& RequestsOutstanding() { return m_RequestsOutstanding; }
    const std::vector<int32_t>& GetBatchOwners() const { return m_BatchOwners; }
    const std::vector<int32_t>& GetReceivedBatches() const { return m_ReceivedBatches; }

private:
    std::vector<int32_t> m_BatchOwners;
    std::vector<int32_t> m_ReceivedBatches;
    std::vector<std::pair<uint32_t, uint32_t>> m_AvailableRanges;
    int m_BatchSize = 50;
    int m_MinimumIDs = 100;
    int m_RequestsOutstanding = 0;
    int m_OwnPlayer = -1;
    int m_ServerPlayer = 0;
};
